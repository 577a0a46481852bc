/*
 * Carries one rating request across several frames: Rate starts a chain of callbacks that leads to
 * Launched, which arms a countdown that Update runs down. _abrirUrl holds the decision on the
 * store page at its end: Rate sets it and a loss of focus in between clears it.
 */
#include "popups/RateNativo.h"

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/ReviewService.h"

namespace Orvanta {

// Constructor and destructor are defined here because unique_ptr needs the complete ReviewService,
// which the header only declares.
RateNativo::RateNativo() = default;
RateNativo::~RateNativo() = default;

void RateNativo::Awake() {
    Singleton::Awake();
    focusSub_ = engine::Subscription(engine::Application::OnFocus(), [this](bool focused) {
        if (!focused) _abrirUrl = false;
    });
}

void RateNativo::Start() { _reviewManager = std::make_unique<Services::ReviewService>(); }

// The focus handler captures a bare `this`, so its subscription must not outlive the component.
void RateNativo::OnDestroy() { focusSub_.Reset(); }

std::string RateNativo::StorePageUrl() const {
    if (androidRateUrl.empty()) return {};
    return androidRateUrl + engine::Application::identifier();
}

void RateNativo::OpenStorePage() {
    const std::string url = StorePageUrl();
    if (url.empty()) return;
    engine::Application::OpenURL(url);
}

void RateNativo::Rate() {
    if (_androidRateRequested) return;
    if (!_reviewManager) _reviewManager = std::make_unique<Services::ReviewService>();
    _androidRateRequested = true;
    _abrirUrl = true;
    // The answers come on later frames; a component destroyed meanwhile is left alone.
    engine::Ref<RateNativo> self(this);
    _reviewManager->RequestReviewFlow([self](std::optional<Services::ReviewInfo> info, const std::string&) {
        RateNativo* rate = self.Get();
        if (!rate) return;
        if (!info) {
            rate->OpenStorePage();
            return;
        }
        rate->_reviewManager->LaunchReviewFlow(*info, [self](const std::string& error) {
            if (RateNativo* r = self.Get()) r->Launched(error);
        });
    });
}

void RateNativo::Launched(const std::string& error) {
    if (!error.empty()) {
        OpenStorePage();
        return;
    }
    waitingToFinish_ = true;
    finishIn_ = STORE_PAGE_DELAY_SECONDS;
}

void RateNativo::Update() {
    if (!waitingToFinish_) return;
    // With frames of 0.1 s the 0.25 s go to 0.15, 0.05 and -0.05, so the third step ends the wait.
    finishIn_ -= engine::Time::deltaTime();
    if (finishIn_ > 0) return;
    waitingToFinish_ = false;
    if (_abrirUrl) OpenStorePage();
    _androidRateRequested = false;
}

}  // namespace Orvanta
