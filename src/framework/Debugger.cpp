/*
 * Shows log lines in the running game, on one text page per log type. A log hook queues each line
 * under a mutex, Update moves the queue into the pages, and LateUpdate then resizes the scrolled
 * content once, however many lines came in. The numeric value of LogType is the page index, so the
 * texts must follow that order. Start does the wiring, and the hook stays until OnDestroy.
 */
#include "framework/Debugger.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

namespace Orvanta {

LogType LogTypeOf(engine::LogLevel level) {
    switch (level) {
        case engine::LogLevel::Error: return LogType::Error;
        case engine::LogLevel::Warning: return LogType::Warning;
        case engine::LogLevel::Info: return LogType::Log;
    }
    return LogType::Log;
}

void Debugger::Start() {
    engine::World* world = engine::World::Current();
    if (world) {
        // The debugger that started first stays. A later one destroys its own object and returns
        // before it hooks the log, so lines are not collected twice.
        for (Debugger* other : world->FindObjectsOfType<Debugger>(true))
            if (other != this && other->started_) {
                world->Destroy(gameObject());
                return;
            }
    }
    started_ = true;
    for (auto& t : texts)
        if (engine::Text* text = t.Get()) text->gameObject()->SetActive(false);
    ShowPage(static_cast<int>(startLogType));
    // The button handlers hold a Ref and do nothing once the debugger is gone, so they need no
    // unsubscribing. The log hook further down captures this directly and relies on OnDestroy to
    // remove it.
    engine::Ref<Debugger> self(this);
    if (engine::Button* b = clearButton.Get()) b->onClick.Subscribe([self] {
            if (Debugger* d = self.Get()) d->Clear();
        });
    for (size_t i = 0; i < buttons.size(); ++i)
        if (engine::Button* b = buttons[i].Get()) b->onClick.Subscribe([self, i] {
                if (Debugger* d = self.Get()) d->ShowPage(static_cast<int>(i));
            });
    if (shakeAccelerationToggle <= 0) {
        if (engine::GameObject* c = toggleButtonCanvas.Get()) c->SetActive(true);
        if (engine::Button* b = toggleButton.Get()) b->onClick.Subscribe([self] {
                if (Debugger* d = self.Get()) d->Toggle();
            });
    } else if (engine::GameObject* c = toggleButtonCanvas.Get()) {
        c->SetActive(false);
    }
    hook_ = engine::Log::AddHook([this](engine::LogLevel level, const std::string& text) {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        pending_.emplace_back(LogTypeOf(level), text);
    });
}

void Debugger::OnDestroy() {
    if (hook_ >= 0) engine::Log::RemoveHook(hook_);
    hook_ = -1;
}

void Debugger::Update() {
    if (shakeAccelerationToggle > 0) {
        const engine::Vec3 a = acceleration;
        // Compares the squared length with the threshold as it stands: a threshold of 4 takes an
        // acceleration longer than 2.
        if (a.x * a.x + a.y * a.y + a.z * a.z > shakeAccelerationToggle) Toggle();
    }
    // The queue is swapped out under the lock and appended after it. std::mutex is not recursive,
    // so a line logged during Append would otherwise lock it twice on the same thread.
    std::vector<std::pair<LogType, std::string>> lines;
    {
        std::lock_guard<std::mutex> lock(pendingMutex_);
        lines.swap(pending_);
    }
    for (auto& [type, text] : lines) Append(type, text);
}

void Debugger::Append(LogType type, const std::string& message) {
    const size_t page = static_cast<size_t>(type);
    // Lines of a type that has no page are dropped.
    if (page >= texts.size()) return;
    engine::Text* text = texts[page].Get();
    if (!text) return;
    text->SetText(text->text() + message + "\n" + SEPARATOR);
    haveToResize = true;
}

bool Debugger::IsShown() const {
    engine::GameObject* c = canvas.Get();
    return c && c->activeSelf();
}

void Debugger::Toggle() {
    engine::GameObject* c = canvas.Get();
    if (!c) return;
    c->SetActive(!c->activeSelf());
    haveToResize = c->activeSelf();
}

void Debugger::ShowPage(int page) {
    if (engine::Text* current = currentText.Get()) current->gameObject()->SetActive(false);
    if (page < 0 || page >= static_cast<int>(texts.size())) return;
    currentText = texts[page];
    if (engine::Text* current = currentText.Get()) current->gameObject()->SetActive(true);
    haveToResize = true;
}

void Debugger::Clear() {
    engine::Text* current = currentText.Get();
    // Empties the shown page alone; the other pages keep their lines.
    if (current) current->SetText("");
    engine::ScrollView* scroll = scrollRect.Get();
    if (engine::GameObject* content = scroll ? scroll->content.Get() : nullptr) {
        const engine::Vec2 size = content->transform().sizeDelta();
        content->transform().SetSizeDelta({size.x, 0});
    }
    if (scroll) scroll->SetVerticalNormalizedPosition(1);
}

void Debugger::LateUpdate() {
    if (haveToResize) Resize();
}

void Debugger::Resize() {
    haveToResize = false;
    engine::Text* current = currentText.Get();
    engine::ScrollView* scroll = scrollRect.Get();
    engine::GameObject* content = scroll ? scroll->content.Get() : nullptr;
    if (!current || !content) return;
    // The wrapped height follows from the text's current width, which stays as it is. Content and
    // text get the same height, and the scroll position is set last because it is relative to that
    // height.
    const float height = current->preferredHeight();
    const engine::Vec2 size = content->transform().sizeDelta();
    content->transform().SetSizeDelta({size.x, height});
    current->transform().SetSizeDelta({current->transform().sizeDelta().x, height});
    scroll->SetVerticalNormalizedPosition(0);
}

}  // namespace Orvanta
