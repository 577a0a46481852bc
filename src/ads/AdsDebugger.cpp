/*
 * Shows the ads log on screen in an overlay canvas that Create builds with a status label and a
 * log label. While enabled, the component listens to the manager's log event; Add keeps the latest
 * lines and only marks the text as stale. Update then does the label work once per frame: the
 * status is rewritten each time a manager exists, the log only after a new line. Lines logged
 * while the overlay is hidden are missed, though older ones stay.
 */
#include "ads/AdsDebugger.h"

#include "ads/AdsManager.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvanta {

namespace {
const char* ColourOf(AdFormat f) {
    switch (f) {
        case AdFormat::BANNER: return "#8DA9C4";
        case AdFormat::INTERSTITIAL: return "#F6C344";
        case AdFormat::REWARDED: return "#7BD389";
        case AdFormat::REWARDED_INTERSTITIAL: return "#5FD3C4";
        case AdFormat::APP_OPEN_AD: return "#EE6C4D";
        case AdFormat::NATIVE_AD: return "#C39BD3";
        default: return "#E8F1F2";
    }
}

// The text as it may stand inside a rich-text label (no tags of its own).
std::string Plain(const std::string& s) {
    // Angle brackets become parentheses, so a logged "<b>" reads "(b)" and cannot break the colour
    // tag Update puts around the line.
    std::string out;
    for (char c : s) {
        if (c == '<') out += "(";
        else if (c == '>') out += ")";
        else if (c == '\t' || c == '\n') out += ' ';
        else out += c;
    }
    return out;
}
}  // namespace

engine::GameObject* AdsDebugger::Create(engine::World& world, AdsManager* manager) {
    engine::World::BuildScope scope(world);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "AdsManagerDebugger", 31000);
    engine::GameObject* g = canvas->gameObject();
    g->DontDestroyOnLoad();
    auto* back = world.CreateUI("Back", g)->AddComponent<engine::Image>();
    back->transform().SetAnchors({0, 0}, {0, 0});
    back->transform().SetAnchoredPosition({540, 1500});
    back->transform().SetSizeDelta({1060, 760});
    back->SetColor(engine::Color(0, 0, 0, 0.65f));
    // The panel and its labels take no touches, so they do not block the game's own buttons under
    // them.
    back->SetRaycastTarget(false);
    auto* d = g->AddComponent<AdsDebugger>();
    auto text = [&](const char* name, float y, float h, float size) {
        auto* t = world.CreateUI(name, g)->AddComponent<engine::Text>();
        t->transform().SetAnchors({0, 0}, {0, 0});
        t->transform().SetAnchoredPosition({540, y});
        t->transform().SetSizeDelta({1020, h});
        t->SetFontSize(size);
        t->SetAlignment(engine::TextAlign::TopLeft);
        t->SetWrap(true);
        t->SetRaycastTarget(false);
        return t;
    };
    // The labels are set after the component was added, which is why Update tests both for null.
    d->status_ = text("Status", 1830, 80, 30);
    d->log_ = text("Log", 1470, 640, 26);
    (void)manager;
    return g;
}

void AdsDebugger::OnEnable() {
    // The handler captures this, so OnDisable has to remove it by the id kept here.
    logId_ = AdsManager::OnLogSent.Subscribe([this](const std::string& text, AdFormat context) { Add(text, context); });
}

void AdsDebugger::OnDisable() { AdsManager::OnLogSent.Unsubscribe(logId_); }

void AdsDebugger::Add(const std::string& text, AdFormat context) {
    lines_.push_back({text, context});
    while (lines_.size() > MAX_LINES) lines_.pop_front();
    dirty_ = true;
}

void AdsDebugger::Update() {
    AdsManager* m = AdsManager::Instance();
    if (status_ && m) {
        std::string s = std::string("Phase ") + AdPhaseName(m->CurrentAdPhase()) + "  play " + std::to_string(m->LastStoredTime()) +
                        " s  status " + InitializationStatusName(m->initializationStatus()) + "\n";
        for (int i = 0; i < AD_FORMAT_COUNT; ++i) {
            AdFormat f = static_cast<AdFormat>(i);
            if (!m->IsUsingAdFormat(f)) continue;
            // After the shortened name, "?" marks a pending request and "!" an ad on screen.
            s += std::string(AdFormatName(f)).substr(0, 4) + (m->IsRequested(f) ? "?" : "") + (m->IsShowing(f) ? "!" : "") + "  ";
        }
        status_->SetText(s);
    }
    // Several lines added within one frame cost a single rebuild.
    if (!dirty_ || !log_) return;
    dirty_ = false;
    std::string all;
    for (auto& [line, context] : lines_) all += std::string("<color=") + ColourOf(context) + ">" + Plain(line) + "</color>\n";
    log_->SetText(all);
}

}  // namespace Orvanta
