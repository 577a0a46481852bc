// The app's services from launch to the economy table: a remote-configuration address fetched in the
// background, its values kept, and active from the start of the next launch even offline.
#include <gtest/gtest.h>

#include <filesystem>

#include "AnalyticsRig.h"
#include "data/EconomyData.h"
#include "engine/DataFiles.h"
#include "services/LocalHttpServer.h"
#include "services/Reachability.h"
#include "services/RemoteConfigService.h"

using Kelvast::EconomyTable;
using Orvanta::AppServices;
using Orvanta::AppServicesOptions;
using Orvanta::FirebaseManager;
using namespace Orvanta::Services;

namespace {

// A data directory named after the process id, so test processes running side by side do not share
// files. Tests declare it first, which makes it the last to be destroyed, after any App that may
// still use the directory.
struct Folder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kelvast-app-" + std::to_string(::getpid()));
    Folder() {
        // Clears what an earlier process with the same id may have left, which could otherwise
        // pass for kept values.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::DataFiles::SetDirectory(dir.string());
    }
    ~Folder() {
        ResetAll();
        Reachability::Force(std::nullopt);
        EconomyTable::Reset();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

TEST(AppServices, AddressValuesAreFetchedKeptAndReachTheEconomyTableOfTheNextLaunchOffline) {
    Folder folder;
    LocalHttpServer server;
    // The value of "Economy" is itself JSON held in a string, hence the escaped quotes. Its shipX1
    // entry of 77 is what GetSinkShipReward(1) has to return at the end.
    server.Set({200, R"({"Economy": "{\"EconomyData\": {\"sinkShipReward\": {\"shipX1\": 77}}}"})"});
    AppServicesOptions options;
    options.dataDir = folder.dir.string();
    options.remoteConfig = server.Url();
    {
        rig::App app(true);
        AppServices::Start(options);
        app.Install();
        ASSERT_TRUE(app.StepUntil([] { return FirebaseManager::Instance()->IsInitialized(); }));
        EXPECT_EQ(FirebaseManager::Instance()->GetValue("Economy").exists, true);
        EXPECT_GE(server.requests(), 1);
        AppServices::Stop();
    }
    EXPECT_TRUE(std::filesystem::exists(folder.dir / RemoteConfigService::CACHE_FILE));

    // The next launch, unplugged: nothing is fetched, the kept values are active before the first scene.
    EconomyTable::Reset();
    // With the table and the service state reset and no further request made, 77 can only come
    // from what the first launch kept in the folder.
    ResetAll();
    options.offline = true;
    rig::App app(false);
    AppServices::Start(options);
    // Compared with itself later instead of with a fixed number, because the first launch may have
    // made more than one request.
    const int before = server.requests();
    app.Install();
    app.Step(60);
    EXPECT_EQ(EconomyTable::GetSinkShipReward(1), 77);
    EXPECT_EQ(server.requests(), before);
    // The kept values are in use although the manager never began its own initialisation.
    EXPECT_EQ(FirebaseManager::Instance()->initializationStatus(), Orvanta::InitializationStatus::NONE);
}

TEST(AppServices, TheFaultSwitchAndOfflineFlagReachTheStandIns) {
    Folder folder;
    struct Case {
        const char* services;
        bool offline;
        ServicesMode mode;
        bool reachable;
    };
    // The mode and the offline flag are independent: "slow" with the flag set keeps its Slow mode
    // and still forces reachability. An unknown word such as "nonsense" falls back to Ok.
    const Case cases[] = {
        {"ok", false, ServicesMode::Ok, true},     {"offline", false, ServicesMode::Offline, false},
        {"fail", false, ServicesMode::Fail, true}, {"slow", true, ServicesMode::Slow, false},
        {"nonsense", false, ServicesMode::Ok, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.services);
        AppServicesOptions o;
        o.services = c.services;
        o.offline = c.offline;
        AppServices::Start(o);
        EXPECT_EQ(ServiceFaults::Mode(), c.mode);
        // A forced value is expected just for the unreachable cases; otherwise nothing is forced.
        EXPECT_EQ(Reachability::Forced().has_value(), !c.reachable);
        AppServices::Stop();
        // Cleared by hand so that a forced state cannot carry over into the next case.
        Reachability::Force(std::nullopt);
    }
}
