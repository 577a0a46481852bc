/*
 * Writes records to a size-bounded file of JSON lines without making the caller wait for the disk.
 * Append() queues a record and starts the writer thread when there is none; Run() takes the whole
 * queue as a batch, Format() turns each record into a line and Write() appends the lines, rotating
 * the file when needed. The mutex guards the queue and the settings but is released during
 * formatting and file work. Flush() waits for the writer to fall idle, and Shutdown() lets it
 * finish the queue before joining it.
 */
#include "services/Journal.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/DataFiles.h"
#include "engine/Json.h"

namespace Orvanta::Services {

namespace {

std::string UtcStamp(std::chrono::system_clock::time_point at) {
    std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    // gmtime_r fills the caller's struct, whereas gmtime uses a buffer shared between threads.
    // Fractions of a second are lost; the epoch itself gives "1970-01-01T00:00:00Z".
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

}  // namespace

Journal::Journal(std::string backend, std::string fileName) : backend_(std::move(backend)), fileName_(std::move(fileName)) {}

Journal::~Journal() { Shutdown(); }

void Journal::SetDirectory(const std::string& dir) {
    // Lets the records already queued go to the old directory. It must come before the lock, since
    // Flush() takes the same mutex.
    Flush();
    std::lock_guard lock(mutex_);
    dir_ = dir;
}

void Journal::SetMaxBytes(size_t bytes) {
    std::lock_guard lock(mutex_);
    // Limits under 256 are raised to 256, so a limit of 0 does not rotate the file at nearly each
    // line.
    maxBytes_ = bytes < 256 ? 256 : bytes;
}

void Journal::SetFileName(const std::string& name) {
    Flush();
    std::lock_guard lock(mutex_);
    fileName_ = name;
}

std::string Journal::fileName() const {
    std::lock_guard lock(mutex_);
    return fileName_;
}

std::string Journal::Path() const {
    std::lock_guard lock(mutex_);
    const std::string& dir = dir_.empty() ? engine::DataFiles::Directory() : dir_;
    return dir.empty() || fileName_.empty() ? std::string() : (std::filesystem::path(dir) / fileName_).string();
}

uint64_t Journal::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void Journal::Append(JournalRecord record) {
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        if (fileName_.empty()) return;
        if (dir_.empty()) {
            // Until a directory is given, the engine's data directory (read here, on the caller's thread).
            const std::string& data = engine::DataFiles::Directory();
            if (data.empty()) return;
            record.directory = data;
        }
        // With 10000 records waiting, the oldest goes and the new one takes its place, so the
        // length stays at 10000. Records already taken by the writer do not count.
        if (queue_.size() >= kMaxQueued) {
            queue_.pop_front();
            ++dropped_;
        }
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(record));
        if (!writer_.joinable()) {
            stopping_ = false;
            writer_ = std::thread([this] { Run(); });
        }
    }
    if (wasEmpty) wake_.notify_one();  // otherwise the writer has work queued and looks again
}

void Journal::Flush() {
    std::unique_lock lock(mutex_);
    // writing_ covers the batch that has left the queue but is not on disk yet. The second
    // condition releases waiters once Shutdown() has taken the writer.
    idle_.wait(lock, [this] { return (queue_.empty() && !writing_) || !writer_.joinable(); });
}

void Journal::Shutdown() {
    std::thread writer;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Moved out under the lock but joined without it, because Run() needs the mutex to finish
        // its last batch. A repeated call finds nothing to join.
        writer.swap(writer_);
    }
    wake_.notify_all();
    if (writer.joinable()) writer.join();
    std::lock_guard lock(mutex_);
    idle_.notify_all();
}

void Journal::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Stopping alone does not end the loop; records still queued are written first.
        if (queue_.empty()) break;  // stopping with nothing left
        std::deque<JournalRecord> batch;
        batch.swap(queue_);
        writing_ = true;
        const std::string ownDir = dir_;
        const std::string fileName = fileName_;
        lock.unlock();
        std::string text, dir;
        for (const JournalRecord& r : batch) {
            const std::string& target = r.directory.empty() ? ownDir : r.directory;
            // Neighbouring records for the same directory share one Write(): directories A, A, B
            // give one call with two lines and one with a single line.
            if (!text.empty() && target != dir) {
                Write(dir, fileName, text);
                text.clear();
            }
            dir = target;
            text += Format(r);
        }
        Write(dir, fileName, text);
        lock.lock();
        writing_ = false;
        idle_.notify_all();
    }
    idle_.notify_all();
}

std::string Journal::Format(const JournalRecord& r) const {
    engine::Json line;
    line["backend"] = backend_;
    line["kind"] = r.kind;
    line["name"] = r.name;
    line["parameters"] = engine::Json::array();
    for (const JournalField& f : r.fields) {
        engine::Json p;
        p["name"] = f.name;
        // The type is written beside the value so that a reader can tell a double with a whole
        // value from a long.
        if (auto* s = std::get_if<std::string>(&f.value)) {
            p["type"] = "string";
            p["value"] = *s;
        } else if (auto* d = std::get_if<double>(&f.value)) {
            p["type"] = "double";
            p["value"] = *d;
        } else {
            p["type"] = "long";
            p["value"] = std::get<int64_t>(f.value);
        }
        line["parameters"].push_back(std::move(p));
    }
    line["utc"] = UtcStamp(r.at);
    return engine::DumpJson(line, -1) + "\n";
}

void Journal::Write(const std::string& dir, const std::string& fileName, const std::string& text) {
    size_t maxBytes;
    {
        std::lock_guard lock(mutex_);
        maxBytes = maxBytes_;
    }
    if (dir.empty() || fileName.empty() || text.empty()) return;
    std::filesystem::path path = std::filesystem::path(dir) / fileName;
    std::filesystem::path old = path;
    old += ".1";
    std::error_code ec;
    auto existing = std::filesystem::file_size(path, ec);
    // A file that does not exist yet makes file_size fail and counts as empty.
    size_t size = ec ? 0 : static_cast<size_t>(existing);
    FILE* f = nullptr;
    // Line by line, so that the bound holds however many lines came in one batch.
    for (size_t begin = 0; begin < text.size();) {
        size_t end = text.find('\n', begin);
        end = end == std::string::npos ? text.size() : end + 1;
        const size_t n = end - begin;
        // With a limit of 256, a file of 200 bytes and a line of 100, 300 exceeds the limit, so
        // the file is renamed and the line opens a new one. The test for size > 0 lets a line
        // longer than the limit go into an empty file whole.
        if (size > 0 && size + n > maxBytes) {
            // Closed before the rename, as an open handle would go on writing to the renamed file.
            if (f) std::fclose(f);
            f = nullptr;
            std::filesystem::rename(path, old, ec);
            size = 0;
        }
        if (!f) f = std::fopen(path.c_str(), "a");
        if (!f) return;
        std::fwrite(text.data() + begin, 1, n, f);
        size += n;
        begin = end;
    }
    if (f) std::fclose(f);
}

}  // namespace Orvanta::Services
