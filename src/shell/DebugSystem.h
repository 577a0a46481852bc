#pragma once
// The on-screen debug log: a panel with a text that shows the lines printed to it, cleared when full.
// One instance: the first DebugSystem created registers itself; a later one (say, in the next scene)
// destroys its object at once and leaves the first in place.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Kelvast {

class DebugSystem : public engine::Component {
public:
    bool activate = false;                        // the overlay is in use
    engine::Ref<engine::GameObject> debugObject;  // the overlay panel
    engine::Ref<engine::Text> debugText;          // the log text
    bool printVariant = false;                    // only lines printed as variant show, and are logged
    bool showCompleteLog = false;                 // kept with the component; nothing reads it
    int debugLines = 0;                           // lines currently shown
    engine::Ref<engine::Image> blackBackground;   // the overlay's own background
    int maxDebugLines = 45;                       // lines shown before the text is cleared

    static DebugSystem* Instance();

    // Nothing unless activate. At maxDebugLines the text is cleared before the line is added.
    void Print(const std::string& text, bool variant = false);
    void ClearDebug();

protected:
    void Awake() override;
};

}  // namespace Kelvast
