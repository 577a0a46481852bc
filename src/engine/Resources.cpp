/*
 * Finds resource files under a list of roots and loads them as text, JSON, bytes or picture
 * descriptions. One shared state holds the roots and a cache for each kind of data. A load looks
 * in its cache, checks the path, probes the roots, reads the file within a size limit and
 * validates it; only a success is stored, so a failure is tried again next time. Pictures are not
 * decoded here: their size is read from the PNG header or the SVG root tag, and an SVG is also
 * checked for its end.
 */
#include "engine/Resources.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/FileRead.h"
#include "engine/Format.h"
#include "engine/Json.h"
#include "engine/Log.h"

#ifndef KELVAST_GENERATED_ASSET_DIR
#define KELVAST_GENERATED_ASSET_DIR ""
#endif
#ifndef KELVAST_ASSET_DIR
#define KELVAST_ASSET_DIR "assets"
#endif

namespace engine {

namespace {

constexpr const char* ALL_EXTENSIONS[] = {".json", ".txt", ".csv", ".svg", ".png", ".wav", ".ogg"};
// Order is preference: with both Boat.svg and Boat.png in a root, "Boat" finds the SVG.
constexpr const char* PICTURE_EXTENSIONS[] = {".svg", ".png"};
// A PNG is loaded whole at its own size: beyond this side its pixels alone would take over 64 MB.
constexpr uint32_t MAX_PICTURE_SIDE = 4096;

// Lets Find join root and path with one slash: "data//" becomes "data". A lone "/" is kept, as it
// names the file system's root.
std::string WithoutTrailingSlash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The caches are keyed by the path as it was asked for, so "Texts" and "Texts.json" hold separate
// copies of the same file.
struct State {
    std::string root;
    std::vector<std::string> extraRoots;
    std::unordered_map<std::string, std::string> texts;
    std::unordered_map<std::string, Json> jsons;
    std::unordered_map<std::string, std::vector<unsigned char>> bytes;
    std::unordered_map<std::string, SpritePtr> sprites;

