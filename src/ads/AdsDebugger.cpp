#include "ads/AdsDebugger.h"

#include "ads/AdsManager.h"
#include <cstdio>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvanta {

namespace {
// The text as it may stand inside a rich-text label (no tags of its own, one line).
std::string Plain(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "(";
        else if (c == '>') out += ")";
        else if (c == '\t') continue;
        else if (c == '\n') out += "  ";
        else out += c;
    }
    return out;
}
}  // namespace

std::string AdsDebugger::TimeText(double secondsSinceStart) {
    const long total = secondsSinceStart > 0 ? static_cast<long>(secondsSinceStart) : 0;
    char text[16];
    std::snprintf(text, sizeof text, ".%02ld:%02ld:%02ld", (total / 3600) % 24, (total / 60) % 60, total % 60);
    return text;
}

std::string AdsDebugger::FormatLine(const std::string& text, AdFormat context, double secondsSinceStart) {
    const int index = static_cast<int>(context) + 1;
    const char* tag = index >= 0 && index < static_cast<int>(textColors.size()) ? textColors[index] : textColors[0];
    return std::string(textColors[0]) + "[" + TimeText(secondsSinceStart) + "] </color>" + tag + text + "</color>";
}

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
    d->status_ = text("Status", 1815, 120, 28);
    d->m_debugTexts = text("Log", 1440, 600, 26);
    (void)manager;
    return g;
}

void AdsDebugger::Start() {
    ClearDebug();
    header_ = engine::Application::productName() + " " + engine::Application::version();
}

void AdsDebugger::OnEnable() {
    logId_ = AdsManager::OnLogSent.Subscribe([this](const std::string& text, AdFormat context) { Add(text, context); });
}

void AdsDebugger::OnDisable() { AdsManager::OnLogSent.Unsubscribe(logId_); }

void AdsDebugger::Add(const std::string& text, AdFormat context) {
    if (!lines_.empty() && lines_.back().raw == text && lines_.back().context == context) {
        ++lines_.back().repeats;
    } else {
        lines_.push_back({FormatLine(Plain(text), context, engine::Time::realtimeSinceStartup()), context, text});
        while (lines_.size() > MAX_LINES) lines_.pop_front();
    }
    dirty_ = true;
}

void AdsDebugger::DebugPrint(const std::string& text, bool eraseFirst) {
    if (eraseFirst) ClearDebug();
    lines_.push_back({Plain(text), AdFormat::NONE, text});
    while (lines_.size() > MAX_LINES) lines_.pop_front();
    dirty_ = true;
}

void AdsDebugger::ClearDebug() {
    header_.clear();
    lines_.clear();
    dirty_ = true;
}

std::string AdsDebugger::LogText() const {
    std::string all = header_.empty() ? "" : Plain(header_) + "\n";
    for (const Line& l : lines_) {
        all += l.text;
        if (l.repeats > 1) all += " x" + std::to_string(l.repeats);
        all += "\n";
    }
    return all;
}

void AdsDebugger::Update() {
    AdsManager* m = AdsManager::Instance();
    if (status_ && m) {
        std::string s = std::string("Phase ") + AdPhaseName(m->CurrentAdPhase()) + "  play " + std::to_string(m->LastStoredTime()) +
                        " s  status " + InitializationStatusName(m->initializationStatus()) + "\n";
        for (int i = 0; i < AD_FORMAT_COUNT; ++i) {
            AdFormat f = static_cast<AdFormat>(i);
            if (!m->IsUsingAdFormat(f)) continue;
            s += std::string(textColors[i + 1]) + std::string(AdFormatName(f)).substr(0, 4) + "</color>:" +
                 AdsNetworkTypeName(m->GetAdsNetworkType(f)) + (m->IsRequested(f) ? "?" : "") + (m->IsShowing(f) ? "!" : "") + " ";
        }
        status_->SetText(s);
    }
    if (!dirty_ || !m_debugTexts) return;
    dirty_ = false;
    m_debugTexts->SetText(LogText());
}

}  // namespace Orvanta
