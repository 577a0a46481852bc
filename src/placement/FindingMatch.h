#pragma once
// The pretend opponent search: each time the layer shows, the player's name is written, a new fake
// opponent is drawn (name, avatar, ship skin) and shown, and after _WaitTime seconds the placement
// screen opens. Leaving before that (the back button, or the layer hidden by anything else) stops the
// search, so no placement screen follows.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kelvast {

class FindingMatch : public engine::Component {
public:
    engine::Ref<engine::Image> _OpponentAvatar;
    engine::Ref<engine::Text> _OpponentName;
    engine::Ref<engine::Text> _PlayerName;
    float _WaitTime = 6.f;

    engine::RoutineHandle searchRoutine;

    // Fades to the main menu; the search stops at once, so that a wait ending during the fade opens
    // nothing.
    void PressBackButton();
    bool Searching() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Search();
};

}  // namespace Kelvast