    // Runs at the first call of S(), so the environment variables are read then, and again only by
    // ResetRoots.
    State() {
        root = WithoutTrailingSlash(DefaultRoot());
        extraRoots = DefaultExtraRoots();
    }
    static std::string DefaultRoot() {
        const char* env = std::getenv("KELVAST_ASSETS");
        // A variable that is set but empty counts as unset.
        return env && *env ? env : KELVAST_ASSET_DIR;
    }
    // Assets made at build time (the synthesised sounds) are searched after the packaged ones.
    static std::vector<std::string> DefaultExtraRoots() {
        const char* env = std::getenv("KELVAST_GENERATED_ASSETS");
        std::string dir = env && *env ? env : KELVAST_GENERATED_ASSET_DIR;
        if (dir.empty()) return {};
        return {WithoutTrailingSlash(dir)};
    }
    // Sprites already handed out stay valid, since their holders share ownership; the roots are
    // left as they are.
    void Clear() {
        texts.clear();
        jsons.clear();
        bytes.clear();
        sprites.clear();
    }
};

State& S() {
    static State state;
    return state;
}

// Only regular files count, so a folder "Ships" does not hide "Ships.json" beside it.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resource paths are relative and stay inside their root.
bool SafePath(const std::string& path) {
    // A zero byte is refused because c_str() would end there and a different, shorter name would
    // be looked up.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        // Both kinds of slash separate parts, and only a part that is exactly ".." is refused:
        // "a/../b" fails while "a..b" passes.
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// One root is tried with every extension before the next root is looked at, so X.ogg in the main
// root wins over X.json in an extra one.
template <size_t N>
std::optional<std::string> Find(const std::string& path, const char* const (&extensions)[N]) {
    State& s = S();
    auto probe = [&](const std::string& root) -> std::optional<std::string> {
        std::string base = root + "/" + path;
        // The name as given comes first; this is how a path that already has its extension is
        // found. It also lets through extensions outside the table, which LoadSprite has to reject
        // itself.
        if (IsFile(base)) return base;
        for (const char* ext : extensions)
            if (IsFile(base + ext)) return base + ext;
        return std::nullopt;
    };
    if (auto found = probe(s.root)) return found;
    for (const auto& root : s.extraRoots)
        if (auto found = probe(root)) return found;
    return std::nullopt;
}

// Resolves for a load: refused and missing paths are logged.
template <size_t N>
std::optional<std::string> Locate(const std::string& path, const char* const (&extensions)[N]) {
    if (!SafePath(path)) {
        Log::Error("[Resources] refused path \"" + path + "\": it must stay inside the asset root");
        return std::nullopt;
    }
    auto found = Find(path, extensions);
    if (!found) Log::Error("[Resources] missing resource \"" + path + "\"");
    return found;
}

std::optional<std::string> ReadFile(const std::string& file, size_t maxBytes = MAX_TEXT_FILE_BYTES) {
    FileReadError error;
    auto data = ReadRegularFile(file, maxBytes, &error);
    if (!data) Log::Error("[Resources] cannot read \"" + file + "\": " + error.message);
    return data;
}

// Where the root element's tag starts: the first tag that is not a declaration, a comment or a
// processing instruction; npos when there is none.
size_t RootTag(std::string_view text) {
    // Skipping whole comments and declarations keeps a tag written inside a comment from being
    // taken for the root. "<!--" is tested before "<!" because a comment may contain a '>' that
    // does not end it.
    size_t pos = 0;
    for (;;) {
        pos = text.find('<', pos);
        if (pos == std::string_view::npos) return pos;
        std::string_view rest = text.substr(pos);
        size_t skip = std::string_view::npos;
        if (rest.starts_with("<?")) skip = text.find("?>", pos);
        else if (rest.starts_with("<!--")) skip = text.find("-->", pos);
        else if (rest.starts_with("<!")) skip = text.find('>', pos);
        else return pos;
        // A declaration or comment that never closes means there is no root.
        if (skip == std::string_view::npos) return skip;
        pos = skip + 1;
    }
}

// A file cut short keeps its opening tag and loses the end; the rasteriser would draw whatever came
// before the cut without a word. Complete means: the root closes itself and nothing follows, or the
// text ends with the root's closing tag.
bool SvgComplete(std::string_view text) {
    // Only the end is trimmed, so positions in text and trimmed agree and can be compared below.
    // The test for a zero character is needed because strchr also matches the string's terminator.
    auto trimmed = text;
    while (!trimmed.empty() && std::strchr(" \t\n\r", trimmed.back()) && trimmed.back() != '\0') trimmed.remove_suffix(1);
    const size_t pos = RootTag(text);
    if (pos == std::string_view::npos) return false;
    // Finds the '>' that ends the root's opening tag, ignoring one inside a quoted attribute value
    // such as "a>b".
    char quote = 0;
    size_t end = pos;
    for (; end < text.size(); ++end) {
        if (quote) quote = text[end] == quote ? 0 : quote;
        else if (text[end] == '"' || text[end] == '\'') quote = text[end];
        else if (text[end] == '>') break;
    }
    if (end >= text.size()) return false;
    // For "<svg/>" end is 5 and the trimmed size 6, so 6 >= 6 holds; anything after the tag makes
    // the size larger and the check fails.
    if (text[end - 1] == '/') return end + 1 >= trimmed.size();
    // The last closing tag must lie after the opening one and reach the end of the text, so a file
    // cut at "</sv" fails. The length test demands a real prefix: "a:svg>" has 6 characters, a
    // bare ":svg>" only 5.
    size_t close = trimmed.rfind("</");
    if (close == std::string_view::npos || close <= end) return false;
    std::string_view tag = trimmed.substr(close + 2);
    return tag == "svg>" || (tag.size() > 5 && tag.ends_with(":svg>"));
}

void StripBom(std::string& text) {
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) text.erase(0, 3);
}

// Only s is folded to lower case, so the suffix must be passed in lower case. Just A to Z are
// folded, whatever the locale.
bool EndsWithNoCase(const std::string& s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// ---- picture sizes --------------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A number at the front of s (no exponent taken from "em"); advances s past it.
bool TakeNumber(std::string_view& s, double& out) {
    size_t p = 0;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    // Digits on both sides of the point are counted together, so ".5" and "5." are numbers while
    // "." and "+" are not. On failure s is left where it was.
    size_t digits = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && s[p] >= '0' && s[p] <= '9') ++p, ++digits;
    }
    if (digits == 0) return false;
    // An exponent needs a digit after the e and its optional sign: "2e3" is taken whole, while
    // "2em" stops after the 2 and leaves "em" as the unit.
    if (p + 1 < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        size_t q = p + 1;
        if (q < s.size() && (s[q] == '+' || s[q] == '-')) ++q;
        if (q < s.size() && s[q] >= '0' && s[q] <= '9') {
            while (q < s.size() && s[q] >= '0' && s[q] <= '9') ++q;
            p = q;
        }
    }
    if (!ParseFloat(s.substr(0, p), out)) return false;
    s.remove_prefix(p);
    return true;
}

// An SVG length in pixels: plain numbers, px and the absolute units. Relative units (%, em) give false.
bool SvgLength(std::string_view text, double& px) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    // TakeNumber leaves only the unit in text, which must then match the table exactly. The scales
    // follow 96 pixels to the inch: "12pt" gives 16 and "10mm" about 37.8. An absent attribute
    // arrives as empty text and fails here, which SvgSize reads as not given.
    double value = 0;
    if (!TakeNumber(text, value)) return false;
    static const std::pair<std::string_view, double> units[] = {
        {"", 1}, {"px", 1}, {"pt", 4.0 / 3}, {"pc", 16}, {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96}};
    for (auto& [unit, scale] : units) {
        if (text == unit) {
            px = value * scale;
            // Zero and negative lengths also count as not given, so the view box can still supply
            // the size.
            return px > 0 && std::isfinite(px);
        }
    }
    return false;
}

