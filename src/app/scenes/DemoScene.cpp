// The engine's demonstration scene, on one screen-space canvas of 1080 x 1920 (positions are canvas
// pixels from the lower-left corner):
//   a title and a subtitle (two text sizes), a timer bar that a tween empties over and over,
//   a 10 x 10 board of SVG squares that fire when tapped (a splash or a hit, each with its sound),
//   a score line, and a button that fades an information panel in; tapping the panel fades it out.
#include "app/scenes/DemoScene.h"

#include <string>

#include "audio/AudioClips.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shell/GameServices.h"

namespace {

using namespace engine;

constexpr int BOARD = 10;
// The pitch exceeds the cell by 6, which is the gap between squares. Centres run from 108 to 108 +
// 9 * 96 = 972, so the board spans 63 to 1017 and is centred in the 1080 width.
constexpr float PITCH = 96;
constexpr float CELL = 90;
constexpr Vec2 BOARD_ORIGIN{108, 620};  // centre of the lower-left square
constexpr float TIMER_SECONDS = 12;
const Color INK = Color::Hex(0xE8F1F2);
const Color GOLD = Color::Hex(0xF6C344);

// Where the demo's fleet lies: one row string per board row, top row first.
constexpr const char* FLEET[BOARD] = {
    "##....#...", "......#...", "...#..#..#", "...#.....#", "...#......",
    ".........#", "#...###...", "#.........", "......#..#", "###...#...",
};

// Board rows count up from the bottom while FLEET is written top row first, hence the flip: (0, 0)
// reads the first character of the last string, a ship. Nothing checks the range, so x and y must
// be 0 to 9.
bool IsShip(int x, int y) { return FLEET[BOARD - 1 - y][x] == '#'; }

// Both anchors sit on the parent's lower-left corner, so positions are measured from there at
// every level: a child at {45, 45} of a 90-pixel square is in its middle. With the anchors
// together, the size delta is the actual size.
GameObject* Place(World& w, const char* name, GameObject* parent, Vec2 at, Vec2 size) {
    GameObject* g = w.CreateUI(name, parent);
    g->transform().SetAnchors({0, 0}, {0, 0});
    g->transform().SetAnchoredPosition(at);
    g->transform().SetSizeDelta(size);
    return g;
}

// An empty sprite name leaves the image without a sprite, for a plate that is coloured afterwards.
// Pictures ignore touches unless asked, so decoration does not take a tap meant for what lies
// under it.
Image* Picture(World& w, const char* name, GameObject* parent, const std::string& sprite, Vec2 at, Vec2 size,
               bool touchable = false) {
    auto* img = Place(w, name, parent, at, size)->AddComponent<Image>();
    if (!sprite.empty()) img->SetSprite(Resources::LoadSprite(sprite));
    img->SetRaycastTarget(touchable);
    return img;
}

Text* Label(World& w, const char* name, GameObject* parent, const std::string& text, Vec2 at, Vec2 size, float fontSize,
            Color color = INK) {
    auto* t = Place(w, name, parent, at, size)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(fontSize);
    t->SetAlignment(TextAlign::Center);
    t->SetColor(color);
    // A caption lies on top of its button or panel, so it must let the tap through to it.
    t->SetRaycastTarget(false);
    return t;
}

// Keeps the score and the sounds of the board.
class DemoBoard : public Component {
public:
    // Both pointers are borrowed and may stay null: Fire then still counts, but shows no text or
    // plays no sound.
    Text* score = nullptr;
    AudioSource* speaker = nullptr;
    AudioClipPtr splash, explosion;

