#include "analytics/EventManager.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/DataFiles.h"
#include "engine/Format.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Time.h"

namespace Orvanta {

namespace {

std::string& LogFileName() {
    static std::string name = "analytics.jsonl";
    return name;
}

std::string UtcStamp() {
    auto now = engine::Clock::UtcNow();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

void AppendLine(const std::string& eventName, const std::vector<EventManager::Parameter>& parameters) {
    if (LogFileName().empty() || engine::DataFiles::Directory().empty()) return;
    engine::Json line;
    line["name"] = eventName;
    line["parameters"] = engine::Json::array();
    for (const auto& p : parameters) {
        engine::Json jp;
        jp["name"] = p.eventName;
        switch (p.type) {
            case EventManager::Parameter::Type::Text:
                jp["type"] = "string";
                jp["value"] = std::get<std::string>(p.eventValue);
                break;
            case EventManager::Parameter::Type::Float:
                jp["type"] = "double";
                jp["value"] = std::get<double>(p.eventValue);
                break;
            case EventManager::Parameter::Type::Integer:
                jp["type"] = "long";
                jp["value"] = std::get<int64_t>(p.eventValue);
                break;
        }
        line["parameters"].push_back(std::move(jp));
    }
    line["utc"] = UtcStamp();
    std::string path = engine::DataFiles::PathOf(LogFileName());
    // An append-only journal: one short write per event, so a crash loses at most the last line.
    if (FILE* f = std::fopen(path.c_str(), "a")) {
        std::string text = engine::DumpJson(line, -1) + "\n";
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } else {
        engine::Log::Warning("[EventManager.Send] cannot append to " + path);
    }
}

}  // namespace

std::string EventManager::Parameter::TextValue() const {
    switch (type) {
        case Type::Text: return std::get<std::string>(eventValue);
        case Type::Float: return engine::FloatToString(std::get<double>(eventValue));
        case Type::Integer: return std::to_string(std::get<int64_t>(eventValue));
    }
    return {};
}

engine::Event<const std::string&, const std::vector<EventManager::Parameter>&>& EventManager::OnSent() {
    static engine::Event<const std::string&, const std::vector<Parameter>&> ev;
    return ev;
}

void EventManager::SetLogFileName(const std::string& name) { LogFileName() = name; }

void EventManager::Send(const std::string& eventName, const std::vector<Parameter>& parameters) {
    AppendLine(eventName, parameters);
    OnSent().Invoke(eventName, parameters);
}

void EventManager::Send(const std::string& eventName) { Send(eventName, std::vector<Parameter>{}); }

void EventManager::Send(const std::string& eventName, const std::string& parameterName,
                        const std::string& parameterValue) {
    Send(eventName, std::vector<Parameter>{Parameter(parameterName, parameterValue)});
}

}  // namespace Orvanta
