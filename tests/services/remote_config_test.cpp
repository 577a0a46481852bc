/*
 * Checks a client that takes named values from a server file, from values set in memory or from an
 * HTTP address, and makes them readable only after a separate activation. Its state is static and
 * outlives a test, so the fixture resets it before and after, and the test outside the fixture
 * resets it itself. Await starts a fetch and pumps the main-thread queue until the outcome
 * arrives. The HTTP cases talk to a local server on its own thread. The tests then compare the
 * outcome, the active values and the cache file that carries good values over a reset.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "LocalHttpServer.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "services/CurlLibrary.h"
#include "services/RemoteConfigService.h"
#include "services/Services.h"

using namespace Orvanta::Services;

namespace {

// The process id keeps test programs that run at the same time out of each other's files. A call
// after the directory was removed makes it again.
std::filesystem::path TempDir() {
    auto dir = std::filesystem::temp_directory_path() / ("kelvast-rc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// One file name serves all calls, so a later call replaces the earlier text. The stream is a
// temporary that closes at the end of its statement, so the text is written out before the path is
// returned.
std::string WriteTemp(const std::string& text) {
    auto path = TempDir() / "server.json";
    std::ofstream(path) << text;
    return path.string();
}

// Runs the main-thread queue until the fetch answers (or about 20 s pass).
std::optional<FetchOutcome> Await(bool activate = false) {
    std::optional<FetchOutcome> got;
    auto done = [&](const FetchOutcome& o) { got = o; };
    if (activate) RemoteConfigService::FetchAndActivateAsync(done);
    else RemoteConfigService::FetchAsync(done);
    for (int i = 0; i < 10000 && !got; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        engine::MainThread::RunPending();
    }
    // Empty means that no answer came at all. A failed or timed-out fetch still gives an outcome,
    // with Failure as its status.
    return got;
}

class RemoteConfigServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        // Keeps fetches from the in-memory server short; the tests that need a slow one raise the
        // delay themselves.
        RemoteConfigService::SetFetchDelayMs(1);
    }
    void TearDown() override {
        ResetAll();
        std::filesystem::remove_all(TempDir());
    }
};

}  // namespace

TEST_F(RemoteConfigServiceTest, FetchedValuesAreReadableOnlyOnceActivated) {
    // Economy is a string that itself holds JSON, AdSettings a real object. Both are read back as
    // strings below: the first unescaped, the second written out compactly, so {"a": 1} becomes
    // {"a":1}.
    std::string path = WriteTemp(R"({"Economy": "{\"EconomyData\":{}}", "AdSettings": {"a": 1}})");
    ASSERT_TRUE(RemoteConfigService::LoadServerFile(path));
    EXPECT_FALSE(RemoteConfigService::GetValue("Economy").exists);
    auto o = Await();
    ASSERT_TRUE(o);
    EXPECT_EQ(o->status, LastFetchStatus::Success);
    // The fetch succeeded, but its values wait apart from the active ones until Activate is
    // called.
    EXPECT_FALSE(RemoteConfigService::GetValue("Economy").exists);
    int activations = 0;
    auto id = RemoteConfigService::OnActivated().Subscribe([&] { ++activations; });
    EXPECT_TRUE(RemoteConfigService::Activate());
    EXPECT_FALSE(RemoteConfigService::Activate()) << "nothing new";
    // The subscriber refers to a local counter, so it must be gone before the test returns.
    RemoteConfigService::OnActivated().Unsubscribe(id);
    // Two calls to Activate give one notification: the call that found nothing new did not notify.
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, R"({"EconomyData":{}})");
    EXPECT_EQ(RemoteConfigService::GetValue("AdSettings").stringValue, R"({"a":1})");
    EXPECT_FALSE(RemoteConfigService::GetValue("Missing").exists);
}

TEST_F(RemoteConfigServiceTest, OfflineFailedAndLateFetchesKeepTheActiveValuesAndSayWhy) {
    RemoteConfigService::SetServerValues({{"k", "v1"}});
    RemoteConfigService::FetchAndActivateNow();
    // The server now holds v2 while v1 is active, so a failing fetch that let its values through
    // would show up as v2 below.
    RemoteConfigService::SetServerValues({{"k", "v2"}});
    struct Case {
        const char* name;
        std::function<void()> fault;
        FetchFailureReason reason;
        bool timedOut;
    };
    const Case cases[] = {
        {"offline", [] { RemoteConfigService::SetOffline(true); }, FetchFailureReason::Error, false},
        {"refused", [] { RemoteConfigService::SetFailNextFetch(true); }, FetchFailureReason::Throttled, false},
        {"later than the time-out",
         [] {
             // The answer would take 200 ms and the limit is 30 ms, so the time-out comes first.
             RemoteConfigService::SetFetchDelayMs(200);
             RemoteConfigService::SetFetchTimeoutMs(30);
         },
         FetchFailureReason::Error, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fault();
        auto o = Await(true);
        ASSERT_TRUE(o) << "a time-out is an answer too";
        EXPECT_EQ(o->status, LastFetchStatus::Failure);
        EXPECT_EQ(o->reason, c.reason);
        EXPECT_EQ(o->timedOut, c.timedOut);
        EXPECT_EQ(RemoteConfigService::lastFetchStatus(), LastFetchStatus::Failure);
        EXPECT_EQ(RemoteConfigService::GetValue("k").stringValue, "v1");
        // Undone after each case so that the next one fails for its own reason only. The refusal
        // has no line here: it concerns just the next fetch, and the case after it expects a
        // time-out, not Throttled.
        RemoteConfigService::SetOffline(false);
        RemoteConfigService::SetFetchDelayMs(1);
        RemoteConfigService::SetFetchTimeoutMs(RemoteConfigService::kDefaultFetchTimeoutMs);
    }
}

TEST_F(RemoteConfigServiceTest, AMalformedServerFileMeansNoRemoteValues) {
    engine::LogCapture log;
    // Three ways to be malformed: no JSON at all, valid JSON that is not an object, and an object
    // cut short.
    for (const char* text : {"not json", "[1,2]", "{\"k\": "}) {
        std::string path = WriteTemp(text);
        EXPECT_FALSE(RemoteConfigService::LoadServerFile(path)) << text;
        RemoteConfigService::FetchAndActivateNow();
        EXPECT_FALSE(RemoteConfigService::HasActiveValues());
    }
    // One error for each of the three texts. The count is taken before the missing file below,
    // which is accepted and simply brings no values.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 3);
    EXPECT_TRUE(RemoteConfigService::LoadServerFile("/nonexistent/remote_config.json"));
}

// A fetch started before a reset never lands after it: no answer, no values, nothing kept.
TEST_F(RemoteConfigServiceTest, AResetCancelsTheFetchInFlight) {
    for (bool overHttp : {false, true}) {
        SCOPED_TRACE(overHttp ? "address" : "memory server");
        LocalHttpServer server;
        // The last argument makes the server read the request and stay silent, so the HTTP fetch
        // is still open when the reset comes.
        server.Set({200, R"({"k": "stale"})", true});
        RemoteConfigService::SetCacheDirectory(TempDir().string());
        if (overHttp) RemoteConfigService::SetServerAddress(server.Url());
        else {
            RemoteConfigService::SetServerValues({{"k", "stale"}});
            // Longer than the 50 ms slept before the reset, so this fetch is still under way too.
            RemoteConfigService::SetFetchDelayMs(300);
        }
        bool answered = false;
        RemoteConfigService::FetchAndActivateAsync([&](const FetchOutcome&) { answered = true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto before = std::chrono::steady_clock::now();
        RemoteConfigService::Reset();
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "the fetch is cancelled, not waited for";
        EXPECT_EQ(RemoteConfigService::FetchesInFlight(), 0u);
        // The in-memory answer was due 300 ms after the start. 50 ms before the reset and 400 ms
        // after it make 450 ms, so a fetch that survived would have queued its answer by now, and
        // RunPending would deliver it.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        engine::MainThread::RunPending();
        EXPECT_FALSE(answered);
        EXPECT_FALSE(RemoteConfigService::Activate());
        EXPECT_FALSE(RemoteConfigService::GetValue("k").exists);
        // The cache directory was set before the fetch, so a late result could also have been left
        // on disk for the next launch.
        EXPECT_FALSE(std::filesystem::exists(TempDir() / RemoteConfigService::CACHE_FILE));
    }
}

TEST_F(RemoteConfigServiceTest, AnAddressIsFetchedAndItsAnswersMapToTheBackEndsStatuses) {
    LocalHttpServer server;
    RemoteConfigService::SetServerAddress(server.Url());
    // Bounds the case that never answers; the other replies come from the same machine well within
    // it.
    RemoteConfigService::SetFetchTimeoutMs(400);
    struct Case {
        const char* name;
        LocalHttpServer::Reply reply;
        LastFetchStatus status;
        FetchFailureReason reason;
        const char* detail;
    };
    // The good values must come first: each later case is a failure and has to leave n at 3. The
    // redirect and protocol texts lack their first letter so that they match with a capital or a
    // small one. The server gives the same reply for every path, so the redirect to /again leads
    // back to itself until the client gives up.
    const Case cases[] = {
        {"good values", {200, R"({"Economy": "{}", "n": 3})"}, LastFetchStatus::Success, FetchFailureReason::Error, ""},
        {"server error", {500, "oops"}, LastFetchStatus::Failure, FetchFailureReason::Error, "HTTP 500"},
        {"throttled", {429, ""}, LastFetchStatus::Failure, FetchFailureReason::Throttled, "HTTP 429"},
        {"not an object", {200, "[1, 2]"}, LastFetchStatus::Failure, FetchFailureReason::Invalid, "not a JSON object"},
        {"bad JSON", {200, "{\"k\": "}, LastFetchStatus::Failure, FetchFailureReason::Invalid, "not a JSON object"},
        {"too large", {200, std::string(RemoteConfigService::kMaxBodyBytes + 10, ' ')}, LastFetchStatus::Failure,
         FetchFailureReason::Invalid, "larger than"},
        {"never answers", {200, "", true}, LastFetchStatus::Failure, FetchFailureReason::Error, "timed out"},
        {"redirected to a file", {302, "", false, "file:///etc/hostname"}, LastFetchStatus::Failure,
         FetchFailureReason::Error, "rotocol"},
        {"redirected in a loop", {302, "", false, server.Url("/again")}, LastFetchStatus::Failure,
         FetchFailureReason::Error, "edirect"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Set(c.reply);
        auto o = Await(true);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->status, c.status);
        // A success carries no meaningful reason, so the one in its row is not compared.
        if (c.status == LastFetchStatus::Failure) {
            EXPECT_EQ(o->reason, c.reason);
        }
        EXPECT_NE(o->detail.find(c.detail), std::string::npos) << o->detail;
        EXPECT_EQ(RemoteConfigService::GetValue("n").stringValue, "3") << "a failure keeps the last good values";
    }
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, "{}");
}

TEST_F(RemoteConfigServiceTest, ValuesFromAFileNeverOpenTheHttpLibrary) {
    // Whether the library is open is a fact of the whole process. Once another test has fetched
    // from an address, the last check here could no longer tell who opened it.
    if (CurlLibrary::Loaded()) GTEST_SKIP() << "an earlier test of this process opened it";
    RemoteConfigService::LoadServerFile(WriteTemp(R"({"n": 2})"));
    auto o = Await(true);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->ok());
    EXPECT_EQ(RemoteConfigService::GetValue("n").stringValue, "2");
    EXPECT_FALSE(CurlLibrary::Loaded());
}

TEST_F(RemoteConfigServiceTest, WithoutTheHttpLibraryAnAddressFailsAsOfflineAndSaysSo) {
    LocalHttpServer server;
    server.Set({200, R"({"n": 1})"});
    RemoteConfigService::SetServerAddress(server.Url());
    CurlLibrary::SetFileNames({"libkelvast-no-such-curl.so.4"});
    auto missing = Await(true);
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave the unusable name to later tests.
    CurlLibrary::SetFileNames(CurlLibrary::DefaultFileNames());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, LastFetchStatus::Failure);
    EXPECT_EQ(missing->reason, FetchFailureReason::Error);
    EXPECT_NE(missing->detail.find("no connection"), std::string::npos) << missing->detail;
    EXPECT_NE(missing->detail.find("libcurl"), std::string::npos) << missing->detail;
    // The fetch failed before any connection was made, so the server never saw a request.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_FALSE(RemoteConfigService::GetValue("n").exists);

    // Once the library can be opened, the same address is fetched.
    auto found = Await(true);
    // The failed attempt to open the library is not remembered: the next fetch tries again, with
    // the address still set.
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->ok()) << found->detail;
    EXPECT_TRUE(CurlLibrary::Loaded());
    EXPECT_EQ(RemoteConfigService::GetValue("n").stringValue, "1");
}

TEST_F(RemoteConfigServiceTest, TheLastGoodValuesAreActiveAtTheNextLaunchBeforeAnyFetch) {
    LocalHttpServer server;
    server.Set({200, R"({"Economy": "kept"})"});
    RemoteConfigService::SetCacheDirectory(TempDir().string());
    RemoteConfigService::SetServerAddress(server.Url());
    ASSERT_TRUE(Await(true)->ok());
    // The failed fetch must not overwrite the cache file that the good one wrote.
    server.Set({500, ""});
    EXPECT_FALSE(Await(true)->ok());

    RemoteConfigService::Reset();  // the next launch
    EXPECT_FALSE(RemoteConfigService::HasActiveValues());
    // Set before the cache directory, so the value read below can only have come from the file.
    // Naming the directory is what loads the cache; no fetch or activation is needed.
    RemoteConfigService::SetOffline(true);
    RemoteConfigService::SetCacheDirectory(TempDir().string());
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, "kept");

    RemoteConfigService::Reset();  // a launch online with no server given at all
    RemoteConfigService::SetCacheDirectory(TempDir().string());
    RemoteConfigService::LoadServerFile((TempDir() / "missing.json").string());
    RemoteConfigService::FetchAndActivateNow();
    EXPECT_TRUE(Await(true)->ok());
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, "kept") << "nothing to fetch from is not an empty server";
    // A further reset and reload shows that the empty fetch left the cache file alone, not just
    // the values in memory.
    RemoteConfigService::Reset();
    RemoteConfigService::SetCacheDirectory(TempDir().string());
    EXPECT_EQ(RemoteConfigService::GetValue("Economy").stringValue, "kept");

    // A cache that cannot be parsed counts as no cache: a warning is logged and nothing becomes
    // active.
    std::ofstream(TempDir() / RemoteConfigService::CACHE_FILE) << "{broken";
    RemoteConfigService::Reset();
    engine::LogCapture log;
    RemoteConfigService::SetCacheDirectory(TempDir().string());
    EXPECT_FALSE(RemoteConfigService::HasActiveValues());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "unreadable"));
}

namespace {

// The file of remote values is outside input: a FIFO, a device, a huge or deeply nested file is refused
// with an error (no hang, no crash) and leaves no remote values.
TEST(RemoteConfigFiles, HostileFilesAreRefusedWithAnError) {
    using Orvanta::Services::RemoteConfigService;
    const std::string dir = std::filesystem::temp_directory_path() / ("kelvast-rc-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pipe = dir + "/pipe.json", deep = dir + "/deep.json", huge = dir + "/huge.json";
    // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here, so
    // a plain open would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // 100000 nested arrays are well-formed JSON, but a parser that recurses without a depth limit
    // would run out of stack.
    std::ofstream(deep) << "{\"Economy\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
    // 50u << 20 is 52428800 characters, a valid but oversized document. The device in the list
    // below has no end at all.
    std::ofstream(huge) << "{\"Economy\":\"" << std::string(50u << 20, 'x') << "\"}";
    for (const std::string& path : {pipe, std::string("/dev/zero"), deep, huge}) {
        SCOPED_TRACE(path);
        // Gives the server a value beforehand, so that a refused file must also clear what was
        // there; otherwise the fetch below would bring back "old".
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
