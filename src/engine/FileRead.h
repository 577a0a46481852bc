#pragma once
// Reading a file that comes from outside the program (assets, the data directory, a path on the command
// line). Only regular files are read: a FIFO, a device (/dev/zero) or a directory is refused without
// blocking, and so is a file larger than the caller's limit, so a hostile path can neither hang the game
// nor fill its memory. Every reader of outside files goes through ReadRegularFile (or, to read a file a
// piece at a time, OpenRegularFile).
#include <cstddef>
#include <optional>
#include <string>

namespace engine {

// Limits of the readers; generous for the packaged data, small enough to keep a run's memory in bounds.
inline constexpr size_t MAX_TEXT_FILE_BYTES = size_t(4) << 20;    // JSON and CSV texts
inline constexpr size_t MAX_BINARY_FILE_BYTES = size_t(32) << 20;  // sounds and other bytes
inline constexpr size_t MAX_SVG_FILE_BYTES = size_t(1) << 20;     // pictures to rasterise

struct FileReadError {
    bool missing = false;  // the path names nothing (readers often treat that as "use the default")
    std::string message;   // why the file was not read, for the log ("not a regular file", ...)
};

// The whole contents of the regular file at path, or nullopt with the reason in *error (when given).
std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, FileReadError* error = nullptr);

// The same checks, for a caller that reads the file piece by piece: an open descriptor (blocking reads,
// close-on-exec; the caller closes it) and the size it had, or -1 with the reason in *error. Reads past
// maxBytes are the caller's to refuse.
int OpenRegularFile(const std::string& path, size_t maxBytes, size_t* size, FileReadError* error = nullptr);

}  // namespace engine
