#pragma once
// The engine log: three levels, a console echo, hooks that see every line, and a capture sink for tests.
// Lines are written as given; callers put their own bracketed tag in front ("[PopupManager] ...").
// Safe to call from any thread.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Hook = std::function<void(LogLevel, const std::string&)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // A hook sees every line with its level; the returned id removes it again.
    static int AddHook(Hook hook);
    static void RemoveHook(int id);

    // Lines at or above this level are echoed to stderr (default: Info; tests raise it to Error).
    static void SetEchoLevel(LogLevel level);
    static void SetEcho(bool enabled);
};

// Records every line written while it lives. Nested captures each see all lines.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    // True when some line of that level (any level when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear();

private:
    int hookId_;
    struct Store;
    Store* store_;
};

}  // namespace engine
