// libFuzzer target over the font reader: TrueTypeFont::Open and everything asked of an open font, and
// ScaledFont's glyph pictures and widths. The first byte chooses the input's form:
//   odd   the rest is a font file itself (headers, directories, tables of any shape);
//   even  the rest is a list of damages done to the real DejaVu Sans (so that the fuzzer reaches deep
//         into well-formed tables): 6 bytes each, a selector, a 24-bit offset and a 16-bit value. The
//         selector picks where the offset points: the file's directory, the first 64 KiB of one of its
//         tables, anywhere, or where the file is cut.
// Whatever opens must answer every question without reading outside its bytes, hanging or leaking.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/raster/ScaledFont.h"
#include "engine/raster/TrueType.h"

using namespace engine::raster;

namespace {

const std::vector<uint8_t>& Real() {
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

uint32_t Be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

void Exercise(const std::vector<uint8_t>& bytes) {
    auto font = TrueTypeFont::Open(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    if (!font) return;
    uint16_t previous = 0;
    for (uint32_t c = 0; c < 0x250; ++c) {
        const uint16_t g = font->GlyphIndex(c);
        if (g >= font->numGlyphs()) __builtin_trap();
        (void)font->HorizontalMetrics(g);
        (void)font->Kerning(previous, g);
        const GlyphOutline o = font->Outline(g);
        for (uint32_t e : o.ends)
            if (e >= o.points.size()) __builtin_trap();
        previous = g;
    }
    for (uint32_t c : {0x20ACu, 0xFFFDu, 0x1F600u, 0x10FFFFu}) (void)font->Outline(font->GlyphIndex(c));
    for (int g = 0; g < font->numGlyphs(); g += 61) (void)font->Outline(static_cast<uint16_t>(g));
    ScaledFont scaled(*font, 24, true, true);
    if (scaled.Width("Harbour \xC3\x84gypten \xE2\x82\xAC 42 j\xC3\xA9") < 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1) {
        Exercise(std::vector<uint8_t>(data + 1, data + size));
        return 0;
    }
    std::vector<uint8_t> font = Real();
    if (font.size() < 12) return 0;
    const size_t tables = Be(font.data() + 4, 2);
    for (size_t at = 1; at + 6 <= size && font.size() >= 12; at += 6) {
        const uint8_t selector = data[at];
        const size_t offset = Be(data + at + 1, 3);
        const uint16_t value = static_cast<uint16_t>(Be(data + at + 4, 2));
        size_t where = 0;
        switch (selector & 3) {
            case 0: where = offset % (12 + tables * 16); break;
            case 1: {
                const uint8_t* rec = font.data() + 12 + (selector >> 2) % tables * 16;
                where = Be(rec + 8, 4) + offset % 65536;
                break;
            }
            case 2: where = offset * 41 % font.size(); break;
            default:
                font.resize(offset * 41 % font.size());
                continue;
        }
        if (font.size() >= 2 && where + 2 <= font.size()) {
            font[where] = static_cast<uint8_t>(value >> 8);
            font[where + 1] = static_cast<uint8_t>(value);
        }
    }
    Exercise(font);
    return 0;
}
