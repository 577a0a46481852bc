/*
 * Writes a byte string to a path with plain POSIX calls, stopping at the first failure.
 */
#include "engine/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* why, unsigned mode) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return fail("empty or invalid path");
    // Truncation happens here, so a later failure leaves a short file. The mode counts only for a
    // newly created file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, static_cast<mode_t>(mode));
    if (fd < 0) return fail(std::strerror(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Taken before close(), which may overwrite errno.
            const char* reason = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            return fail(reason);
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0) return fail(std::strerror(errno));
    return true;
}

}  // namespace engine
