#include "engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

std::optional<std::string> Fail(FileReadError* error, std::string message, bool missing = false) {
    if (error) {
        error->missing = missing;
        error->message = std::move(message);
    }
    return std::nullopt;
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

int OpenRegularFile(const std::string& path, size_t maxBytes, size_t* size, FileReadError* error) {
    const auto fail = [error](std::string message, bool missing = false) {
        Fail(error, std::move(message), missing);
        return -1;
    };
    if (path.empty() || path.find('\0') != std::string::npos) return fail("empty or invalid path", true);
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the type is checked on the open file, so
    // nothing can be swapped in between a check and the open.
    Fd f{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (f.fd < 0) {
        const int e = errno;
        return fail(std::strerror(e), e == ENOENT || e == ENOTDIR);
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
        return fail("larger than the limit of " + std::to_string(maxBytes) + " bytes");
    // A regular file: reads may block again (they wait on nothing but the disk).
    const int flags = ::fcntl(f.fd, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<size_t>(st.st_size);
    const int fd = f.fd;
    f.fd = -1;
    return fd;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, FileReadError* error) {
    size_t size = 0;
    Fd f{OpenRegularFile(path, maxBytes, &size, error)};
    if (f.fd < 0) return std::nullopt;
    std::string contents;
    contents.reserve(size);
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) return Fail(error, std::strerror(errno));
        if (n == 0) break;
        // The file may grow while it is read; the limit holds for what is read, not for what stat said.
        if (contents.size() + static_cast<size_t>(n) > maxBytes)
            return Fail(error, "larger than the limit of " + std::to_string(maxBytes) + " bytes");
        contents.append(buf, static_cast<size_t>(n));
    }
    return contents;
}

}  // namespace engine
