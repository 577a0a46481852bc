#pragma once
// Start-up of the attribution service, a network system without an instance registry: registers the
// messaging token for uninstall tracking (now, or when it arrives), sets the "version" property, starts
// the back end and, checkIfInitSeconds real seconds later, reports PASS or FAIL by whether the back
// end says it is initialised. Events reach the attribution service whatever this reports.
#include <string>

#include "framework/NetworkSystem.h"

namespace Orvanta {

class FirebaseManager;

class SingularManager : public NetworkSystem {
public:
    float checkIfInitSeconds = 5.f;

    std::string ClassName() const override { return "SingularManager"; }
    // The app's version string, sent as the global property "version".
    static std::string& AppVersion();

protected:
    void Initialize() override;
    void OnDestroy() override;

private:
    void HandleToken(const std::string& token);
    void DropTokenSubscription();
    engine::Routine CheckInitialized();

    engine::Ref<FirebaseManager> firebase_;
    engine::SubscriptionId tokenSub_ = 0;
    engine::RoutineHandle checkRoutine_;
};

}  // namespace Orvanta
