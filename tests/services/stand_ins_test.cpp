// The smaller stand-ins: reachability from the machine's tables, the journal, the messaging token,
// the worker threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/Json.h"
#include "engine/MainThread.h"
#include "services/Journal.h"
#include "services/MessagingService.h"
#include "services/Reachability.h"
#include "services/Workers.h"

using namespace Orvanta::Services;
namespace fs = std::filesystem;

namespace {

// Each name gets its own empty directory under one for the process; removing it first means a
// repeated call never sees earlier files.
fs::path Fresh(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("kelvast-standins-" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The column titles of the Linux routing table in /proc/net/route. The rows in the cases below
// follow this layout, with destination, flags and mask in hexadecimal.
constexpr const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

}  // namespace

TEST(Reachability, TheMachineIsOnlineWithADefaultRouteOrAnInterfaceUpThatIsNotTheLoopback) {
    struct Case {
        const char* name;
        std::string routes;                                     // after the header
        std::vector<std::pair<std::string, std::string>> links;  // interface, operstate
        NetworkReachability expected;
    };
    // A default route has destination and mask 00000000. Bit 1 of the flags means up and bit 2
    // means gateway, so 0003 is a usable route and 0002 is one that is down. A usable route is
    // enough even when the link file says down, as in the first case, and a link that is up is
    // enough without a route, as with wlan0. The loopback counts for neither.
    const Case cases[] = {
        {"default route", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", {{"eth0", "down"}},
         NetworkReachability::ReachableViaLocalAreaNetwork},
        {"default route that is down", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", {},
         NetworkReachability::NotReachable},
        {"only a local subnet", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", {{"lo", "unknown"}},
         NetworkReachability::NotReachable},
        {"no route, but wifi is up", "", {{"lo", "up"}, {"wlan0", "up"}}, NetworkReachability::ReachableViaLocalAreaNetwork},
        {"only the loopback is up", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", {{"lo", "up"}},
         NetworkReachability::NotReachable},
        {"garbage table", "nonsense\nmore nonsense zz\n", {}, NetworkReachability::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = Fresh("reach");
        std::ofstream(dir / "route") << kHeader << c.routes;
        fs::create_directories(dir / "net");
        for (const auto& [iface, state] : c.links) {
            // Mirrors the layout of /sys/class/net, with a directory for each interface and its
            // state in a file named operstate.
            fs::create_directories(dir / "net" / iface);
            std::ofstream(dir / "net" / iface / "operstate") << state << "\n";
        }
        EXPECT_EQ(Reachability::ReadMachine((dir / "route").string(), (dir / "net").string()), c.expected);
    }
    // Tables that cannot be read count as offline, not as an error.
    EXPECT_EQ(Reachability::ReadMachine("/nonexistent/route", "/nonexistent"), NetworkReachability::NotReachable);
    Reachability::Force(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability::Current(), NetworkReachability::NotReachable);
    // Lifts the forced answer, which is static and would otherwise reach later tests.
    Reachability::Force(std::nullopt);
}

TEST(Journal, LinesAreReadableJsonWithTheirBackEndAndTheFileIsRotatedAtItsBound) {
    fs::path dir = Fresh("journal");
    Journal j("analytics", "events.jsonl");
    j.SetDirectory(dir.string());
    // The backend field alone takes 21 characters a line, so 100 lines exceed 2000 bytes and force
    // a rotation.
    j.SetMaxBytes(2000);
    for (int i = 0; i < 100; ++i)
        j.Append({"event", "e" + std::to_string(i), {{"n", int64_t{i}}, {"s", std::string("x")}}, std::chrono::system_clock::now(), {}});
    // The files are read only after the flush, so that entries still waiting are written out
    // first.
    j.Flush();
    // An ASSERT because file_size throws for a file that does not exist.
    ASSERT_TRUE(fs::exists(dir / "events.jsonl.1")) << "rotated";
    EXPECT_LE(fs::file_size(dir / "events.jsonl"), 2000u);
    EXPECT_LE(fs::file_size(dir / "events.jsonl.1"), 2000u);
    std::ifstream in(dir / "events.jsonl");
    std::string line, last;
    // Parsing line by line also shows that rotation happens between entries and never cuts one in
    // two.
    while (std::getline(in, line)) {
        engine::Json parsed;
        ASSERT_TRUE(engine::ParseJson(line, parsed)) << line;
        EXPECT_EQ(parsed["backend"], "analytics");
        last = parsed["name"];
    }
    EXPECT_EQ(last, "e99") << "the newest lines are in the current file";
    j.SetFileName("");
    j.Append({"event", "off", {}, std::chrono::system_clock::now(), {}});
    // Shutting down before the file is read again means an entry still waiting could not be missed
    // by the search below.
    j.Shutdown();
    std::ifstream again(dir / "events.jsonl");
    std::string all((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("\"off\""), std::string::npos);
}

TEST(MessagingService, TheTokenIsMadeOncePerInstallAndKept) {
    fs::path a = Fresh("install-a"), b = Fresh("install-b");
    // Plays one launch: the reset drops the token held in memory, so what comes back is either
    // read from the directory or newly made. If no token arrives in about 2 s the result is empty,
    // which the length checks catch.
    auto request = [](const fs::path& dir) {
        MessagingService::Reset();
        MessagingService::SetDirectory(dir.string());
        std::string token;
        MessagingService::RequestTokenAsync([&](const std::string& t) { token = t; });
        for (int i = 0; i < 2000 && token.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            engine::MainThread::RunPending();
        }
        return token;
    };
    const std::string first = request(a);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(request(a), first) << "the next launch of the same install";
    EXPECT_NE(request(b), first) << "another install";
    // The token identifies the install, so other users of the machine must not be able to read its
    // file.
    EXPECT_EQ((fs::status(a / "messaging_token").permissions() & fs::perms::others_read), fs::perms::none);
    // Nine characters cannot be a token of 32, so the stored text is rejected and a new token is
    // made.
    std::ofstream(a / "messaging_token") << "tampered!";
    const std::string remade = request(a);
    EXPECT_EQ(remade.size(), 32u);
    EXPECT_NE(remade, "tampered!");
    MessagingService::Reset();
    MessagingService::SetDirectory("");
}

TEST(Workers, StoppingWakesSleepingJobsAndJoinsThemAtOnce) {
    Workers w;
    std::atomic<int> finished{0};
    for (int i = 0; i < 3; ++i)
        w.Start([&] {
            // SleepFor returns false when the stop cuts it short, so finished counts only the jobs
            // that were woken, not ones that slept the full 30 s.
            if (!w.SleepFor(std::chrono::seconds(30))) ++finished;
        });
    EXPECT_EQ(w.Running(), 3u);
    const auto t0 = std::chrono::steady_clock::now();
    // Some jobs may not have reached SleepFor yet; it must return false for them too, or the join
    // would last 30 s.
    w.StopAndJoin();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(finished.load(), 3);
    EXPECT_EQ(w.Running(), 0u);
    w.Start([&] { ++finished; });  // usable again
    // Joining here matters because finished is declared after w and so is destroyed before it,
    // while the job still refers to it. The count of 4 shows that a job started just before a stop
    // still runs.
    w.StopAndJoin();
    EXPECT_EQ(finished.load(), 4);
}
