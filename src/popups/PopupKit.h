#pragma once
// Building blocks for the popups of the app, on screen-space canvases of 1080 x 1920 pixels (a child's
// position is measured from its parent's centre).
//
//   CreateManager(world)       the PopupManager with its dimming background (a full-screen black veil on
//                              a canvas of its own that a tap on it closes the top popup through)
//   PopupBuilder               a titled panel with lines of text and a column of buttons:
//
//     auto* popup = PopupBuilder(world, "ExitPopup", "exit_title")
//                       .Message("exit_message")
//                       .Button("exit_quit", [] { ... })
//                       .CloseButton("exit_stay")
//                       .Build<ExitPopup>();
//
// Build creates the popup's root (a canvas for the stacking order, a visual group as its input switch,
// the component T) and the hidden window under it (popupObject). Texts are text codes of the tables and
// follow the language. What else a popup shows goes into body() after Build. Build inside the scene's
// build scope when T reads its fields in Awake (they are set after Build returns).
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"
#include "popups/Popup.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace Orvanta {

class PopupManager;

namespace PopupKit {

inline const engine::Color PANEL_INK = engine::Color::Hex(0xE8F1F2);
inline const engine::Color PANEL_GOLD = engine::Color::Hex(0xF6C344);
inline const engine::Color PANEL_MUTED = engine::Color::Hex(0xBFDBF7);

PopupManager* CreateManager(engine::World& world, float backgroundAlpha = 0.6f);

// Small pieces in canvas pixels, usable inside any popup window.
engine::GameObject* Node(engine::World& world, const char* name, engine::GameObject* parent, engine::Vec2 at,
                         engine::Vec2 size);
engine::Text* Label(engine::World& world, const char* name, engine::GameObject* parent, const std::string& textCode,
                    engine::Vec2 at, engine::Vec2 size, float fontSize, engine::Color color = PANEL_INK);
engine::Button* Button(engine::World& world, const char* name, engine::GameObject* parent, const std::string& textCode,
                       engine::Vec2 at, engine::Vec2 size, std::function<void()> onClick,
                       const std::string& sprite = "Match/Button");

}  // namespace PopupKit

class PopupBuilder {
public:
    PopupBuilder(engine::World& world, std::string name, std::string titleCode, engine::Vec2 panelSize = {900, 860});

    // A wrapped line of text under the title (or under the previous line).
    PopupBuilder& Message(std::string textCode, float height = 110, float fontSize = 40);
    // Room for content of the popup's own (counters, switches): body()'s children go there.
    PopupBuilder& Space(float height);
    // Buttons, in a column at the bottom of the panel, first one on top.
    PopupBuilder& Button(std::string textCode, std::function<void()> onClick, std::string sprite = "Match/Button");
    PopupBuilder& CloseButton(std::string textCode = "button_close");
    PopupBuilder& CanCloseWithBackButton(bool on);

    // An AnimatedPopUp gets its own faint background, and the panel as the part that scales.
    template <class T>
    T* Build() {
        engine::World::BuildScope scope(world_);  // T wakes once the window is in place
        engine::GameObject* root = MakeRoot();
        T* popup = root->AddComponent<T>();
        Finish(popup);
        return popup;
    }

    // After Build: the pieces made.
    engine::GameObject* root() const { return root_; }
    engine::GameObject* window() const { return window_; }
    engine::GameObject* body() const { return body_; }  // the panel's centre; the space lies below `contentTop()`
    float contentTop() const { return spaceTop_; }      // local y, in body(), where the Space starts
    const std::vector<engine::Button*>& buttons() const { return made_; }
    engine::Text* title() const { return title_; }

private:
    struct Row {
        enum class Kind { Message, Space } kind;
        std::string code;
        float height;
        float fontSize;
    };
    struct ButtonSpec {
        std::string code;
        std::function<void()> onClick;
        std::string sprite;
        bool closes;
    };
    engine::GameObject* MakeRoot();
    void Finish(Popup* popup);

    engine::World& world_;
    std::string name_, titleCode_;
    engine::Vec2 panelSize_;
    std::vector<Row> rows_;
    std::vector<ButtonSpec> buttonSpecs_;
    bool canCloseWithBack_ = true;
    engine::GameObject* root_ = nullptr;
    engine::GameObject* window_ = nullptr;
    engine::GameObject* body_ = nullptr;
    engine::Text* title_ = nullptr;
    float spaceTop_ = 0;
    std::vector<engine::Button*> made_;
};

}  // namespace Orvanta
