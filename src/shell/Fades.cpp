/*
 * Runs the overlay's fades as one tween sequence at a time. The three transitions share Begin,
 * which finishes the running sequence and readies the overlay; they then set the starting alpha
 * and chain callbacks and tweens. Without an overlay the callbacks run at once, in the same order,
 * so callers need not know whether a fade took place.
 */
#include "shell/Fades.h"

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Kelvast {

namespace {
void Call(const Fades::Action& a) {
    if (a) a();
}
}  // namespace

void Fades::SetAlpha(float alpha) {
    if (engine::VisualGroup* g = _fadeCanvas.Get()) g->alpha = alpha;
}

void Fades::SetInstantFade(bool on) {
    engine::VisualGroup* g = _fadeCanvas.Get();
    if (!g) return;
    // A running sequence is not stopped here; its tween would go on writing alpha.
    g->alpha = on ? 1.f : 0.f;
    g->gameObject()->SetActive(on);
}

engine::VisualGroup* Fades::Begin(bool blockTouches) {
    // This must come before the overlay is shown: completing the old sequence runs its OnComplete,
    // which hides the same overlay.
    if (_fadeSequence.IsActive()) _fadeSequence.Complete(true);
    engine::VisualGroup* g = _fadeCanvas.Get();
    if (!g) return nullptr;
    g->gameObject()->SetActive(true);
    g->blocksRaycasts = blockTouches;
    _fadeSequence = engine::Sequence::Create(this);
    return g;
}

void Fades::FadeOutIn(Action startCallBack, Action midCallBack, Action endCallBack) {
    engine::VisualGroup* g = Begin(true);
    if (!g) {  // no overlay: the layer still changes
        Call(startCallBack), Call(midCallBack), Call(endCallBack);
        return;
    }
    g->alpha = 0;
    engine::Ref<engine::VisualGroup> overlay(g);
    // With fadeOutInTime at 0.7, each tween lasts 0.35 s and midCallBack runs between them, at
    // alpha 1.
    _fadeSequence.AppendCallback([startCallBack] { Call(startCallBack); })
        .Append(engine::Tween::Fade(g, 1.f, fadeOutInTime / 2))
        .AppendCallback([midCallBack] { Call(midCallBack); })
        .Append(engine::Tween::Fade(g, 0.f, fadeOutInTime / 2))
        .AppendCallback([endCallBack] { Call(endCallBack); })
        .OnComplete([overlay] {
            if (engine::VisualGroup* o = overlay.Get()) o->gameObject()->SetActive(false);
        });
}

void Fades::FadeOut(Action startCallBack, Action endCallBack) {
    engine::VisualGroup* g = Begin(false);
    if (!g) {
        Call(startCallBack), Call(endCallBack);
        return;
    }
    g->alpha = 0;
    // The sequence can outlast the overlay, so completion looks it up through a reference instead
    // of a raw pointer.
    engine::Ref<engine::VisualGroup> overlay(g);
    _fadeSequence.AppendCallback([startCallBack] { Call(startCallBack); })
        .Append(engine::Tween::Fade(g, 1.f, fadeInTime))
        .AppendCallback([endCallBack] { Call(endCallBack); })
        .OnComplete([overlay] {
            // endCallBack has already run at full black when the overlay is hidden.
            if (engine::VisualGroup* o = overlay.Get()) o->gameObject()->SetActive(false);
        });
}

void Fades::FadeIn(Action startCallBack, Action endCallBack) {
    engine::VisualGroup* g = Begin(false);
    if (!g) {
        Call(startCallBack), Call(endCallBack);
        return;
    }
    // Set at once rather than by the sequence, so the fade starts from full black whatever alpha
    // was left before.
    g->alpha = 1;
    engine::Ref<engine::VisualGroup> overlay(g);
    _fadeSequence.AppendCallback([startCallBack] { Call(startCallBack); })
        .Append(engine::Tween::Fade(g, 0.f, fadeOutTime))
        .AppendCallback([endCallBack] { Call(endCallBack); })
        .OnComplete([overlay] {
            if (engine::VisualGroup* o = overlay.Get()) o->gameObject()->SetActive(false);
        });
}

}  // namespace Kelvast
