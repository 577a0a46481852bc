// The demo scene: coloured quads, a spinning square, a filling bar and a label, all drawn by
// plain graphics. Pressing a square tints it, which shows the pointer reaching objects through the
// window's letterbox.
#include <cmath>
#include <string>

#include "app/Scenes.h"
#include "app/scenes/MatchScene.h"
#include "app/scenes/PlacementScene.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

using namespace engine;

// A graphic that draws a text in its rectangle.
class DemoLabel : public Graphic {
public:
    std::string text;
    float fontSize = 48;
    TextAlign align = TextAlign::Center;
    Color runColor = Color::White();

    void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const override {
        DrawItem item = BaseItem(ctx);
        item.kind = DrawItem::Kind::Text;
        item.runs = {TextRun{text, runColor, true}};
        item.fontSize = fontSize;
        item.align = align;
        out.push_back(std::move(item));
    }
};

// A rounded or partly filled rectangle.
class DemoShape : public Graphic {
public:
    float cornerRadius = 0;
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;

    void Populate(std::vector<DrawItem>& out, const DrawContext& ctx) const override {
        DrawItem item = BaseItem(ctx);
        item.cornerRadius = cornerRadius;
        item.fill = fill;
        item.fillAmount = fillAmount;
        item.fillOrigin = fillOrigin;
        out.push_back(std::move(item));
    }
};

class Spin : public Component {
public:
    float degreesPerSecond = 45;

protected:
    void Update() override { transform().SetLocalRotation(transform().localRotation() + degreesPerSecond * Time::deltaTime()); }
};

// Fills and empties its shape over a few seconds.
class Pulse : public Component {
protected:
    void Update() override {
        if (auto* shape = GetComponent<DemoShape>()) {
            t_ += Time::deltaTime();
            shape->fillAmount = 0.5f + 0.5f * std::sin(t_ * 1.5f);
        }
    }

private:
    float t_ = 0;
};

// A square that lights up while pressed and counts its clicks on the label.
class PressSquare : public Component {
public:
    Color idle, pressed;
    DemoLabel* label = nullptr;
    unsigned HandledPointerEvents() const override { return kPointerDown | kPointerUp | kPointerClick; }
    void OnPointerDown(PointerEventData&) override { GetComponent<Graphic>()->SetColor(pressed); }
    void OnPointerUp(PointerEventData&) override { GetComponent<Graphic>()->SetColor(idle); }
    void OnPointerClick(PointerEventData&) override {
        if (label) label->text = "Clicks: " + std::to_string(++clicks_);
    }

private:
    int clicks_ = 0;
};

GameObject* Rect(World& w, GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color color) {
    GameObject* g = w.CreateUI(name, parent);
    g->transform().SetAnchors({0, 0}, {0, 0});
    g->transform().SetAnchoredPosition(pos);
    g->transform().SetSizeDelta(size);
    g->AddComponent<DemoShape>()->SetColor(color);
    return g;
}

void BuildDemo(World& w) {
    GameObject* root = Canvas::CreateOverlay(w, "DemoCanvas")->gameObject();

    GameObject* title = w.CreateUI("Title", root);
    title->transform().SetAnchors({0, 0}, {0, 0});
    title->transform().SetAnchoredPosition({540, 1700});
    title->transform().SetSizeDelta({900, 160});
    auto* t = title->AddComponent<DemoLabel>();
    t->text = "Kelvast";
    t->fontSize = 120;
    t->SetRaycastTarget(false);

    GameObject* counter = w.CreateUI("Counter", root);
    counter->transform().SetAnchors({0, 0}, {0, 0});
    counter->transform().SetAnchoredPosition({540, 260});
    counter->transform().SetSizeDelta({900, 100});
    auto* label = counter->AddComponent<DemoLabel>();
    label->text = "Tap a square";
    label->fontSize = 56;
    label->runColor = Color::Hex(0xF4D35E);
    label->SetRaycastTarget(false);

    const Color palette[] = {Color::Hex(0x1F7A8C), Color::Hex(0xBFDBF7), Color::Hex(0xE1E5F2), Color::Hex(0xEE6C4D)};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            Color c = palette[(x + y) % 4];
            GameObject* sq = Rect(w, root, "Square", {240.f + 200.f * x, 700.f + 200.f * y}, {180, 180}, c);
            sq->GetComponent<DemoShape>()->cornerRadius = 24;
            auto* press = sq->AddComponent<PressSquare>();
            press->idle = c;
            press->pressed = Color::Hex(0xF4D35E);
            press->label = label;
        }
    }

    GameObject* spinner = Rect(w, root, "Spinner", {540, 1480}, {140, 140}, Color::Hex(0xEE6C4D));
    spinner->AddComponent<Spin>();
    spinner->GetComponent<DemoShape>()->SetRaycastTarget(false);

    Rect(w, root, "BarBack", {540, 480}, {800, 50}, Color::Hex(0x13315C))->GetComponent<Graphic>()->SetRaycastTarget(false);
    GameObject* bar = Rect(w, root, "Bar", {540, 480}, {800, 50}, Color::Hex(0x8BD7D2));
    auto* shape = bar->GetComponent<DemoShape>();
    shape->fill = FillMethod::Horizontal;
    shape->cornerRadius = 25;
    shape->SetRaycastTarget(false);
    bar->AddComponent<Pulse>();
}

}  // namespace

void RegisterScenes() {
    SceneManager::Register("Demo", BuildDemo);
    SceneManager::Register("Match", BuildMatchScene);
    SceneManager::Register("Placement", BuildPlacementScene);
}
