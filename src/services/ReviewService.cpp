/*
 * Answers review requests and shows a five-star dialog built from plain UI nodes.
 * RequestReviewFlow issues a numbered ticket, LaunchReviewFlow spends it and posts the work that
 * builds the dialog, and a press on either button goes to CloseDialog, which tears the dialog down
 * and completes the launch. They share the one State behind S(), which has no lock: the posted
 * halves run on the main thread, so the other calls belong there too.
 */
#include "services/ReviewService.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ServiceFaults.h"

namespace Orvanta::Services {

namespace {

// lastIssued is the id a launch may still use, 0 when there is none; nextId starts at 1 so that 0
// is never a real id. pending holds the launch's callback while the dialog is up. shown counts the
// dialogs really built and limits them to one a run.
struct State {
    ReviewAnswer answer = ReviewAnswer::Shown;
    uint64_t nextId = 1;
    uint64_t lastIssued = 0;
    int shown = 0;
    int stars = 0;
    int selected = 0;
    engine::Ref<engine::GameObject> dialog;
    std::function<void(const std::string&)> pending;
};

State& S() {
    static State s;
    return s;
}

const engine::Color GOLD = engine::Color::Hex(0xF6C344);
const engine::Color DIM = engine::Color::Hex(0x5A6B7D);

engine::GameObject* Node(engine::World& w, const char* name, engine::GameObject* parent, engine::Vec2 at, engine::Vec2 size) {
    engine::GameObject* g = w.CreateUI(name, parent);
    g->transform().SetSizeDelta(size);
    g->transform().SetLocalPosition({at.x, at.y, 0});
    return g;
}

engine::Text* Label(engine::World& w, engine::GameObject* parent, const char* name, const char* text, engine::Vec2 at,
                    engine::Vec2 size, float fontSize, engine::Color color) {
    auto* t = Node(w, name, parent, at, size)->AddComponent<engine::Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetAlignment(engine::TextAlign::Center);
    t->SetColor(color);
    // A label takes no touches, so a press on a button's caption reaches the button under it.
    t->SetRaycastTarget(false);
    return t;
}

// Looks the stars up by path, so the names must match those BuildDialog gives. With selected = 3,
// Star1 to Star3 turn gold and Star4 and Star5 dim.
void PaintStars() {
    engine::GameObject* d = S().dialog.Get();
    if (!d) return;
    for (int i = 1; i <= 5; ++i)
        if (engine::GameObject* star = d->Find("Panel/Stars/Star" + std::to_string(i)))
            if (auto* img = star->GetComponent<engine::Image>()) img->SetColor(i <= S().selected ? GOLD : DIM);
}

// Does nothing when no dialog is up. Submitting with no star chosen records 0, the same as "Not
// now".
void CloseDialog(bool submitted) {
    State& s = S();
    engine::GameObject* d = s.dialog.Get();
    if (!d) return;
    s.stars = submitted ? s.selected : 0;
    engine::Log::Info(std::string("[ReviewService] dialog closed: ") +
                      (submitted ? "submitted, " + std::to_string(s.stars) + " stars" : "not now"));
    if (engine::World* w = engine::World::Current()) w->Destroy(d);
    // Cleared before the focus gain is announced, so a focus handler already sees no dialog.
    s.dialog = {};
    engine::Application::NotifyFocus(true);  // the window has the focus again
    // The callback is taken out of pending before it runs: LaunchReviewFlow refuses while pending
    // is set, and the callback may want to start another flow.
    if (auto done = std::exchange(s.pending, nullptr)) done("");
}

// Returns false without a current world; the launch then completes with no dialog and the quota
// stays unused.
bool BuildDialog() {
    engine::World* world = engine::World::Current();
    if (!world) return false;
    engine::World& w = *world;
    engine::World::BuildScope scope(w);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(w, "ReviewDialog", ReviewService::DIALOG_ORDER);
    engine::GameObject* root = canvas->gameObject();
    // A scene change must not take the dialog away, since its buttons are what completes the
    // launch.
    root->DontDestroyOnLoad();
    auto* veil = Node(w, "Veil", root, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight})->AddComponent<engine::Image>();
    veil->SetColor({0, 0, 0, 0.55f});
    veil->SetRaycastTarget(true);  // the game under the dialog takes no touches

