/*
 * Builds popup windows in code from nodes, labels and buttons. The PopupBuilder methods that
 * describe content only record rows and button specs; MakeRoot then creates the canvas object, and
 * Finish lays out the parts and links them to the popup. MakeRoot has to run before Finish, which
 * works on root_. Rows run down from the title, while the buttons are placed from the lower edge,
 * so the two groups do not depend on each other and panelSize_ must leave room for both.
 */
#include "popups/PopupKit.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localization/SetText.h"
#include "popups/AnimatedPopUp.h"
#include "popups/PopupManager.h"

namespace Orvanta {

namespace PopupKit {

engine::GameObject* Node(engine::World& world, const char* name, engine::GameObject* parent, engine::Vec2 at,
                         engine::Vec2 size) {
    engine::GameObject* g = world.CreateUI(name, parent);
    g->transform().SetSizeDelta(size);
    // The position is local, so coordinates count from the parent and not from the canvas.
    g->transform().SetLocalPosition({at.x, at.y, 0});
    return g;
}

engine::Text* Label(engine::World& world, const char* name, engine::GameObject* parent, const std::string& textCode,
                    engine::Vec2 at, engine::Vec2 size, float fontSize, engine::Color color) {
    auto* t = Node(world, name, parent, at, size)->AddComponent<engine::Text>();
    t->SetFontSize(fontSize);
    t->SetAlignment(engine::TextAlign::Center);
    t->SetColor(color);
    // A caption lies over its button, so it must let the taps through.
    t->SetRaycastTarget(false);
    // Without a code no SetText is attached, and the text is left to the caller.
    if (!textCode.empty()) SetText::Attach(t, textCode);
    return t;
}

engine::Button* Button(engine::World& world, const char* name, engine::GameObject* parent, const std::string& textCode,
                       engine::Vec2 at, engine::Vec2 size, std::function<void()> onClick, const std::string& sprite) {
    engine::GameObject* g = Node(world, name, parent, at, size);
    auto* img = g->AddComponent<engine::Image>();
    img->SetSprite(engine::Resources::LoadSprite(sprite));
    img->SetRaycastTarget(true);
    auto* b = g->AddComponent<engine::Button>();
    b->pressedScale = 0.95f;
    // An empty function is not subscribed, because calling an empty std::function throws.
    if (onClick) b->onClick.Subscribe(std::move(onClick));
    // The caption scales with the button: 560 x 120 gives a box of 515.2 x 90 and a font size of
    // 50.4.
    Label(world, "Caption", g, textCode, {0, 0}, {size.x * 0.92f, size.y * 0.75f}, size.y * 0.42f)->SetBold(true);
    return b;
}

PopupManager* CreateManager(engine::World& world, float backgroundAlpha) {
    engine::World::BuildScope scope(world);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world, "PopupBackground");
    engine::GameObject* root = canvas->gameObject();
    auto* group = root->AddComponent<engine::VisualGroup>();
    engine::GameObject* veil = Node(world, "Veil", root, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    auto* img = veil->AddComponent<engine::Image>();
    img->SetColor({0, 0, 0, backgroundAlpha});
    // The veil covers the whole canvas and takes raycasts, so taps that miss a popup land on it
    // and not on the screen below.
    img->SetRaycastTarget(true);
    auto* button = veil->AddComponent<engine::Button>();
    button->pressedColor = engine::Color::White();  // the veil does not flash when tapped
    auto* manager = world.Create("PopupManager")->AddComponent<PopupManager>();
    manager->popupBackground = group;
    manager->popupBackgroundCanvas = canvas;
    manager->buttonBackground = button;
    return manager;
}

}  // namespace PopupKit

PopupBuilder::PopupBuilder(engine::World& world, std::string name, std::string titleCode, engine::Vec2 panelSize)
    : world_(world), name_(std::move(name)), titleCode_(std::move(titleCode)), panelSize_(panelSize) {}

PopupBuilder& PopupBuilder::Message(std::string textCode, float height, float fontSize) {
    rows_.push_back({Row::Kind::Message, std::move(textCode), height, fontSize});
    return *this;
}

PopupBuilder& PopupBuilder::Space(float height) {
    rows_.push_back({Row::Kind::Space, {}, height, 0});
    return *this;
}

PopupBuilder& PopupBuilder::Button(std::string textCode, std::function<void()> onClick, std::string sprite) {
    buttonSpecs_.push_back({std::move(textCode), std::move(onClick), std::move(sprite), false});
    return *this;
}

PopupBuilder& PopupBuilder::CloseButton(std::string textCode) {
    // The click is left empty because the popup is not known yet; the true flag makes Finish
    // supply one that closes it.
    buttonSpecs_.push_back({std::move(textCode), {}, "Match/ButtonBlue", true});
    return *this;
}

PopupBuilder& PopupBuilder::CanCloseWithBackButton(bool on) {
    canCloseWithBack_ = on;
    return *this;
}

engine::GameObject* PopupBuilder::MakeRoot() {
    engine::World::BuildScope scope(world_);
    engine::Canvas* canvas = engine::Canvas::CreateOverlay(world_, name_);
    // Kept for Finish, which looks up the canvas and the group on this object again by type.
    root_ = canvas->gameObject();
    root_->AddComponent<engine::VisualGroup>();
    return root_;
}

void PopupBuilder::Finish(Popup* popup) {
    engine::World::BuildScope scope(world_);
    using PopupKit::Label;
    using PopupKit::Node;
    popup->canvas = root_->GetComponent<engine::Canvas>();
    popup->raycaster = root_->GetComponent<engine::VisualGroup>();
    popup->_canCloseWithBackButton = canCloseWithBack_;
    popup->screenName = name_;

    window_ = Node(world_, "Window", root_, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight});
    popup->popupObject = window_;
    // Null for a plain popup, which then gets no background of its own and is shown and hidden
    // through popupObject alone.
    auto* animated = dynamic_cast<AnimatedPopUp*>(popup);
    if (animated) {
        auto* dim = Node(world_, "Background", window_, {0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight})
                        ->AddComponent<engine::Image>();
        dim->SetColor({0, 0, 0, 0.25f});
        dim->SetRaycastTarget(false);  // taps go on to the stack's background
        animated->_canvas = window_;
        animated->_bgColor = dim;
    }
    // A rounded panel with a light rim, drawn as two plain rectangles so that any size keeps its corners.
    body_ = Node(world_, "Panel", window_, {0, 0}, panelSize_);
    auto* rim = body_->AddComponent<engine::Image>();
    rim->SetColor(engine::Color::Hex(0x3F7CAC));
    rim->SetCornerRadius(56);
    rim->SetRaycastTarget(true);  // a tap on the panel is not a tap on the background
    // 24 less in each direction leaves 12 of the rim visible on every side, and the smaller radius
    // follows the curve of the outer one.
    auto* face = Node(world_, "Face", body_, {0, 0}, {panelSize_.x - 24, panelSize_.y - 24})->AddComponent<engine::Image>();
    face->SetColor(engine::Color::Hex(0x13315C));
    face->SetCornerRadius(46);
    if (animated) animated->_popUp = body_;

