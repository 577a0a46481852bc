/*
 * Sets up the outside services for a run and supplies the recipes for the persistent manager
 * objects. Start fixes the fault mode, reachability and data directory before it touches the
 * remote configuration, so the first fetch already runs under them. Install connects the
 * framework's event sink to EventManager and creates an instancer holding the list from Prefabs.
 * The recipes run later, when the instancer calls them, and the last one looks up managers that
 * earlier ones create.
 */
#include "analytics/AppServices.h"

#include <filesystem>

#include "analytics/ButtonTapEvent.h"
#include "analytics/EventManager.h"
#include "analytics/FirebaseManager.h"
#include "analytics/SingularManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "framework/NetworkInitializationChecker.h"
#include "framework/NetworkManager.h"
#include "framework/SystemControlOVT.h"
#include "services/Reachability.h"
#include "services/RemoteConfigService.h"
#include "services/ServiceFaults.h"
#include "services/Services.h"

namespace Orvanta {

namespace {

using Services::RemoteConfigService;

// Builds the common base of each manager object: a named object with the UniqueNamedObject
// component. An object without a parent is also kept across scene loads; one with a parent shares
// that parent's fate.
engine::GameObject* Root(const char* name, engine::GameObject* parent) {
    engine::GameObject* g = engine::World::Get().Create(name, parent);
    g->AddComponent<UniqueNamedObject>();
    if (!parent) g->DontDestroyOnLoad();
    return g;
}

}  // namespace

void AppServices::Start(const AppServicesOptions& o) {
    // Text that Parse does not recognise falls back to Ok, so a mistyped mode runs the services
    // normally, without a log line.
    auto mode = Services::ServiceFaults::Parse(o.services).value_or(Services::ServicesMode::Ok);
    Services::ServiceFaults::SetMode(mode);
    // Forced before any configuration work, so the fetch at the end of this method already sees
    // the network as unreachable.
    if (o.offline) Services::Reachability::Force(Services::NetworkReachability::NotReachable);
    if (mode != Services::ServicesMode::Ok) engine::Log::Info(std::string("[AppServices] services: ") + Services::ServiceFaults::Name(mode));
    if (o.offline) engine::Log::Info("[AppServices] offline: the network is not reachable for this run");

    // The kept values of the last good fetch become active first.
    if (!o.dataDir.empty()) Services::SetDataDirectory(o.dataDir);

    std::string source = o.remoteConfig;
    // A named source wins. Otherwise a data directory of "data" gives "data/remote_config.json",
    // and with neither there is no source and Start ends here.
    if (source.empty() && !o.dataDir.empty()) source = (std::filesystem::path(o.dataDir) / "remote_config.json").string();
    if (source.empty()) return;
    if (RemoteConfigService::IsHttpAddress(source)) {
        engine::Log::Info("[AppServices] remote configuration address: " + source);
        // For an address this only stores where to fetch from; no fetch is started here, so
        // startup does not wait for the network.
        RemoteConfigService::SetServerAddress(source);
        return;
    }
    // A file stands for what the server holds; on a desktop it is also taken as already activated
    // (unless offline is forced), so that the first scene reads it.
    std::error_code ec;
    // The error_code form reports a bad path as "not a file" instead of throwing.
    if (std::filesystem::is_regular_file(source, ec))
        engine::Log::Info("[AppServices] remote configuration file: " + source);
    else if (o.remoteConfigGiven)
        engine::Log::Warning("[AppServices] remote configuration file not found: " + source);
    // Called even when the file was not found; the test above only chooses the log line. Loading
    // has to come before the fetch, which reads what the file put in place.
    RemoteConfigService::LoadServerFile(source);
    RemoteConfigService::FetchAndActivateNow();
}

void AppServices::Stop() { Services::ShutdownAll(); }

// Returns a fresh list on each call. The order of the entries is part of the contract: the checker
// comes last because its recipe searches for the Firebase and Singular managers.
std::vector<UniqueNamedObjectPrefab> AppServices::Prefabs() {
    std::vector<UniqueNamedObjectPrefab> out;
    out.push_back({"NetworkManager", [](engine::GameObject* parent) {
                       engine::GameObject* g = Root("NetworkManager", parent);
                       auto* monitor = g->AddComponent<NetworkManager>();
                       monitor->checkSecondsFrequency = 5.f;
                       // Held as a Ref because the monitor's event keeps the handler, and the
                       // sender may be destroyed while the monitor lives on.
                       engine::Ref<NetworkDisconnectionEventSender> sender(g->AddComponent<NetworkDisconnectionEventSender>());
                       monitor->OnNetworkDisconnected.Subscribe([sender] {
                           if (auto* s = sender.Get()) s->OnConnectionLost();
                       });
                       return g;
                   }});
    out.push_back({"EventManager", [](engine::GameObject* parent) {
                       engine::GameObject* g = Root("EventManager", parent);
                       g->AddComponent<EventManager>();
                       return g;
                   }});
    out.push_back({"FirebaseManager", [](engine::GameObject* parent) {
                       engine::GameObject* g = Root("FirebaseManager", parent);
                       auto* f = g->AddComponent<FirebaseManager>();
                       f->_retryInitializationOnFail = true;
                       f->_initializationRetryDelay = 5.f;
                       return g;
                   }});
    out.push_back({"SingularManager", [](engine::GameObject* parent) {
                       engine::GameObject* g = Root("SingularManager", parent);
                       auto* s = g->AddComponent<SingularManager>();
                       s->_retryInitializationOnFail = true;
                       s->_initializationRetryDelay = 10.f;
                       return g;
                   }});
    out.push_back({"NetworkInitializationChecker", [](engine::GameObject* parent) {
                       engine::GameObject* g = Root("NetworkInitializationChecker", parent);
                       auto* c = g->AddComponent<NetworkInitializationChecker>();
                       // Looked up when the recipe runs, not when the list is built. A manager
                       // that does not exist at that moment is left out of the watch list and is
                       // not added later.
                       if (FirebaseManager* f = FirebaseManager::Instance()) c->networkSystems.emplace_back(f);
                       if (auto* s = engine::World::Get().FindObjectOfType<SingularManager>(true)) c->networkSystems.emplace_back(s);
                       return g;
                   }});
    return out;
}

void AppServices::Install(engine::World& world) {
    // This is an assignment, not a subscription, so calling Install for every scene leaves one
    // sink and an event is not sent twice. The instance test drops events while there is no
    // EventManager; Send alone would route them with both switches on.
    SystemControlOVT::EventSink() = [](const std::string& name, const std::string& param, const std::string& value) {
        if (EventManager::Instance()) EventManager::Send(name, {EventManager::Parameter(param, value)});
    };
    engine::World::BuildScope scope(world);
    engine::GameObject* g = world.Create("UniqueNamedObjectInstancer");
    // Each Install creates a new instancer with its own copy of the list; it is not kept across
    // scene loads here, unlike the parentless objects made by Root.
    g->AddComponent<UniqueNamedObjectInstancer>()->uniqueNamedObjectPrefabs = Prefabs();
}

}  // namespace Orvanta
