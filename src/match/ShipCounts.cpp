/*
 * Keeps one entry per ship of a fleet and greys an entry's icon when a matching ship sinks.
 * SpawnShipsCounts builds the list, and the sinking events and the fades then work on it in that
 * order.
 */
#include "match/ShipCounts.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "match/LocalPlayer.h"
#include "match/MatchController.h"
#include "engine/tween/Tween.h"

namespace Kelvast {

void ShipCounts::OnEnable() {
    subscriptions_.Add(MatchController::OnShipSinked, [this](Player* p, const ShipData& d) { OnShipSinked(p, d); });
}

void ShipCounts::OnDisable() { subscriptions_.Clear(); }

void ShipCounts::SpawnShipsCounts(const std::vector<ShipData>& shipsData) {
    // The old icons go first, so a second call replaces the row instead of adding to it.
    for (ShipCount& c : shipCounts)
        if (engine::GameObject* icon = c.shipCountImage.Get()) world().Destroy(icon);
    shipCounts.clear();
    std::vector<ShipData> ordered = shipsData;
    // Sizes 1, 3, 2, 3 become 3, 3, 2, 1; ships of equal size keep their given order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const ShipData& a, const ShipData& b) { return a.size_ > b.size_; });
    engine::GameObject* parent = _CounterParent ? _CounterParent.Get() : gameObject();
    for (const ShipData& s : ordered) {
        const engine::Template& tmpl = s.size_ == 1 ? Ship_x1 : s.size_ == 2 ? Ship_x2 : s.size_ == 3 ? Ship_x3 : Ship_x4;
        ShipCount count;
        count.size = s.size_;
        // Without a template the entry is still added, so the count of sunk ships stays right with
        // no icon to show it.
        if (tmpl) count.shipCountImage = world().Instantiate(tmpl, parent);
        shipCounts.push_back(count);
    }
}

void ShipCounts::OnShipSinked(Player* player, const ShipData& shipData) {
    if (!dynamic_cast<LocalPlayer*>(player)) return;
    for (ShipCount& c : shipCounts) {
        // With two ships of size 3, the first sinking marks the first entry; the second skips it
        // as sunk and marks the next.
        if (c.size != shipData.size_ || c.sunk) continue;
        c.sunk = true;
        if (engine::GameObject* icon = c.shipCountImage.Get())
            if (auto* graphic = icon->GetComponent<engine::Graphic>()) graphic->SetColor({0.5f, 0.5f, 0.5f, 1.f});
        return;
    }
}

void ShipCounts::Fade(float fadeTime, bool in) {
    for (size_t i = 0; i < shipCounts.size(); ++i) {
        engine::GameObject* icon = shipCounts[i].shipCountImage.Get();
        if (!icon) continue;
        // Stops a fade still running, which would otherwise pull the same scale the other way.
        engine::Tween::Kill(icon);
        engine::Tween::ScaleY(icon, in ? 1.f : 0.f, fadeTime)
            .From(in ? 0.f : 1.f)
            .SetDelay(0.02f * static_cast<float>(i))
            .SetEase(in ? engine::Ease::OutBack : engine::Ease::InBack);
    }
}

void ShipCounts::FadeIn(float fadeTime) { Fade(fadeTime, true); }
void ShipCounts::FadeOut(float fadeTime) { Fade(fadeTime, false); }

}  // namespace Kelvast
