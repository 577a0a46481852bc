#pragma once
// The black transitions between screen layers: a full-screen overlay whose alpha a sequence tweens.
//
//   FadeOutIn(start, mid, end)  alpha 0 -> 1 over half of fadeOutInTime, mid, 1 -> 0 over the other half;
//                               the overlay blocks touches meanwhile (the layer switches behind black)
//   FadeOut(start, end)         alpha 0 -> 1 over fadeInTime
//   FadeIn(start, end)          alpha 1 -> 0 over fadeOutTime
//
// Each shows the overlay when it starts and hides it when its sequence completes. Any callback may be
// empty. A transition that starts while another runs first completes the other one, callbacks and all,
// so that no layer change asked for is lost. Fades run in game time.
#include <functional>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class VisualGroup;
}

namespace Kelvast {

class Fades : public engine::Component {
public:
    using Action = std::function<void()>;

    float fadeInTime = 0.35f;
    float fadeOutTime = 0.35f;
    float fadeOutInTime = 0.7f;
    engine::Ref<engine::VisualGroup> _fadeCanvas;

    void SetInstantFade(bool on);
    void FadeOutIn(Action startCallBack, Action midCallBack, Action endCallBack);
    void FadeOut(Action startCallBack, Action endCallBack);
    void FadeIn(Action startCallBack, Action endCallBack);
    bool IsFading() const { return _fadeSequence.IsActive(); }

private:
    engine::VisualGroup* Begin(bool blockTouches);
    void SetAlpha(float alpha);
    engine::Sequence _fadeSequence;
};

}  // namespace Kelvast
