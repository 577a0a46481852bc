/*
 * Reads, writes and deletes files by plain name inside one data directory. The operations that
 * take a name get their path from Checked, where an empty string means refusal, so SetDirectory
 * has to come first. WriteAll builds the new contents in a temporary file and renames it over the
 * old one, so a failure before the rename leaves the previous file as it was.
 */
#include "engine/DataFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/FileRead.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::string& Dir() {
    static std::string dir;
    return dir;
}

// Call it right after the failing call, since later library calls may change errno.
std::string Errno() { return std::strerror(errno); }

// The directory is a boundary: names come from code, but nothing may reach outside it.
bool ValidName(const std::string& name) {
    // ".." is refused anywhere, so "a..b" fails too. A zero byte is refused because c_str() would
    // end the path there and name a different file.
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Path of a valid name, or "" with the reason logged.
std::string Checked(const std::string& name, const char* operation) {
    if (!ValidName(name)) {
        Log::Error(std::string("[DataFiles.") + operation + "] refused file name \"" + name +
                   "\": only plain names inside the data directory");
        return {};
    }
    if (Dir().empty()) {
        Log::Error(std::string("[DataFiles.") + operation + "] no data directory set for \"" + name + "\"");
        return {};
    }
    return Dir() + "/" + name;
}

// write may take fewer bytes than asked: if 4096 of 10000 are written, the loop goes on with the
// remaining 5904. An interrupted call is repeated; on other errors errno is left for the caller.
bool WriteFully(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Makes a finished rename durable: the directory entry itself must reach the disk.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void DataFiles::SetDirectory(const std::string& dir) {
    // Trailing slashes are dropped because Checked adds its own: "/data//" becomes "/data", while
    // "/" stays.
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    std::error_code ec;
    if (!d.empty()) std::filesystem::create_directories(d, ec);
    if (ec) Log::Error("[DataFiles.SetDirectory] cannot create \"" + d + "\": " + ec.message());
    Dir() = d;
}

const std::string& DataFiles::Directory() { return Dir(); }

std::string DataFiles::PathOf(const std::string& name) { return Checked(name, "PathOf"); }

bool DataFiles::Exists(const std::string& name) {
    std::string path = Checked(name, "Exists");
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> DataFiles::ReadAll(const std::string& name) {
    std::string path = Checked(name, "ReadAll");
    if (path.empty()) return std::nullopt;
    FileReadError error;
    auto contents = ReadRegularFile(path, MAX_TEXT_FILE_BYTES, &error);
    // A missing file is an ordinary result and gives nullopt without a log entry.
    if (!contents && !error.missing) Log::Error("[DataFiles.ReadAll] cannot read \"" + path + "\": " + error.message);
    return contents;
}

bool DataFiles::WriteAll(const std::string& name, const std::string& contents) {
    std::string path = Checked(name, "WriteAll");
    if (path.empty()) return false;
    // A unique temporary name in the same directory, so that the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    // The process id separates running processes and the counter separates calls within one;
    // O_EXCL makes the open fail if the name is taken.
    std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("[DataFiles.WriteAll] cannot create \"" + temp + "\": " + Errno());
        return false;
    }
    bool ok = WriteFully(fd, contents.data(), contents.size());
    std::string error = ok ? "" : Errno();
    // The contents must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Errno();
    }
    // The descriptor is closed even after a failure, but a close error is recorded only if no
    // earlier step failed, which keeps the first reason.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Errno();
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Errno();
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("[DataFiles.WriteAll] cannot write \"" + path + "\": " + error);
        return false;
    }
    SyncDirectory(Dir());
    return true;
}

bool DataFiles::Delete(const std::string& name) {
    std::string path = Checked(name, "Delete");
    if (path.empty()) return false;
    // A file that is already absent counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Log::Error("[DataFiles.Delete] cannot delete \"" + path + "\": " + Errno());
        return false;
    }
    return true;
}

}  // namespace engine
