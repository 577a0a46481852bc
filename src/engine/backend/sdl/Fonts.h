#pragma once
// The TrueType fonts text is drawn with: DejaVu Sans (and its bold face) from fonts-dejavu-core unless
// an item names another family, read by our own font reader (engine/raster/TrueType.h) and drawn by our
// own scan converter. At most kMaxFaces faces (a font at one pixel size, with its cache of glyph
// pictures) are kept at once: a size that no face has takes the least recently used face of the same
// file and style and sets it to that size (below the bound, or for a new file or style, a face is
// made). Every face reads from one view of its file, mapped once per run (the pages are the file's
// own: shared with the page cache, read only where the reader looks, never copied) and parsed once.
// The library is shared by the backend and the text measurer.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <cstdint>

#include "engine/raster/ScaledFont.h"
#include "engine/raster/TrueType.h"

namespace engine::sdl {

class FontLibrary {
public:
    static constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
    static constexpr const char* kDefaultFamily = "DejaVuSans";

    // Null (with the reason in error) when the default font cannot be opened.
    static std::shared_ptr<FontLibrary> Create(std::string* error = nullptr);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The font of a family (empty: the default; a name such as "DejaVuSansMono" from the font folder,
    // or a path to a .ttf file) at a pixel size. An unknown family, or one whose file is not a font we
    // can read, falls back on the default (logged once). The pointer stays valid until the next call.
    raster::ScaledFont* Get(const std::string& family, bool bold, int pixelSize);

    // The line metrics of a family's regular face at a pixel size (without making a face for it);
    // false when not even the default font can be read.
    bool Metrics(const std::string& family, int pixelSize, raster::LineMetrics* out);

    // A face costs its cache of glyph pictures (a few KiB for a label's worth of glyphs, at most
    // ScaledFont::kMaxCacheBytes), so more sizes stay ready than a font engine's faces would allow.
    static constexpr size_t kMaxFaces = 16;
    size_t openFonts() const { return faces_.size(); }
    // Faces made and faces set to another size since the library was made.
    size_t facesOpened() const { return opened_; }
    size_t facesResized() const { return resized_; }

private:
    FontLibrary() = default;
    struct Face {
        const std::string* family = nullptr;  // a key of known_ (or the default's empty name)
        bool bold = false;
        int size = 0;
        std::unique_ptr<raster::ScaledFont> font;
        uint64_t lastUse = 0;
    };
    // The family to open: itself when its file exists, else the default (empty).
    const std::string& Resolve(const std::string& family);
    static std::string RegularFile(const std::string& family);
    std::unique_ptr<raster::ScaledFont> Open(const std::string& family, bool bold, int pixelSize);

    // The bytes of a font file, mapped (or, where mapping fails, read) once, and the font read from
    // them; every face reads from them, so they stay until the library goes.
    struct FileView {
        const unsigned char* data = nullptr;
        size_t size = 0;
        bool mapped = false;
        std::vector<unsigned char> copy;  // when the file could not be mapped
        std::unique_ptr<raster::TrueTypeFont> font;
        FileView() = default;
        FileView(const FileView&) = delete;
        FileView& operator=(const FileView&) = delete;
        ~FileView();
    };
    // Null (the reason logged once) when the file cannot be read or is not a usable font.
    const FileView* FileBytes(const std::string& path);

    // Declared before the faces, so that every face goes before the font and bytes it reads.
    std::unordered_map<std::string, std::unique_ptr<FileView>> files_;
    std::vector<Face> faces_;
    uint64_t uses_ = 0;
    size_t opened_ = 0, resized_ = 0;
    std::unordered_map<std::string, bool> known_;  // family -> its file exists
    std::unordered_map<std::string, std::string> failed_;  // path -> why it could not be used
};

}  // namespace engine::sdl
