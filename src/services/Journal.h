#pragma once
// A local journal of what a back-end stand-in received: one JSON object per line in a file of the data
// directory, easy for a person to read (`tail -f analytics.jsonl`). The caller only queues a record;
// a writer thread of the journal formats and appends it. The file is bounded: past MaxBytes it is
// renamed to "<name>.1" (replacing the previous one) and a fresh file begins.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace Orvanta::Services {

struct JournalField {
    std::string name;
    std::variant<std::string, double, int64_t> value;
};

struct JournalRecord {
    std::string kind;  // "event", "consent", "property", ...
    std::string name;
    std::vector<JournalField> fields;
    std::chrono::system_clock::time_point at;
    std::string directory;  // filled in by Append when the journal has none of its own
};

class Journal {
public:
    static constexpr size_t kDefaultMaxBytes = 1 << 20;
    static constexpr size_t kMaxQueued = 10000;  // beyond this the oldest waiting records are dropped

    Journal(std::string backend, std::string fileName);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Any thread. Without a directory of its own the journal writes to the engine's data directory;
    // with neither, nothing is written.
    void Append(JournalRecord record);
    // Waits until everything queued so far is on disk.
    void Flush();
    // Writes what is queued and stops the writer (a later Append starts it again).
    void Shutdown();

    void SetDirectory(const std::string& dir);
    void SetMaxBytes(size_t bytes);
    // The file's name in the directory; empty switches the journal off.
    void SetFileName(const std::string& name);
    std::string fileName() const;
    std::string Path() const;
    uint64_t dropped() const;

private:
    void Run();
    std::string Format(const JournalRecord& r) const;  // touches only backend_
    void Write(const std::string& dir, const std::string& fileName, const std::string& text);

    const std::string backend_;
    std::string fileName_;
    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<JournalRecord> queue_;
    std::string dir_;
    size_t maxBytes_ = kDefaultMaxBytes;
    bool stopping_ = false;
    bool writing_ = false;
    uint64_t dropped_ = 0;
    std::thread writer_;
};

}  // namespace Orvanta::Services
