/*
 * Hands the messaging token to the attribution back end, starts that back end and checks on it
 * after a delay. Initialize either finds the token already there or subscribes for it, and both
 * ways end in HandleToken. The start does not wait for the token.
 */
#include "analytics/SingularManager.h"

#include "analytics/FirebaseManager.h"
#include "services/AttributionBackend.h"

namespace Orvanta {

std::string& SingularManager::AppVersion() {
    static std::string version = "0.1.0";
    return version;
}

void SingularManager::Initialize() {
    if (FirebaseManager* f = FirebaseManager::Instance()) {
        if (f->deviceToken().empty()) {
            // Keeps a repeated Initialize from subscribing twice.
            if (tokenSub_ == 0) {
                firebase_ = f;
                engine::Ref<SingularManager> self(this);
                tokenSub_ = f->OnTokenReceived.Subscribe([self](const std::string& token) {
                    if (SingularManager* s = self.Get()) s->HandleToken(token);
                });
            }
        } else {
            HandleToken(f->deviceToken());
        }
    }
    Services::AttributionBackend::SetGlobalProperty("version", AppVersion());
    Services::AttributionBackend::Initialize();
    // A check left from an earlier start would report too soon for this one.
    StopRoutine(checkRoutine_);
    checkRoutine_ = StartRoutine(CheckInitialized());
}

engine::Routine SingularManager::CheckInitialized() {
    co_await engine::RealSeconds(checkIfInitSeconds);
    checkRoutine_ = {};
    if (Services::AttributionBackend::IsInitialized()) InitializationPass();
    else InitializationFail();
}

// Unsubscribes first, so only the first token to arrive through the subscription is registered.
void SingularManager::HandleToken(const std::string& token) {
    DropTokenSubscription();
    Services::AttributionBackend::RegisterUninstallToken(token);
}

void SingularManager::DropTokenSubscription() {
    if (tokenSub_ == 0) return;
    if (FirebaseManager* f = firebase_.Get()) f->OnTokenReceived.Unsubscribe(tokenSub_);
    tokenSub_ = 0;
}

void SingularManager::OnDestroy() {
    DropTokenSubscription();
    NetworkSystem::OnDestroy();
}

}  // namespace Orvanta
