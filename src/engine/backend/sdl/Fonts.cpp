#include "engine/backend/sdl/Fonts.h"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"

namespace engine::sdl {

std::shared_ptr<FontLibrary> FontLibrary::Create(std::string* error) {
    if (TTF_Init() != 0) {
        if (error) *error = std::string("font engine: ") + TTF_GetError();
        return nullptr;
    }
    std::shared_ptr<FontLibrary> lib(new FontLibrary());
    if (!lib->Get("", false, 16)) {
        if (error) *error = std::string("cannot open ") + kFontDir + kDefaultFamily + ".ttf: " + TTF_GetError();
        return nullptr;  // the destructor balances TTF_Init
    }
    return lib;
}

FontLibrary::~FontLibrary() {
    for (Face& f : faces_) TTF_CloseFont(f.font);  // every font closes before the engine does
    faces_.clear();
    TTF_Quit();
}

TTF_Font* FontLibrary::Get(const std::string& family, bool bold, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 2048);
    const std::string& name = Resolve(family);
    ++uses_;
    Face* sameStyle = nullptr;  // the least recently used face of this file and style
    Face* oldest = nullptr;
    for (Face& f : faces_) {
        if (f.bold == bold && f.family == &name) {  // Resolve hands out one string per family
            if (f.size == pixelSize) {
                f.lastUse = uses_;
                return f.font;
            }
            if (!sameStyle || f.lastUse < sameStyle->lastUse) sameStyle = &f;
        }
        if (!oldest || f.lastUse < oldest->lastUse) oldest = &f;
    }
    if (faces_.size() >= kMaxFaces && sameStyle && TTF_SetFontSize(sameStyle->font, pixelSize) == 0) {
        ++resized_;
        sameStyle->size = pixelSize;
        sameStyle->lastUse = uses_;
        return sameStyle->font;
    }
    TTF_Font* font = Open(name, bold, pixelSize);
    if (!font) return nullptr;
    ++opened_;
    if (faces_.size() >= kMaxFaces && oldest) {
        TTF_CloseFont(oldest->font);
        *oldest = Face{&name, bold, pixelSize, font, uses_};
        return font;
    }
    faces_.push_back(Face{&name, bold, pixelSize, font, uses_});
    return font;
}

const std::string& FontLibrary::Resolve(const std::string& family) {
    static const std::string kDefault;
    if (family.empty()) return kDefault;
    auto it = known_.find(family);
    if (it == known_.end()) {
        std::error_code ec;
        bool exists = std::filesystem::exists(RegularFile(family), ec);
        if (!exists) Log::Warning("[SdlBackend] font '" + family + "' not found; using " + kDefaultFamily);
        it = known_.emplace(family, exists).first;
    }
    return it->second ? it->first : kDefault;
}

std::string FontLibrary::RegularFile(const std::string& family) {
    std::string name = family.empty() ? kDefaultFamily : family;
    return name.find('/') != std::string::npos ? name : std::string(kFontDir) + name + ".ttf";
}

FontLibrary::FileView::~FileView() {
    if (mapped) munmap(const_cast<unsigned char*>(data), size);
}

const FontLibrary::FileView* FontLibrary::FileBytes(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second.get();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        TTF_SetError("cannot open %s", path.c_str());
        return nullptr;
    }
    auto view = std::make_unique<FileView>();
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (int64_t{1} << 30)) {
        const size_t size = static_cast<size_t>(st.st_size);
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            view->data = static_cast<const unsigned char*>(p);
            view->size = size;
            view->mapped = true;
        } else {
            view->copy.resize(size);
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fd, view->copy.data() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            view->copy.resize(got);
            view->data = view->copy.data();
            view->size = got;
        }
    }
    ::close(fd);
    if (view->size == 0) {
        TTF_SetError("%s is empty or not a file", path.c_str());
        return nullptr;
    }
    return files_.emplace(path, std::move(view)).first->second.get();
}

TTF_Font* FontLibrary::Open(const std::string& family, bool bold, int pixelSize) {
    std::string regular = RegularFile(family);
    std::string boldFile;
    if (family.find('/') == std::string::npos)
        boldFile = std::string(kFontDir) + (family.empty() ? kDefaultFamily : family) + "-Bold.ttf";
    // A family without a bold face gets the regular one emboldened by the font engine.
    std::error_code ec;
    bool haveBoldFile = bold && !boldFile.empty() && std::filesystem::exists(boldFile, ec);
    // At 72 dpi a point is a pixel, so the size asked for is the em size in pixels.
    const FileView* bytes = FileBytes(haveBoldFile ? boldFile : regular);
    if (!bytes) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data, static_cast<int>(bytes->size));
    TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!font) return nullptr;
    if (bold && !haveBoldFile) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    return font;
}

}  // namespace engine::sdl
