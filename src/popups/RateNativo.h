#pragma once
// The rating request: runs the in-app review flow and falls back on the app's store page when no review
// dialog was shown.
//
//   Rate(): unless a flow is running, request the review information; an error opens the store page;
//   launch the flow; an error opens the store page; 0.25 s (game time) after it completed, open the store
//   page unless the window lost the focus meanwhile (the review dialog took it).
// After an error the flow counts as running for the rest of the run, so later requests do nothing.
//
// The store page is androidRateUrl followed by the app's identifier, opened through the engine (web
// addresses only).
#include <memory>
#include <string>

#include "engine/Event.h"
#include "framework/Singleton.h"

namespace Orvanta {

namespace Services {
class ReviewService;
}

class RateNativo : public Singleton<RateNativo> {
public:
    static constexpr float STORE_PAGE_DELAY_SECONDS = 0.25f;

    std::string iOS_id_number;
    std::string androidRateUrl = "https://play.google.com/store/apps/details?id=";

    void Rate();
    void SetIOSIDNumber(const std::string& id) { iOS_id_number = id; }
    bool androidRateRequested() const { return _androidRateRequested; }
    bool abrirUrl() const { return _abrirUrl; }
    std::string StorePageUrl() const;

    RateNativo();
    ~RateNativo() override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OpenStorePage();
    void Launched(const std::string& error);

    std::unique_ptr<Services::ReviewService> _reviewManager;
    bool _androidRateRequested = false;
    bool _abrirUrl = false;
    bool waitingToFinish_ = false;
    float finishIn_ = 0;
    engine::Subscription focusSub_;
};

}  // namespace Orvanta
