#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "services/RemoteConfigService.h"

using namespace Orvanta::Services;

namespace {
std::string WriteTemp(const std::string& text) {
    auto path = std::filesystem::temp_directory_path() / ("kelvast-rc-" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << text;
    return path.string();
}

RemoteConfigService::FetchResult FetchAndWait() {
    std::optional<RemoteConfigService::FetchResult> got;
    RemoteConfigService::SetFetchDelayMs(1);
    RemoteConfigService::FetchAsync([&](RemoteConfigService::FetchResult r) { got = r; });
    for (int i = 0; i < 500 && !got; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::MainThread::RunPending();
    }
    return got.value();
}
}  // namespace

TEST(RemoteConfigServiceTest, FetchedValuesAreReadableOnlyOnceActivated) {
    RemoteConfigService::Reset();
    std::string path = WriteTemp(R"({"Economy": "{\"EconomyData\":{}}", "AdSettings": {"a": 1}})");
    ASSERT_TRUE(RemoteConfigService::LoadServerFile(path));
    EXPECT_FALSE(RemoteConfigService::GetValue("Economy").exists);
    EXPECT_EQ(FetchAndWait(), RemoteConfigService::FetchResult::Success);
    EXPECT_FALSE(RemoteConfigService::GetValue("Economy").exists);
    EXPECT_TRUE(RemoteConfigService::Activate());
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, R"({"EconomyData":{}})");
    EXPECT_EQ(RemoteConfigService::GetValue("AdSettings").stringValue, R"({"a":1})");
    EXPECT_FALSE(RemoteConfigService::GetValue("Missing").exists);
    std::filesystem::remove(path);
}

TEST(RemoteConfigServiceTest, OfflineAndFailedFetchesKeepTheActiveValues) {
    RemoteConfigService::Reset();
    RemoteConfigService::SetServerValues({{"k", "v1"}});
    RemoteConfigService::FetchAndActivateNow();
    RemoteConfigService::SetServerValues({{"k", "v2"}});
    RemoteConfigService::SetOffline(true);
    EXPECT_EQ(FetchAndWait(), RemoteConfigService::FetchResult::Offline);
    RemoteConfigService::SetOffline(false);
    RemoteConfigService::SetFailNextFetch(true);
    EXPECT_EQ(FetchAndWait(), RemoteConfigService::FetchResult::Failure);
    RemoteConfigService::Activate();
    EXPECT_EQ(RemoteConfigService::GetValue("k").stringValue, "v1");
}

TEST(RemoteConfigServiceTest, AMalformedServerFileMeansNoRemoteValues) {
    RemoteConfigService::Reset();
    engine::LogCapture log;
    for (const char* text : {"not json", "[1,2]", "{\"k\": "}) {
        std::string path = WriteTemp(text);
        EXPECT_FALSE(RemoteConfigService::LoadServerFile(path)) << text;
        RemoteConfigService::FetchAndActivateNow();
        EXPECT_FALSE(RemoteConfigService::HasActiveValues());
        std::filesystem::remove(path);
    }
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
    EXPECT_TRUE(RemoteConfigService::LoadServerFile("/nonexistent/remote_config.json"));
}

namespace {

// The file of remote values is outside input: a FIFO, a device, a huge or deeply nested file is refused
// with an error (no hang, no crash) and leaves no remote values.
TEST(RemoteConfigServiceTest, HostileFilesAreRefusedWithAnError) {
    using Orvanta::Services::RemoteConfigService;
    const std::string dir = std::filesystem::temp_directory_path() / ("kelvast-rc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pipe = dir + "/pipe.json", deep = dir + "/deep.json", huge = dir + "/huge.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    std::ofstream(deep) << "{\"Economy\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
    std::ofstream(huge) << "{\"Economy\":\"" << std::string(50u << 20, 'x') << "\"}";
    for (const std::string& path : {pipe, std::string("/dev/zero"), deep, huge}) {
        SCOPED_TRACE(path);
        RemoteConfigService::SetServerValues({{"Economy", "old"}});
        engine::LogCapture log;
        EXPECT_FALSE(RemoteConfigService::LoadServerFile(path));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[RemoteConfigService]"));
        RemoteConfigService::FetchAndActivateNow();
        EXPECT_FALSE(RemoteConfigService::GetValue("Economy").exists);
    }
    std::filesystem::remove_all(dir);
    RemoteConfigService::Reset();
}

}  // namespace
