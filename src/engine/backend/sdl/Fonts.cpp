/*
 * Hands out scaled fonts by family, weight and pixel size, and keeps what it opens. A request goes
 * through Resolve, which settles the family, then through the list of faces; only when none fits
 * does Open fetch the file's view from FileBytes and build a new face. Views and failures are
 * remembered by path, so a file is opened once whether it works or not. A use counter stamps the
 * faces and decides which one gives way when the list is full.
 */
#include "engine/backend/sdl/Fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/Log.h"

namespace engine::sdl {

std::shared_ptr<FontLibrary> FontLibrary::Create(std::string* error) {
    std::shared_ptr<FontLibrary> lib(new FontLibrary());
    // Asking for the default at size 16 proves that its file opens and parses. The face made here
    // stays in the list as the first one.
    if (!lib->Get("", false, 16)) {
        const std::string path = RegularFile("");
        if (error) {
            auto it = lib->failed_.find(path);
            *error = "cannot open " + path + ": " + (it != lib->failed_.end() ? it->second : "unknown reason");
        }
        return nullptr;
    }
    return lib;
}

FontLibrary::~FontLibrary() {
    faces_.clear();  // every face goes before the font it reads
}

raster::ScaledFont* FontLibrary::Get(const std::string& family, bool bold, int pixelSize) {
    // Keeps zero, negative and huge sizes away from the scaler; sizes that clamp to the same value
    // share a face.
    pixelSize = std::clamp(pixelSize, 1, 2048);
    const std::string& name = Resolve(family);
    ++uses_;
    Face* sameStyle = nullptr;  // the least recently used face of this file and style
    Face* oldest = nullptr;
    for (Face& f : faces_) {
        // Comparing addresses is enough and spares a string comparison for each face. It holds
        // because Resolve returns the map's own key, and unordered_map keeps its elements in place
        // when it grows.
        if (f.bold == bold && f.family == &name) {  // Resolve hands out one string per family
            if (f.size == pixelSize) {
                f.lastUse = uses_;
                return f.font.get();
            }
            if (!sameStyle || f.lastUse < sameStyle->lastUse) sameStyle = &f;
        }
        if (!oldest || f.lastUse < oldest->lastUse) oldest = &f;
    }
    // Below the bound a new size gets its own face. At 16 faces, asking for size 20 when this
    // style has 12 and 14 turns the less recently used of the two into 20.
    if (faces_.size() >= kMaxFaces && sameStyle) {
        ++resized_;
        // The face changes in place, so a pointer handed out for it earlier now draws at the new
        // size.
        sameStyle->font->SetPixelSize(pixelSize);
        sameStyle->size = pixelSize;
        sameStyle->lastUse = uses_;
        return sameStyle->font.get();
    }
    // Opened before any face is given up, so a failure costs none of those in the list.
    std::unique_ptr<raster::ScaledFont> font = Open(name, bold, pixelSize);
    if (!font) {
        // The default has nothing to fall back on; returning here also ends the recursion below.
        if (name.empty()) return nullptr;
        // A file that is there but cannot be used: the default stands in from now on.
        Log::Warning("[SdlBackend] font '" + name + "' cannot be used; using " + kDefaultFamily);
        // From now on Resolve maps this family to the default, so the warning is not repeated.
        known_[name] = false;
        return Get("", bold, pixelSize);
    }
    ++opened_;
    raster::ScaledFont* made = font.get();
    // The list is full and no face has this file and style, so the least recently used of all is
    // replaced, which destroys its font.
    if (faces_.size() >= kMaxFaces && oldest) {
        *oldest = Face{&name, bold, pixelSize, std::move(font), uses_};
        return made;
    }
    faces_.push_back(Face{&name, bold, pixelSize, std::move(font), uses_});
    return made;
}

bool FontLibrary::Metrics(const std::string& family, int pixelSize, raster::LineMetrics* out) {
    const std::string& name = Resolve(family);
    const FileView* bytes = FileBytes(RegularFile(name));
    // The family's file may exist and still be unusable, so the default's metrics stand in, as its
    // face does in Get.
    if (!bytes && !name.empty()) bytes = FileBytes(RegularFile(""));
    if (!bytes) return false;
    *out = raster::LineMetrics::Of(*bytes->font, pixelSize);
    return true;
}

const std::string& FontLibrary::Resolve(const std::string& family) {
    static const std::string kDefault;
    if (family.empty()) return kDefault;
    // The disk is asked once per family; a font installed later is not noticed during the run.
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
    // A slash marks a path, used as it is; "DejaVuSansMono" becomes a .ttf file in kFontDir.
    return name.find('/') != std::string::npos ? name : std::string(kFontDir) + name + ".ttf";
}

FontLibrary::FileView::~FileView() {
    if (mapped) munmap(const_cast<unsigned char*>(data), size);
}

const FontLibrary::FileView* FontLibrary::FileBytes(const std::string& path) {
    if (auto it = files_.find(path); it != files_.end()) return it->second.get();
    if (failed_.count(path)) return nullptr;
    auto fail = [&](const std::string& why) -> const FileView* {
        Log::Warning("[SdlBackend] font file " + path + ": " + why);
        failed_.emplace(path, why);
        return nullptr;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("cannot open it");
    auto view = std::make_unique<FileView>();
    struct stat st {};
    // Folders, devices, empty files and files of 1 GiB or more leave the view empty, and the size
    // test below reports them.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < (int64_t{1} << 30)) {
        const size_t size = static_cast<size_t>(st.st_size);
        // The mapping outlives the descriptor, so closing fd further down does not disturb it.
        void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            view->data = static_cast<const unsigned char*>(p);
            view->size = size;
            view->mapped = true;
        } else {
            view->copy.resize(size);
            size_t got = 0;
            // read may return fewer bytes than asked for, so it goes on until the file is
            // complete, ends early or fails.
            while (got < size) {
                const ssize_t n = ::read(fd, view->copy.data() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            view->copy.resize(got);
            // Taken after the last resize, since resizing a vector may move its bytes.
            view->data = view->copy.data();
            view->size = got;
        }
    }
    ::close(fd);
    if (view->size == 0) return fail("empty or not a file");
    std::string why;
    view->font = raster::TrueTypeFont::Open(view->data, view->size, &why);
    if (!view->font) return fail(why);
    // The map holds pointers to the views, so the address returned stays valid as more files are
    // added.
    return files_.emplace(path, std::move(view)).first->second.get();
}

std::unique_ptr<raster::ScaledFont> FontLibrary::Open(const std::string& family, bool bold, int pixelSize) {
    std::string regular = RegularFile(family);
    std::string boldFile;
    if (family.find('/') == std::string::npos)
        boldFile = std::string(kFontDir) + (family.empty() ? kDefaultFamily : family) + "-Bold.ttf";
    // A family without a bold face gets the regular one emboldened.
    std::error_code ec;
    const FileView* bytes = nullptr;
    // A bold file that exists but cannot be used leaves bytes null, and the regular face is
    // emboldened instead.
    if (bold && !boldFile.empty() && std::filesystem::exists(boldFile, ec)) bytes = FileBytes(boldFile);
    const bool synthetic = bold && !bytes;
    if (!bytes) bytes = FileBytes(regular);
    if (!bytes) return nullptr;
    // At 72 dpi a point is a pixel, so the size asked for is the em size in pixels.
    return std::make_unique<raster::ScaledFont>(*bytes->font, pixelSize, synthetic);
}

}  // namespace engine::sdl