    const float top = panelSize_.y / 2;
    // y counts upward from the panel's centre. A panel 800 high has its top at 400, the title's
    // centre at 305 and the first row's upper edge at 225.
    float y = top - 95;
    title_ = Label(world_, "Title", body_, titleCode_, {0, y}, {panelSize_.x - 80, 100}, 64, PopupKit::PANEL_GOLD);
    title_->SetBold(true);
    y -= 80;
    int line = 0;
    for (const Row& row : rows_) {
        if (row.kind == Row::Kind::Space) {
            // Only the first Space row sets this, so further ones do not move it.
            if (spaceTop_ == 0) spaceTop_ = y;
            y -= row.height;
            continue;
        }
        const std::string label = "Line" + std::to_string(line++);
        // y is the row's upper edge but a label is placed by its centre, hence the half height:
        // from y 225 a row 100 high is centred at 175 and the next begins at 125.
        Label(world_, label.c_str(), body_, row.code, {0, y - row.height / 2}, {panelSize_.x - 100, row.height},
              row.fontSize, PopupKit::PANEL_MUTED);
        y -= row.height;
    }
    // Without a Space row, the place below the last message is used.
    if (spaceTop_ == 0) spaceTop_ = y;

    constexpr float BUTTON_H = 120, GAP = 24;
    // The number of buttons under the first. The empty case is split off because size() is
    // unsigned and 0 - 1 would wrap to a huge value.
    const float below = buttonSpecs_.empty() ? 0.f : static_cast<float>(buttonSpecs_.size() - 1);
    // Worked out from the bottom so that the last button ends 60 above the panel's edge. With two
    // buttons in a panel 800 high the first is centred at -400 + 60 + 60 + 144 = -136 and the
    // second at -280, so its lower edge is at -340.
    float by = -top + 60 + BUTTON_H / 2 + (BUTTON_H + GAP) * below;
    engine::Ref<Popup> self(popup);
    for (ButtonSpec& spec : buttonSpecs_) {
        std::function<void()> click = spec.onClick;
        // The click goes through a Ref, so a tap after the popup is gone does nothing.
        if (spec.closes) click = [self] {
                if (Popup* p = self.Get()) p->Close();
            };
        // The number counts close buttons too: a button that follows one close button is named
        // Button1.
        const std::string name = spec.closes ? "Close" : "Button" + std::to_string(made_.size());
        made_.push_back(
            PopupKit::Button(world_, name.c_str(), body_, spec.code, {0, by}, {560, BUTTON_H}, std::move(click), spec.sprite));
        by -= BUTTON_H + GAP;
    }
    // Only the window is switched off. root_ stays active, since a closed popup may still need its
    // Update.
    window_->SetActive(false);
}

}  // namespace Orvanta
