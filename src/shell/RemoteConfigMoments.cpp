/*
 * Remembers which layer was active before each layer change, so that an arrival on the menu can be
 * judged by where it came from, and passes match ends and such returns to the popups manager if
 * there is one.
 */
#include "shell/RemoteConfigMoments.h"

#include "data/Screens.h"
#include "match/MatchController.h"
#include "popups/RemoteConfigPopupsManager.h"

namespace Kelvast {

using Orvanta::RemoteConfigPopupsManager;

bool RemoteConfigMoments::IsReturnToMenu(Kelvast_Layer from, Kelvast_Layer to) {
    if (to != Kelvast_Layer::MainMenu) return false;
    switch (from) {
        case Kelvast_Layer::Game:
        case Kelvast_Layer::Win:
        case Kelvast_Layer::Lose:
        case Kelvast_Layer::PreMatch:
        case Kelvast_Layer::FindingMatch: return true;
        default: return false;
    }
}

void RemoteConfigMoments::OnEnable() {
    // Taken afresh on every enable, since layer changes made while disabled are not heard here.
    last_ = Screens::ActiveLayer();
    subs_.Add(MatchController::OnMatchOver, [] {
        if (RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance()) m->GameFinished(1);
    });
    subs_.Add(Screens::OnLayerChanged(), [this](Kelvast_Layer layer) {
        const Kelvast_Layer from = last_;
        // Stored before the filter returns; otherwise a skipped change would leave an outdated
        // origin for the next one.
        last_ = layer;
        if (!IsReturnToMenu(from, layer)) return;
        if (RemoteConfigPopupsManager* m = RemoteConfigPopupsManager::Instance()) m->BackToMenu();
    });
}

void RemoteConfigMoments::OnDisable() { subs_.Clear(); }

}  // namespace Kelvast
