/*
 * Each line goes to stderr, if the echo settings allow, and then to the registered hooks; the hook
 * list and those settings sit in one mutex-guarded state built on first use. Captures are hooks
 * too: each registers one on construction and gathers lines in a heap store with its own mutex,
 * which the queries lock. Echo filtering applies to stderr only, so hooks and captures also
 * receive lines that the echo level hides.
 */
#include "engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::vector<std::pair<int, Log::Hook>> hooks;
    // Ids count up and are not handed out again after a removal, so an old id does not match a
    // later hook.
    int nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};

// KELVAST_LOG_ECHO=off|error|warning|info sets what reaches stderr (the test runs switch it off).
void ReadEchoSetting(LogState& s) {
    // The match is exact and case-sensitive; an unset variable or other text, "info" included,
    // leaves the defaults.
    if (const char* env = std::getenv("KELVAST_LOG_ECHO")) {
        std::string v(env);
        if (v == "off") s.echo = false;
        if (v == "error") s.echoLevel = LogLevel::Error;
        if (v == "warning") s.echoLevel = LogLevel::Warning;
    }
}

LogState& State() {
    static LogState state;
    // Runs once, before any caller gets the state, so later SetEcho and SetEchoLevel calls
    // override the environment.
    static bool configured = (ReadEchoSetting(state), true);
    (void)configured;
    return state;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "INFO";
        case LogLevel::Warning: return "WARNING";
        case LogLevel::Error: return "ERROR";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // A string_view need not end in a zero byte, which %s relies on, and hooks take a std::string.
    std::string line(text);
    std::vector<Hook> hooks;
    {
        std::lock_guard lock(s.mutex);
        if (s.echo && level >= s.echoLevel) {
            std::fprintf(stderr, "%s: %s\n", LogLevelName(level), line.c_str());
        }
        hooks.reserve(s.hooks.size());
        for (auto& [id, hook] : s.hooks) hooks.push_back(hook);
    }
    // Hooks run outside the lock so that a hook may log or unhook itself.
    for (auto& hook : hooks) hook(level, line);
}

int Log::AddHook(Hook hook) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.hooks.emplace_back(id, std::move(hook));
    return id;
}

void Log::RemoveHook(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.hooks, [id](auto& h) { return h.first == id; });
}

void Log::SetEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().echoLevel = level;
}

void Log::SetEcho(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().echo = enabled;
}

struct LogCapture::Store {
    mutable std::mutex mutex;
    std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : store_(new Store) {
    Store* store = store_;
    hookId_ = Log::AddHook([store](LogLevel level, const std::string& text) {
        std::lock_guard lock(store->mutex);
        store->entries.push_back({level, text});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveHook(hookId_);
    delete store_;
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(store_->mutex);
    return store_->entries;
}

// An empty text matches any line, but the result is still false when nothing is recorded.
bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(store_->mutex);
    for (auto& e : store_->entries)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(store_->mutex);
    for (auto& e : store_->entries)
        if (e.level == level && e.text.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(store_->mutex);
    int n = 0;
    // Adds 1 for an exact level match, so errors are not counted as warnings.
    for (auto& e : store_->entries) n += e.level == level;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(store_->mutex);
    store_->entries.clear();
}

}  // namespace engine
