/*
 * Keeps one registered log panel and appends lines to its text. The registration is a static
 * reference that outlives scenes, and Instance() reads it, so callers must allow for null.
 */
#include "shell/DebugSystem.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"

namespace Kelvast {

namespace {
engine::Ref<DebugSystem>& Registered() {
    static engine::Ref<DebugSystem> instance;
    return instance;
}
}  // namespace

DebugSystem* DebugSystem::Instance() { return Registered().Get(); }

void DebugSystem::Awake() {
    DebugSystem* first = Instance();
    // A registered instance that is already being destroyed does not count, so its successor can
    // take over.
    if (first && first != this && !first->IsDestroying()) {
        world().Destroy(gameObject());
        return;
    }
    Registered() = this;
    if (!activate) return;
    if (blackBackground) blackBackground->SetEnabled(true);
    if (debugObject) debugObject->SetActive(true);
    if (debugText) debugText->SetText("Kelvast v" + engine::Application::version() + "\n");
    debugLines = 0;
}

void DebugSystem::Print(const std::string& text, bool variant) {
    if (!activate) return;
    // In this mode plain lines are dropped before they reach the counter or the text.
    if (printVariant) {
        if (!variant) return;
        engine::Log::Info(text);
    }
    // At or past the limit, not only at it: a limit lowered while lines are shown still clears.
    if (debugLines >= maxDebugLines) ClearDebug();
    // With a limit of 45, the 46th line lands in an emptied text and the counter restarts at 1.
    if (debugText) debugText->SetText(debugText->text() + text + "\n");
    ++debugLines;
}

void DebugSystem::ClearDebug() {
    if (debugText) debugText->SetText("");
    debugLines = 0;
}

}  // namespace Kelvast
