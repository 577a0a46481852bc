/*
 * On Start, creates all the pieces as children and gives each a tweened flight with random
 * variation. The movement, spin and fade of a piece share one sequence that ends at `duration`,
 * the moment at which the burst object is destroyed.
 */
#include "match/Confetti.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Kelvast {

using engine::Ease;
using engine::Tween;

void ConfettiBurst::Start() {
    for (int i = 0; i < count; ++i) {
        engine::GameObject* piece = world().CreateUI("Piece", gameObject());
        piece->transform().SetSizeDelta(pieceSize);
        piece->transform().SetLocalPosition({0, 0, 0});
        auto* img = piece->AddComponent<engine::Image>();
        img->SetSortingOrder(sortingOrder);
        img->SetRaycastTarget(false);
        // The remainder cycles through the list: with 3 shapes, piece 4 takes shape 1. The empty
        // check also prevents a division by zero.
        if (!pieces.empty()) img->SetSprite(pieces[static_cast<size_t>(i) % pieces.size()]);
        if (!colours.empty()) img->SetColor(colours[static_cast<size_t>(i) % colours.size()]);
        // Up and out first, then a slower, wider drift down; each piece a little different.
        const float side = engine::Random::Range(-1.f, 1.f);
        const float up = rise * engine::Random::Range(0.45f, 1.f);
        const float throwTime = duration * engine::Random::Range(0.22f, 0.32f);
        // The two moves together fill `duration` exactly: at 2.2 s, a throw of 0.5 s leaves 1.7 s
        // for the drop.
        const float dropTime = duration - throwTime;
        // The peak and the landing share `side`, so a piece keeps drifting the same way, apart
        // from the small scatter added at landing.
        const engine::Vec2 peak{side * spread * 0.45f, up};
        const engine::Vec2 land{side * spread + engine::Random::Range(-0.4f, 0.4f), -fall * engine::Random::Range(0.6f, 1.f)};
        piece->transform().SetLocalRotation(engine::Random::Range(0.f, 360.f));
        piece->transform().SetLocalScale(engine::Random::Range(0.7f, 1.2f));
        engine::Sequence seq = engine::Sequence::Create(piece);
        seq.Append(Tween::LocalMoveXY(piece, peak, throwTime).SetEase(Ease::OutQuad));
        seq.Append(Tween::LocalMoveXY(piece, land, dropTime).SetEase(Ease::InSine));
        // Inserted at 0 to run alongside the two moves instead of after them; the turn is relative
        // to the random starting angle.
        seq.Insert(0.f, Tween::Rotate(piece, engine::Random::Range(-900.f, 900.f), duration).SetRelative().SetEase(Ease::OutSine));
        // Flat shapes turning over: the width shrinks and grows as they tumble.
        Tween::ScaleX(piece, 0.15f, engine::Random::Range(0.18f, 0.35f)).SetLoops(-1, engine::LoopType::Yoyo);
        // With the default 2.2 s, the fade starts at 1.54 s and lasts 0.66 s, ending together with
        // the drop.
        seq.Insert(duration * 0.7f, Tween::Fade(img, 0.f, duration * 0.3f));
    }
    world().DestroyAfter(gameObject(), duration);
}

int ConfettiBurst::PiecesAlive() const {
    int n = 0;
    // Pieces already marked for destruction can still be among the children, so they are left out.
    for (engine::GameObject* c : gameObject()->children()) n += !c->IsDestroying();
    return n;
}

}  // namespace Kelvast
