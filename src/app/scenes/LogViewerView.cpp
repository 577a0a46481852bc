// Layout in canvas pixels from the screen's centre.
#include "app/scenes/LogViewerView.h"

#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "framework/Debugger.h"
#include "popups/PopupKit.h"

using engine::GameObject;
using engine::World;
namespace kit = Orvanta::PopupKit;

namespace {
constexpr int VIEWER_ORDER = 31000;  // over the fades
}

// The Debugger sits on the root, beside nothing it hides: the panel and the toggle are separate
// children, so closing the panel leaves both the component and the "LOG" button active.
Orvanta::Debugger* InstallLogViewer(World& world) {
    World::BuildScope scope(world);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "LogViewer", VIEWER_ORDER);
    GameObject* root = canvas->gameObject();
    root->DontDestroyOnLoad();
    auto* d = root->AddComponent<Orvanta::Debugger>();

    // Reaches from y -890 to 810, which stays clear of the toggle button above it (860 to 940).
    GameObject* panel = kit::Node(world, "Panel", root, {0, -40}, {1040, 1700});
    auto* back = panel->AddComponent<engine::Image>();
    back->SetColor(engine::Color::Hex(0x000000, 0.85f));
    back->SetCornerRadius(24);
    back->SetRaycastTarget(true);
    d->canvas = panel;

    // The index ties things together: letter i, buttons[i] and texts[i] belong to the same log
    // type, so a change of order must be made in all three.
    const char* pages[Orvanta::LOG_TYPE_COUNT] = {"E", "A", "W", "I", "X"};
    for (int i = 0; i < Orvanta::LOG_TYPE_COUNT; ++i) {
        // Centres run from -420 to 180 in steps of 150, leaving 20 between buttons; the last ends
        // at 245, before the clear button's left edge at 310.
        engine::Button* b = kit::Button(world, "Page", panel, "", {-420.f + 150 * i, 780}, {130, 90}, {}, "Match/ButtonBlue");
        // The result isn't checked, so the kit's button must hold a Text even when its caption is
        // empty.
        b->gameObject()->GetComponentInChildren<engine::Text>(true)->SetText(pages[i]);
        d->buttons.push_back(b);
    }
    d->clearButton = kit::Button(world, "Clear", panel, "", {400, 780}, {180, 90}, {});
    d->clearButton->gameObject()->GetComponentInChildren<engine::Text>(true)->SetText("Clear");

    engine::ScrollView* scroll = engine::ScrollView::Create(world, panel, "Scroll");
    scroll->gameObject()->transform().SetSizeDelta({1000, 1540});
    // Spans -820 to 720 within the panel, just under the button row, whose lower edge is at 735.
    scroll->gameObject()->transform().SetLocalPosition({0, -50, 0});
    d->scrollRect = scroll;
    GameObject* content = scroll->content.Get();
    // The height starts at 0 because there are no log lines yet.
    content->transform().SetSizeDelta({1000, 0});
    for (int i = 0; i < Orvanta::LOG_TYPE_COUNT; ++i) {
        GameObject* page = world.CreateUI("Page", content);
        page->transform().SetSizeDelta({980, 0});
        auto* text = page->AddComponent<engine::Text>();
        text->SetFontSize(26);
        text->SetAlignment(engine::TextAlign::TopLeft);
        // Log messages may contain angle brackets, which must appear as typed and not be read as
        // markup.
        text->SetRichText(false);
        text->SetColor(engine::Color::Hex(0xE8F1F2));
        text->SetRaycastTarget(false);
        d->texts.push_back(text);
    }
    panel->SetActive(false);

    GameObject* toggleCanvas = kit::Node(world, "Toggle", root, {-470, 900}, {120, 80});
    engine::Button* toggle = kit::Button(world, "LogButton", toggleCanvas, "", {0, 0}, {120, 80}, {}, "Match/ButtonBlue");
    toggle->gameObject()->GetComponentInChildren<engine::Text>(true)->SetText("LOG");
    d->toggleButtonCanvas = toggleCanvas;
    d->toggleButton = toggle;
    return d;
}
