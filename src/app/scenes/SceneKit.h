#pragma once
// Small builders shared by the scene files: world-space objects, pictures and labels in the game's
// naval palette, all seen through the one orthographic camera.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localization/SetText.h"

namespace scenekit {

inline const engine::Color INK = engine::Color::Hex(0xE8F1F2);
inline const engine::Color GOLD = engine::Color::Hex(0xF6C344);
inline const engine::Color CORAL = engine::Color::Hex(0xEE6C4D);
inline const engine::Color SEA = engine::Color::Hex(0x0B2545);

// The boards of both screens: squares of half a world unit, the board's centre a little above the
// middle of the screen.
constexpr float CELL = 0.5f;
constexpr float BOARD_Y = 0.3f;

// The screens that show a banner (the match and the result windows) keep their controls above the room
// the standard banner takes at the bottom: an anchored adaptive banner across the canvas's 1080 pixels at
// the ads' phone density is 68 dp high, 179 of the canvas's 1920 pixels; with a little margin. In canvas
// pixels and in world units (the camera shows 10 units of height).
constexpr float BANNER_ROOM_PX = 188;
constexpr float BANNER_ROOM = BANNER_ROOM_PX / 192.f;

inline engine::GameObject* Node(engine::World& w, const char* name, engine::GameObject* parent, engine::Vec2 at,
                                engine::Vec2 size = {0, 0}) {
    engine::GameObject* g = w.CreateUI(name, parent);
    g->transform().SetSizeDelta(size);
    g->transform().SetLocalPosition({at.x, at.y, 0});
    return g;
}

inline engine::Image* Picture(engine::World& w, const char* name, engine::GameObject* parent, const std::string& sprite,
                              engine::Vec2 at, engine::Vec2 size, int order, bool touchable = false) {
    engine::GameObject* g = Node(w, name, parent, at, size);
    auto* img = g->AddComponent<engine::Image>();
    if (!sprite.empty()) img->SetSprite(engine::Resources::LoadSprite(sprite));
    img->SetPreserveAspect(true);
    img->SetSortingOrder(order);
    img->SetRaycastTarget(touchable);
    return img;
}

inline engine::Text* Label(engine::World& w, const char* name, engine::GameObject* parent, const std::string& text,
                           engine::Vec2 at, engine::Vec2 size, float fontSize, int order,
                           engine::TextAlign align = engine::TextAlign::Center) {
    engine::GameObject* g = Node(w, name, parent, at, size);
    auto* t = g->AddComponent<engine::Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetAlignment(align);
    t->SetColor(INK);
    t->SetSortingOrder(order);
    t->SetRaycastTarget(false);
    return t;
}

// The label shows a text code of the tables in the current language, and follows language changes.
inline engine::Text* Localized(engine::Text* label, const std::string& code) {
    Orvanta::SetText::Attach(label, code);
    return label;
}

// A pill button with a bold caption; the picture is its touch area and what its state tints.
inline engine::Button* PillButton(engine::World& w, const char* name, engine::GameObject* parent,
                                  const std::string& caption, engine::Vec2 at, engine::Vec2 size, int order,
                                  std::function<void()> onClick, const std::string& sprite = "Match/Button") {
    engine::Image* img = Picture(w, name, parent, sprite, at, size, order, true);
    img->SetPreserveAspect(false);
    auto* b = img->gameObject()->AddComponent<engine::Button>();
    b->pressedScale = 0.95f;
    if (onClick) b->onClick.Subscribe(std::move(onClick));
    Label(w, "Caption", img->gameObject(), caption, {0, 0}, {size.x * 0.92f, size.y * 0.75f}, size.y * 0.42f, order + 1)
        ->SetBold(true);
    return b;
}

// The caption of a pill button, shown from a text code.
inline engine::Button* LocalizedCaption(engine::Button* button, const std::string& code) {
    Localized(button->gameObject()->GetComponentsInChildren<engine::Text>(true).front(), code);
    return button;
}

}  // namespace scenekit