// The four numbers are left, top, width and height, split by spaces or commas: "0 0 24 12" gives
// 24 by 12. The first two are parsed only to get past them.
bool SvgViewBox(std::string_view text, double& w, double& h) {
    double v[4];
    for (double& x : v) {
        while (!text.empty() && (IsSpace(text.front()) || text.front() == ',')) text.remove_prefix(1);
        if (!TakeNumber(text, x)) return false;
    }
    w = v[2];
    h = v[3];
    return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
}

// Finds the root element and reads its size attributes. False when the text has no <svg> root.
bool SvgSize(std::string_view text, Vec2& size) {
    const size_t pos = RootTag(text);
    if (pos == std::string_view::npos) return false;
    size_t p = pos + 1;
    size_t nameEnd = p;
    while (nameEnd < text.size() && !IsSpace(text[nameEnd]) && text[nameEnd] != '>' && text[nameEnd] != '/') ++nameEnd;
    std::string_view name = text.substr(p, nameEnd - p);
    if (name != "svg" && !(name.size() > 4 && name.ends_with(":svg"))) return false;

    // These are views into text, not copies, and stay empty for attributes that do not appear.
    std::string_view width, height, viewBox;
    p = nameEnd;
    // Each pass takes one name="value" pair, and the tag's end leaves the loop. Anything else,
    // such as a missing quote or text that runs out, rejects the file. Names are compared whole,
    // so "stroke-width" is not mistaken for the width.
    for (;;) {
        while (p < text.size() && IsSpace(text[p])) ++p;
        if (p >= text.size()) return false;
        if (text[p] == '>' || text[p] == '/') break;
        size_t attrStart = p;
        while (p < text.size() && text[p] != '=' && !IsSpace(text[p]) && text[p] != '>') ++p;
        std::string_view attr = text.substr(attrStart, p - attrStart);
        while (p < text.size() && IsSpace(text[p])) ++p;
        if (p >= text.size() || text[p] != '=') return false;
        ++p;
        while (p < text.size() && IsSpace(text[p])) ++p;
        if (p >= text.size() || (text[p] != '"' && text[p] != '\'')) return false;
        char quote = text[p++];
        size_t valueEnd = text.find(quote, p);
        if (valueEnd == std::string_view::npos) return false;
        std::string_view value = text.substr(p, valueEnd - p);
        p = valueEnd + 1;
        if (attr == "width") width = value;
        else if (attr == "height") height = value;
        else if (attr == "viewBox") viewBox = value;
    }

    // An explicit width and height win over the view box. With width 48, no height and a box of 24
    // by 12, the height is 48 * 12 / 24 = 24. A relative width such as "100%" counts as absent.
    double w = 0, h = 0, vbW = 0, vbH = 0;
    bool hasW = SvgLength(width, w), hasH = SvgLength(height, h);
    bool hasBox = SvgViewBox(viewBox, vbW, vbH);
    if (hasW && hasH) {
        size = {float(w), float(h)};
    } else if (hasBox) {
        // One given side keeps the view box's proportions, as a browser does.
        if (hasW) size = {float(w), float(w * vbH / vbW)};
        else if (hasH) size = {float(h * vbW / vbH), float(h)};
        else size = {float(vbW), float(vbH)};
    } else {
        return false;
    }
    // Checked again because a value that is fine as a double may turn into zero or infinity as a
    // float.
    return size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y);
}

// The size from the IHDR chunk, which a valid PNG must have first, right after the signature.
bool PngSize(const std::string& file, Vec2& size) {
    const std::optional<std::string> bytes = ReadRegularFile(file, MAX_BINARY_FILE_BYTES);
    // The fields read below end at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height.
    if (!bytes || bytes->size() < 24) return false;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes->data());
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    // PNG stores numbers with the high byte first; shifting gives the same result on any host.
    // Bytes 0, 0, 4, 0 make 1024.
    auto be32 = [](const unsigned char* b) {
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    };
    uint32_t w = be32(head + 16), h = be32(head + 20);
    // Zero is invalid; the format allows up to 2^31 - 1, far more than any texture can hold.
    if (w == 0 || h == 0 || w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE) return false;
    size = {float(w), float(h)};
    return true;
}

}  // namespace