    // A light sheet at the bottom of the screen, as the system draws it.
    engine::GameObject* panel = Node(w, "Panel", root, {0, -560}, {1000, 760});
    auto* sheet = panel->AddComponent<engine::Image>();
    sheet->SetColor(engine::Color::Hex(0xF7F9FB));
    sheet->SetCornerRadius(48);
    sheet->SetRaycastTarget(true);
    Label(w, panel, "Title", engine::Application::productName().c_str(), {0, 280}, {900, 90}, 60,
          engine::Color::Hex(0x1B2733))
        ->SetBold(true);
    Label(w, panel, "Question", "Rate this app", {0, 190}, {900, 70}, 44, engine::Color::Hex(0x1B2733));
    Label(w, panel, "Note", "Tell others what you think", {0, 125}, {900, 60}, 34, engine::Color::Hex(0x5A6B7D));
    engine::GameObject* stars = Node(w, "Stars", panel, {0, 0}, {900, 150});
    for (int i = 1; i <= 5; ++i) {
        // Star 3 sits in the middle: the offsets are -320, -160, 0, 160 and 320, and a width of
        // 130 leaves 30 between neighbours.
        engine::GameObject* star = Node(w, ("Star" + std::to_string(i)).c_str(), stars, {(i - 3) * 160.f, 0}, {130, 130});
        auto* img = star->AddComponent<engine::Image>();
        img->SetSprite(engine::Resources::LoadSprite("Review/Star"));
        img->SetRaycastTarget(true);
        auto* b = star->AddComponent<engine::Button>();
        // i is captured by value, since the loop variable is gone by the time a star is pressed.
        b->onClick.Subscribe([i] {
            S().selected = i;
            PaintStars();
        });
    }
    auto button = [&](const char* name, const char* text, float x, engine::Color face, engine::Color ink, bool submit) {
        engine::GameObject* g = Node(w, name, panel, {x, -240}, {400, 120});
        auto* img = g->AddComponent<engine::Image>();
        img->SetColor(face);
        img->SetCornerRadius(60);
        img->SetRaycastTarget(true);
        auto* b = g->AddComponent<engine::Button>();
        b->onClick.Subscribe([submit] { CloseDialog(submit); });
        Label(w, g, "Caption", text, {0, 0}, {380, 100}, 44, ink)->SetBold(true);
    };
    button("NotNow", "Not now", -220, engine::Color::Hex(0xE3E8EE), engine::Color::Hex(0x1B6E4F), false);
    button("Submit", "Submit", 220, engine::Color::Hex(0x1B6E4F), engine::Color::White(), true);
    S().dialog = root;
    S().selected = 0;
    PaintStars();
    return true;
}

// Only requests ask this. A ticket issued before the mode changed can still be launched.
bool Unreachable() {
    const ServicesMode mode = ServiceFaults::Mode();
    return mode == ServicesMode::Fail || mode == ServicesMode::Offline;
}

}  // namespace

void ReviewService::SetAnswer(ReviewAnswer answer) { S().answer = answer; }
ReviewAnswer ReviewService::Answer() { return S().answer; }

// Matches the exact lower-case words that Name gives; other text yields no value, so the caller
// can tell a mistyped setting from a real one.
std::optional<ReviewAnswer> ReviewService::Parse(const std::string& text) {
    if (text == "shown") return ReviewAnswer::Shown;
    if (text == "quiet") return ReviewAnswer::Quiet;
    if (text == "error") return ReviewAnswer::Error;
    return std::nullopt;
}

const char* ReviewService::Name(ReviewAnswer answer) {
    switch (answer) {
        case ReviewAnswer::Shown: return "shown";
        case ReviewAnswer::Quiet: return "quiet";
        case ReviewAnswer::Error: return "error";
    }
    return "shown";
}

// Success or failure is settled at the call and only the answer waits, so a mode change in between
// has no effect. Each success replaces lastIssued: after two requests giving ids 1 and 2, only 2
// can be launched. A failed request uses up no id and leaves an earlier ticket valid.
void ReviewService::RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, const std::string&)> done) {
    const bool fail = S().answer == ReviewAnswer::Error || Unreachable();
    const uint64_t id = fail ? 0 : S().nextId++;
    if (!fail) S().lastIssued = id;
    engine::MainThread::Post([done = std::move(done), fail, id] {
        if (fail) {
            engine::Log::Info("[ReviewService] request failed: the review service is not available");
            done(std::nullopt, "review service unavailable");
        } else {
            done(ReviewInfo{id}, "");
        }
    });
}

void ReviewService::LaunchReviewFlow(const ReviewInfo& info, std::function<void(const std::string&)> done) {
    State& s = S();
    // Id 0 needs its own test: lastIssued is also 0 once a ticket is spent, so a default
    // ReviewInfo would otherwise match.
    if (info.id == 0 || info.id != s.lastIssued || s.dialog.Get() || s.pending) {
        // Information is good for one launch, and one dialog is up at a time.
        engine::MainThread::Post([done = std::move(done)] { done("invalid review information"); });
        return;
    }
    // The ticket is spent here and not when the dialog closes, so a second launch with the same
    // information is refused even while the first still waits for its posted task.
    s.lastIssued = 0;
    // An answer switched to Error after the request acts like Quiet here: the launch completes
    // without a dialog and without an error.
    const bool show = s.answer == ReviewAnswer::Shown && s.shown == 0;
    engine::MainThread::Post([done = std::move(done), show]() mutable {
        if (!show || !BuildDialog()) {
            engine::Log::Info("[ReviewService] flow completed without a dialog");
            done("");
            return;
        }
        // Counted and stored once the dialog exists but before the focus loss is announced, so a
        // focus handler finds the flow's state in place.
        ++S().shown;
        S().pending = std::move(done);
        engine::Log::Info("[ReviewService] dialog shown");
        engine::Application::NotifyFocus(false);  // the dialog takes the focus, as the system's does
    });
}

engine::GameObject* ReviewService::Dialog() { return S().dialog.Get(); }
int ReviewService::dialogsShown() { return S().shown; }
int ReviewService::starsGiven() { return S().stars; }

// Removes an open dialog without running its callback or announcing the focus, then puts every
// field back to its start, so ids count from 1 again.
void ReviewService::Reset() {
    State& s = S();
    if (engine::GameObject* d = s.dialog.Get())
        if (engine::World* w = engine::World::Current()) w->Destroy(d);
    s = State{};
}

}  // namespace Orvanta::Services
