/*
 * Two ad adapters that load their ids and answer SDK operations with a log line, and the panel for
 * claiming offline rewards. The adapters copy ids from the packaged set in Awake, and SetIds or
 * SetTestIds later picks which of them are current. The panel asks the ads manager for the
 * unclaimed count at start, after a claim click and after a claimed reward is reported.
 */
#include "ads/PlaygapAdsNetwork.h"

#include "ads/AdsManager.h"
#include "ads/MediationIds.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Orvanta {

namespace {
// Puts the network's name in place of {0} and logs through the ads manager; without a manager the
// message is dropped.
void Missing(const char* format, const char* network) {
    if (AdsManager* m = AdsManager::Instance()) m->Log(engine::Format(format, network), AdFormat::NONE);
}
}  // namespace

void PlaygapAdsNetwork::Awake() {
    const MediationIds& ids = MediationIds::Packaged();
    // A key set on the component wins over the packaged one, while the test key is replaced in
    // every case.
    if (m_appKey.empty()) m_appKey = ids.playgap.appKey;
    m_testAppKey = ids.playgap.testAppKey;
}

void PlaygapAdsNetwork::InitializeSDK() {
    Missing("Can't initialize {0} SDK, add ADS_PLAYGAP scipting symbol in ProjectSettings.", "PLAYGAP");
}
void PlaygapAdsNetwork::SystemShowInterstitial() {
    Missing("Can't call [{0}.SystemShowInterstitial], add ADS_PLAYGAP scipting symbol in ProjectSettings.", "PLAYGAP");
}
void PlaygapAdsNetwork::SystemShowRewarded() {
    Missing("Can't call [{0}.SystemShowRewarded], add ADS_PLAYGAP scipting symbol in ProjectSettings.", "PLAYGAP");
}
void PlaygapAdsNetwork::ClaimRewards() {
    Missing("Can't call [{0}.ClaimRewards], add ADS_PLAYGAP scipting symbol in ProjectSettings.", "PLAYGAP");
}
void PlaygapAdsNetwork::SendPaidEventToSingular() {
    // Only reachable with the service's SDK, which this game does not have.
    engine::Log::Error("[PlaygapAdsNetwork.SendPaidEventToSingular] not implemented");
}

void XMediatorAdsNetwork::Awake() {
    const MediationIds& ids = MediationIds::Packaged();
    // The app key alone decides: when it is empty, the whole set is replaced, including unit ids
    // that were filled in.
    if (adIds.appKey.empty()) adIds = {ids.xmediator.appKey, ids.xmediator.banner, ids.xmediator.interstitial, ids.xmediator.rewarded};
    test_adIds = {ids.xmediatorTest.appKey, ids.xmediatorTest.banner, ids.xmediatorTest.interstitial, ids.xmediatorTest.rewarded};
}

void XMediatorAdsNetwork::InitializeSDK() {
    Missing("Can't initialize {0} SDK, add ADS_XMEDIATOR scipting symbol in ProjectSettings.", "X3M");
}

// ---- offline rewards screen ---------------------------------------------------------------------------

void PlaygapRewardsClaimer::Start() {
    if (button) {
        engine::Ref<PlaygapRewardsClaimer> self(this);
        button->onClick.Subscribe([self] {
            if (!self.Get()) return;
            if (AdsManager* m = AdsManager::Instance()) m->ClaimOfflineRewards();
            // The component is looked up again because claiming runs other code, which may have
            // destroyed it since the first test.
            if (PlaygapRewardsClaimer* c = self.Get()) c->UpdateCount();
        });
    }
    UpdateCount();
}

void PlaygapRewardsClaimer::UpdateCount() {
    AdsManager* m = AdsManager::Instance();
    // Without a manager the count is -1: the text reads "-1", but the canvas is hidden because
    // only a count above 0 shows it.
    const int count = m ? m->GetOfflineUnclaimedRewardCount() : -1;
    if (unclaimedRewardsText) unclaimedRewardsText->SetText(std::to_string(count));
    if (canvas) canvas->SetActive(count > 0);
}

void PlaygapRewardsClaimer::OnConnectionChanged(bool hasConnection) {
    if (canvas) canvas->SetActive(hasConnection);
}

void PlaygapRewardsClaimer::OnOfflineRewardClaimed(const std::vector<std::string>& rewards) {
    // Listeners receive the rewards before the count is read again, so the panel's refresh comes
    // after whatever they do.
    OnRewardClaimed.Invoke(rewards);
    UpdateCount();
}

}  // namespace Orvanta