void Resources::SetRoot(const std::string& root) {
    S().root = WithoutTrailingSlash(root);
    S().Clear();
}

void Resources::AddRoot(const std::string& root) {
    S().extraRoots.push_back(WithoutTrailingSlash(root));
    S().Clear();
}

// The reference is to the live string, so it shows the new root after SetRoot or ResetRoots.
const std::string& Resources::Root() { return S().root; }

void Resources::ResetRoots() {
    S().root = WithoutTrailingSlash(State::DefaultRoot());
    S().extraRoots = State::DefaultExtraRoots();
    S().Clear();
}

// Goes to the disk each time and ignores the caches. It tries every known extension, so for
// "Ships/Boat" it may name Boat.json where LoadSprite would pick Boat.svg.
std::optional<std::string> Resources::Resolve(const std::string& path) {
    if (!SafePath(path)) {
        Log::Error("[Resources] refused path \"" + path + "\": it must stay inside the asset root");
        return std::nullopt;
    }
    return Find(path, ALL_EXTENSIONS);
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    State& s = S();
    // A hit needs no path check, since only paths that passed it are ever stored. The caller gets
    // a copy and may change it freely.
    if (auto it = s.texts.find(path); it != s.texts.end()) return it->second;
    auto file = Locate(path, ALL_EXTENSIONS);
    if (!file) return std::nullopt;
    auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    StripBom(*text);
    return s.texts.emplace(path, std::move(*text)).first->second;
}

// Keeps its own cache and reads the file itself, so a path loaded both as text and as JSON is read
// twice.
std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) {
    State& s = S();
    if (auto it = s.jsons.find(path); it != s.jsons.end()) return it->second;
    auto file = Locate(path, ALL_EXTENSIONS);
    if (!file) return std::nullopt;
    auto text = ReadFile(*file);
    if (!text) return std::nullopt;
    StripBom(*text);
    Json j;
    if (!ParseJson(*text, j, "\"" + *file + "\"")) {
        Log::Error("[Resources] malformed JSON in \"" + *file + "\"");
        return std::nullopt;
    }
    return s.jsons.emplace(path, std::move(j)).first->second;
}

std::optional<std::vector<unsigned char>> Resources::LoadBytes(const std::string& path) {
    State& s = S();
    if (auto it = s.bytes.find(path); it != s.bytes.end()) return it->second;
    auto file = Locate(path, ALL_EXTENSIONS);
    if (!file) return std::nullopt;
    auto data = ReadFile(*file, MAX_BINARY_FILE_BYTES);
    if (!data) return std::nullopt;
    // The bytes are kept as they are in the file; unlike the text loaders, this one leaves a
    // byte-order mark in place.
    std::vector<unsigned char> bytes(data->begin(), data->end());
    return s.bytes.emplace(path, std::move(bytes)).first->second;
}

// Unlike the other loaders this hands out shared ownership of one object: callers asking for the
// same path get the same sprite until the cache is cleared.
SpritePtr Resources::LoadSprite(const std::string& path) {
    State& s = S();
    if (auto it = s.sprites.find(path); it != s.sprites.end()) return it->second;
    // Only pictures are candidates: "Ships/Boat" finds Boat.svg even when Boat.json sits next to it.
    auto file = Locate(path, PICTURE_EXTENSIONS);
    if (!file) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->path = *file;
    sprite->name = path;
    // The extension of the file found decides the format, not its content.
    if (EndsWithNoCase(*file, ".svg")) {
        sprite->isSvg = true;
        auto text = ReadFile(*file, MAX_SVG_FILE_BYTES);
        if (!text) return nullptr;
        if (!SvgSize(*text, sprite->size)) {
            Log::Error("[Resources] malformed SVG \"" + *file + "\": no <svg> root with a size or viewBox");
            return nullptr;
        }
        if (!SvgComplete(*text)) {
            Log::Error("[Resources] truncated SVG \"" + *file + "\": the text ends before its closing </svg>");
            return nullptr;
        }
    } else if (EndsWithNoCase(*file, ".png")) {
        if (!PngSize(*file, sprite->size)) {
            Log::Error("[Resources] malformed PNG \"" + *file + "\": no readable IHDR header or a side over " +
                       std::to_string(MAX_PICTURE_SIDE) + " pixels");
            return nullptr;
        }
    } else {
        Log::Error("[Resources] unsupported picture \"" + *file + "\": only SVG and PNG");
        return nullptr;
    }
    // The sprite is filled in while still mutable and becomes read-only here, after the checks
    // have passed, so no half-made sprite reaches the cache.
    SpritePtr result = std::move(sprite);
    s.sprites.emplace(path, result);
    return result;
}

void Resources::ClearCache() { S().Clear(); }

}  // namespace engine