    // The counters change before the line is written, so the text includes the shot just made. A
    // square calls this at most once, because it disables its own button first.
    void Fire(bool hit) {
        ++shots_;
        if (hit) ++hits_;
        if (score) score->SetText("Shots " + std::to_string(shots_) + "   Hits " + std::to_string(hits_) + " / 20");
        if (speaker) speaker->PlayOneShot(hit ? explosion : splash, hit ? 0.8f : 0.6f);
    }

private:
    int shots_ = 0, hits_ = 0;
};

// The outcome is settled while building: square (3, 2) is centred at {396, 812} and reads
// FLEET[7][3], a dot, so it gets the miss mark, hidden until the tap.
void BuildSquare(World& w, GameObject* board, DemoBoard* demo, int x, int y) {
    Vec2 at{BOARD_ORIGIN.x + PITCH * static_cast<float>(x), BOARD_ORIGIN.y + PITCH * static_cast<float>(y)};
    Image* water = Picture(w, "Square", board, "Match/Water", at, {CELL, CELL}, true);
    GameObject* square = water->gameObject();
    const bool ship = IsShip(x, y);
    Image* mark = Picture(w, ship ? "Hit" : "Miss", square, ship ? "Match/Hit" : "Match/Miss", {CELL / 2, CELL / 2},
                          {CELL * 0.9f, CELL * 0.9f});
    mark->gameObject()->SetActive(false);

    auto* button = square->AddComponent<Button>();
    // The handler holds the mark and the button as Refs so it can tell when they are gone. The
    // demo pointer is captured raw and must stay valid as long as the square can be tapped; it
    // belongs to the board, the square's parent.
    Ref<GameObject> markRef(mark->gameObject());
    Ref<Button> self(button);
    button->onClick.Subscribe([demo, markRef, self, ship] {
        if (!markRef || !self) return;
        // Disabling the button comes first, so one square cannot be fired at twice. The mark is
        // enlarged to 1.6 before the tween so that it shrinks onto the square; the OutBack ease
        // carries it slightly below 1 before it settles.
        self->SetInteractable(false);
        markRef->SetActive(true);
        markRef->transform().SetLocalScale({1.6f, 1.6f, 1});
        Tween::Scale(markRef.Get(), 1.f, 0.25f).SetEase(Ease::OutBack, 1.35f);
        demo->Fire(ship);
    });
}

// The opener must already have a Button, since the result of GetComponent is used unchecked.
void BuildPanel(World& w, GameObject* root, GameObject* opener) {
    GameObject* panel = Picture(w, "InfoPanel", root, "Match/Panel", {540, 1060}, {900, 620}, true)->gameObject();
    auto* group = panel->AddComponent<VisualGroup>();
    // The panel stays active and is hidden by its group alone. Alpha 0 would not be enough: it
    // lies across the board, from 750 to 1370 in height, and would take the taps meant for the
    // squares there.
    group->alpha = 0;
    group->blocksRaycasts = false;
    Label(w, "PanelTitle", panel, "How to play", {450, 500}, {800, 100}, 64, GOLD);
    auto* body = Label(w, "PanelBody", panel,
                       "Twenty squares hide a fleet.\nTap a square to fire at it.\nThe bar above the board is your "
                       "time.\n\nTap this panel to close it.",
                       {450, 260}, {800, 360}, 40);
    body->SetWrap(true);

    Ref<VisualGroup> groupRef(group);
    auto show = [groupRef](bool on) {
        if (!groupRef) return;
        // Touch blocking switches at once, not at the end of the fade, so a closing panel frees
        // the board immediately. The running fade is killed first; otherwise a quick open and
        // close would leave two tweens pulling the same alpha in opposite directions.
        groupRef->blocksRaycasts = on;
        Tween::Kill(groupRef.Get());
        Tween::Fade(groupRef.Get(), on ? 1.f : 0.f, 0.3f).SetEase(on ? Ease::OutQuad : Ease::InQuad);
    };
    opener->GetComponent<Button>()->onClick.Subscribe([show] { show(true); });
    panel->AddComponent<Button>()->onClick.Subscribe([show] { show(false); });
}

}  // namespace

void BuildDemoScene(World& w) {
    Kelvast::GameServices::Install(w);
    GameObject* root = Canvas::CreateOverlay(w, "DemoCanvas")->gameObject();

    Label(w, "Title", root, "Kelvast", {540, 1800}, {1000, 150}, 120, GOLD);
    Label(w, "Subtitle", root, "Tap the squares to find the fleet", {540, 1695}, {1000, 70}, 44);

    // The timer bar: a back plate and a fill the tween empties, again and again.
    Image* back = Picture(w, "TimerBack", root, "", {540, 1600}, {960, 44});
    back->SetColor(Color::Hex(0x13315C));
    back->SetCornerRadius(22);
    Image* fill = Picture(w, "TimerFill", root, "Match/TimerFill", {540, 1600}, {960, 44});
    fill->SetFillMethod(FillMethod::Horizontal);
    Ref<Image> fillRef(fill);
    // The tween reads and writes the fill through a Ref, so it does no harm once the image is
    // gone. It starts from 1 whatever the fill holds, and each restart jumps back to full; at 0.5
    // the bar shows 480 of its 960 pixels.
    Tween::To(fill, [fillRef] { return fillRef ? fillRef->fillAmount() : 0.f; },
              [fillRef](float v) {
                  if (fillRef) fillRef->SetFillAmount(v);
              },
              0.f, TIMER_SECONDS)
        .From(1.f)
        .SetLoops(-1, LoopType::Restart);

    // A node of zero size in the canvas corner: positions under it are therefore plain canvas
    // pixels, as BOARD_ORIGIN expects.
    GameObject* board = Place(w, "Board", root, {0, 0}, {0, 0});
    auto* demo = board->AddComponent<DemoBoard>();
    demo->score = Label(w, "Score", root, "Shots 0   Hits 0 / 20", {540, 470}, {1000, 80}, 52);
    demo->speaker = root->AddComponent<AudioSource>();
    demo->splash = Orvanta::AudioClips::Load("Sounds/missClip");
    demo->explosion = Orvanta::AudioClips::Load("Sounds/explosionClip0");
    for (int y = 0; y < BOARD; ++y)
        for (int x = 0; x < BOARD; ++x) BuildSquare(w, board, demo, x, y);

    GameObject* opener = Picture(w, "InfoButton", root, "Match/Button", {540, 300}, {440, 130}, true)->gameObject();
    // Added before BuildPanel runs, which looks this button up to subscribe to it.
    opener->AddComponent<Button>();
    Label(w, "InfoLabel", opener, "How to play", {220, 65}, {420, 100}, 48);
    BuildPanel(w, root, opener);
}
