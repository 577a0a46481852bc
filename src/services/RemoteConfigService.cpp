#include "services/RemoteConfigService.h"

#include <chrono>
#include <thread>

#include "engine/FileRead.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace Orvanta::Services {

namespace {

struct State {
    std::mutex mutex;
    std::map<std::string, std::string> server, fetched, active;
    bool hasFetched = false;
    bool offline = false;
    bool failNext = false;
    int delayMs = 50;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool RemoteConfigService::LoadServerFile(const std::string& path) {
    engine::FileReadError error;
    auto text = path.empty() ? std::nullopt : engine::ReadRegularFile(path, engine::MAX_TEXT_FILE_BYTES, &error);
    if (!text && (path.empty() || error.missing)) {
        ClearServer();
        return true;
    }
    if (!text) {
        engine::Log::Error("[RemoteConfigService] cannot read " + path + ": " + error.message + "; no remote values");
        ClearServer();
        return false;
    }
    engine::Json j;
    if (!engine::ParseJson(*text, j, path) || !j.is_object()) {
        engine::Log::Error("[RemoteConfigService] " + path + " is not a JSON object; no remote values");
        ClearServer();
        return false;
    }
    std::map<std::string, std::string> values;
    for (auto& [key, value] : j.items()) {
        // Remote values are strings; other JSON values are taken as their JSON text.
        values[key] = value.is_string() ? value.get<std::string>() : engine::DumpJson(value);
    }
    SetServerValues(std::move(values));
    return true;
}

void RemoteConfigService::SetServerValues(std::map<std::string, std::string> values) {
    std::lock_guard lock(S().mutex);
    S().server = std::move(values);
}

void RemoteConfigService::ClearServer() { SetServerValues({}); }

void RemoteConfigService::FetchAsync(std::function<void(FetchResult)> callback) {
    FetchResult result;
    int delay;
    {
        std::lock_guard lock(S().mutex);
        delay = S().delayMs;
        if (S().offline) {
            result = FetchResult::Offline;
        } else if (S().failNext) {
            S().failNext = false;
            result = FetchResult::Failure;
        } else {
            result = FetchResult::Success;
        }
    }
    std::thread([callback = std::move(callback), result, delay] {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (result == FetchResult::Success) {
            std::lock_guard lock(S().mutex);
            S().fetched = S().server;
            S().hasFetched = true;
        }
        engine::MainThread::Post([callback, result] {
            if (callback) callback(result);
        });
    }).detach();
}

bool RemoteConfigService::Activate() {
    std::lock_guard lock(S().mutex);
    if (!S().hasFetched || S().fetched == S().active) return false;
    S().active = S().fetched;
    return true;
}

void RemoteConfigService::FetchAndActivateNow() {
    std::lock_guard lock(S().mutex);
    if (S().offline) return;
    S().fetched = S().active = S().server;
    S().hasFetched = true;
}

RemoteValue RemoteConfigService::GetValue(const std::string& key) {
    std::lock_guard lock(S().mutex);
    auto it = S().active.find(key);
    if (it == S().active.end()) return {};
    return {it->second, true};
}

bool RemoteConfigService::HasActiveValues() {
    std::lock_guard lock(S().mutex);
    return !S().active.empty();
}

void RemoteConfigService::SetOffline(bool offline) {
    std::lock_guard lock(S().mutex);
    S().offline = offline;
}

void RemoteConfigService::SetFailNextFetch(bool fail) {
    std::lock_guard lock(S().mutex);
    S().failNext = fail;
}

void RemoteConfigService::SetFetchDelayMs(int ms) {
    std::lock_guard lock(S().mutex);
    S().delayMs = ms < 0 ? 0 : ms;
}

void RemoteConfigService::Reset() {
    std::lock_guard lock(S().mutex);
    S().server.clear();
    S().fetched.clear();
    S().active.clear();
    S().hasFetched = false;
    S().offline = false;
    S().failNext = false;
    S().delayMs = 50;
}

}  // namespace Orvanta::Services
