// The end-of-match windows: a dimming veil that takes every touch, then the window's own elements
// (sorting orders 1 to 12 within the window's canvas).
#include "app/scenes/EndWindowViews.h"

#include <string>

#include "app/scenes/MatchScene.h"
#include "app/scenes/SceneKit.h"
#include "data/CoinTextUpdater.h"
#include "data/DataAccess.h"
#include "data/LoseWindow.h"
#include "data/Screens.h"
#include "data/WinWindow.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "localization/SetText.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/AIPlayer.h"
#include "match/MatchController.h"
#include "match/ShipInGame.h"
#include "placement/GridPrematch.h"
#include "shell/GameManager.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Text;
using engine::Vec2;
using engine::World;
using namespace Kelvast;
using namespace scenekit;

namespace {

// Home and play again stand clear of the standard banner's room (a collapsed banner leaves them free).
constexpr float BOTTOM_BUTTONS_Y = BANNER_ROOM_PX + 105;

constexpr int WINDOW_CANVAS_ORDER = 40;
// Anchors for AnchoredNode. Offsets from TOP are negative to go down and those from BOTTOM
// positive to go up, so elements keep their distance from that screen edge when the canvas height
// changes.
const Vec2 TOP{0.5f, 1.f};
const Vec2 BOTTOM{0.5f, 0.f};
const Vec2 CENTRE{0.5f, 0.5f};

// A rect object anchored at one point of its parent, placed by its anchored position.
GameObject* AnchoredNode(World& w, const char* name, GameObject* parent, Vec2 anchor, Vec2 at, Vec2 size,
                         Vec2 pivot = {0.5f, 0.5f}) {
    // The position given is that of the pivot, which is also the point the node turns and scales
    // about. That is why the flags and the hanging sign pass their own pivot.
    GameObject* g = w.CreateUI(name, parent);
    g->transform().SetAnchors(anchor, anchor);
    g->transform().SetPivot(pivot);
    g->transform().SetSizeDelta(size);
    g->transform().SetAnchoredPosition(at);
    return g;
}

// Lets the sprite fill its whole rectangle, even if that distorts it, and returns the same image
// so the call can wrap Picture.
Image* Stretch(Image* img) {
    img->SetPreserveAspect(false);
    return img;
}

// The window's root: its own overlay canvas, or a child filling `parent`; the veil under everything.
GameObject* WindowRoot(World& w, const char* name, GameObject* parent) {
    GameObject* root = nullptr;
    if (parent) {
        root = w.CreateUI(name, parent);
        // Anchors at opposite corners with a zero size delta make the rectangle equal to the
        // parent's, whatever its size.
        root->transform().SetAnchors({0, 0}, {1, 1});
        root->transform().SetSizeDelta({0, 0});
        root->transform().SetAnchoredPosition({0, 0});
    } else {
        root = engine::Canvas::CreateOverlay(w, name, WINDOW_CANVAS_ORDER)->gameObject();
    }
    GameObject* veil = w.CreateUI("Veil", root);
    veil->transform().SetAnchors({0, 0}, {1, 1});
    veil->transform().SetSizeDelta({0, 0});
    auto* img = veil->AddComponent<Image>();
    img->SetColor(Color::Hex(0x06142B, 0.72f));
    // The window's other elements use orders from 1 up, so the veil stays beneath them and does
    // not cover their buttons.
    img->SetSortingOrder(0);
    img->SetRaycastTarget(true);  // the finished match behind takes no touch
    return root;
}

// The code is a localization key, not the text to show: the label is made empty and Localized
// gives it its words.
Text* CanvasLabel(World& w, const char* name, GameObject* parent, const std::string& code, Vec2 at, Vec2 size,
                  float fontSize, int order, Color color = INK) {
    Text* t = Localized(Label(w, name, parent, "", at, size, fontSize, order), code);
    t->SetColor(color);
    t->SetBold(true);
    return t;
}

// The balance at the top; touching it opens the coin shop.
GameObject* CoinsButton(World& w, GameObject* root) {
    GameObject* g = AnchoredNode(w, "CoinsButton", root, TOP, {330, -90}, {320, 100});
    Image* pill = Picture(w, "Pill", g, "", {0, 0}, {320, 100}, 5, true);
    pill->SetColor(Color::Hex(0x13315C));
    pill->SetCornerRadius(50);
    auto* b = g->AddComponent<engine::Button>();
    // The button sits on the outer node, which has no image of its own, so the pill is named as
    // its graphic; the pill is also the part that takes touches.
    b->targetGraphic = pill;
    b->pressedScale = 0.95f;
    b->onClick.Subscribe([] {
        // A press while the shop is already the active layer does nothing, so it is not opened a
        // second time.
        if (Screens::ActiveLayer() != Kelvast_Layer::Shop) Screens::ChangeLayer(Kelvast_Layer::Shop);
    });
    Image* coin = Picture(w, "Coin", g, "Match/Coin", {-110, 0}, {76, 76}, 6);
    Text* amount = Label(w, "Amount", g, "", {40, 0}, {200, 80}, 50, 6);
    amount->SetBold(true);
    amount->SetColor(GOLD);
    CoinTextUpdater::Attach(g, amount, coin->gameObject());
    return g;
}

// Home and play again, side by side.
void BottomButtons(World& w, GameObject* parent, EndWindow* window) {
    // Both handlers go through a Ref, so a press that arrives after the window is destroyed is
    // ignored.
    engine::Ref<EndWindow> self(window);
    Image* home = Picture(w, "Home", parent, "EndWindow/Home", {-330, 0}, {170, 170}, 11, true);
    auto* hb = home->gameObject()->AddComponent<engine::Button>();
    hb->pressedScale = 0.93f;
    hb->onClick.Subscribe([self] {
        if (EndWindow* win = self.Get()) win->PressHome();
    });
    // The pill spans -170 to 390 and the home picture -415 to -245, which leaves 75 pixels between
    // them.
    engine::Button* again = PillButton(w, "PlayAgain", parent, "", {110, 0}, {560, 150}, 11, [self] {
        if (EndWindow* win = self.Get()) win->PressPlayAgain();
    });
    LocalizedCaption(again, "button_play_again");
}

// "Coins earned", the coin and the amount the window counts up.
void CoinsLine(World& w, GameObject* parent, EndWindow* window, float y, int order) {
    // The title goes 80 above y, the coin and the amount 20 below it. The win panel passes 70,
    // giving 150 and 50 from the panel's centre; the lose window passes -360, giving -280 and
    // -380.
    CanvasLabel(w, "CoinsTitle", parent, "end_coins_earned", {0, y + 80}, {680, 70}, 46, order);
    Picture(w, "Coin", parent, "Match/Coin", {-120, y - 20}, {110, 110}, order);
    Text* amount = Label(w, "CoinsEarned", parent, "0", {70, y - 20}, {280, 120}, 96, order);
    amount->SetBold(true);
    amount->SetColor(GOLD);
    // Left alignment keeps the first digit beside the coin while the number grows longer.
    amount->SetAlignment(engine::TextAlign::Left);
    window->coinsText = amount;
}

// The rewarded offer's caption: "{0}" in the text is the economy table's multiplier.
class MultiplierText : public Orvanta::SetText {
protected:
    // Runs on the text about to be shown, so the placeholder is filled in whichever language
    // supplied it. With a multiplier of 3, "x{0}" becomes "x3"; a text without the placeholder
    // passes unchanged.
    void ApplyText(const std::string& text) override {
        std::string out = text;
        const std::string number = std::to_string(DataAccess::GetRewardedMultiplier());
        // The search resumes behind the inserted number, so every placeholder is replaced and
        // inserted text is not scanned again.
        for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size()))
            out.replace(at, 3, number);
        SetText::ApplyText(out);
    }
};

// A confetti sheet that drifts down over the top of the window while it is shown.
engine::Template ConfettiTemplate() {
    // Stands in for a prefab: every call builds a new sheet under the given parent. The lambda
    // captures nothing, so it can be kept and called long after this function returns.
    return [](GameObject* parent) {
        World& w = World::Get();
        GameObject* g = AnchoredNode(w, "Confetti", parent, TOP, {0, -380}, {1080, 700});
        Image* sheet = Picture(w, "Sheet", g, "EndWindow/Confetti", {0, 0}, {1080, 700}, 9);
        Stretch(sheet);
        // The sheet moves 80 pixels, from -380 to -460, and back again without end, since the loop
        // count is -1.
        engine::Tween::AnchorPosY(g, -460.f, 2.4f).SetEase(engine::Ease::InOutSine).SetLoops(-1, engine::LoopType::Yoyo);
        return g;
    };
}

}  // namespace

// Builds the tree and hands its parts to the WinWindow component through its fields. Each group,
// such as the ribbon with its title, has a node of its own, so it can be moved, scaled or hidden
// as one piece.
GameObject* BuildWinWindow(World& w, GameObject* parent) {
    World::BuildScope scope(w);
    GameObject* root = WindowRoot(w, "WinWindow", parent);
    auto* window = root->AddComponent<WinWindow>();

    Image* rays = Picture(w, "Rays", AnchoredNode(w, "Background", root, TOP, {0, -470}, {1150, 1150}), "EndWindow/Rays",
                          {0, 0}, {1150, 1150}, 1);
    window->_BackgroundImage = rays;
    // Centred on the screen's top edge and 10 high, its own top is 5 above the screen; a sheet
    // from the template, anchored there at -380, therefore starts with its centre 375 below the
    // edge.
    window->confettiContainer = AnchoredNode(w, "ConfettiContainer", root, TOP, {0, 0}, {1080, 10});
    window->confettiPrefab = ConfettiTemplate();

    GameObject* wings = AnchoredNode(w, "Wings", root, TOP, {0, -440}, {1000, 300});
    Picture(w, "Picture", wings, "EndWindow/Wings", {0, 0}, {1000, 300}, 3);
    window->_Wings = wings;

    GameObject* title = AnchoredNode(w, "WinText", root, TOP, {0, -700}, {800, 160});
    Stretch(Picture(w, "Ribbon", title, "EndWindow/Ribbon", {0, 0}, {800, 160}, 4));
    CanvasLabel(w, "Title", title, "win_title", {0, 8}, {600, 110}, 86, 5);
    window->_WinText = title;

    window->_CoinsButton = CoinsButton(w, root);

    GameObject* panel = AnchoredNode(w, "CoinsEarnedPanel", root, CENTRE, {0, -40}, {780, 440});
    Stretch(Picture(w, "Panel", panel, "EndWindow/PanelGold", {0, 0}, {780, 440}, 6));
    CoinsLine(w, panel, window, 70, 7);
    engine::Ref<EndWindow> self(static_cast<EndWindow*>(window));
    engine::Button* rewarded = PillButton(w, "Rewarded", panel, "", {0, -140}, {600, 120}, 7, [self] {
        if (EndWindow* win = self.Get()) win->PressRewarded();
    }, "EndWindow/ButtonGreen");
    // Picks up the caption PillButton made, even if inactive. There must be one, because front()
    // on an empty list is undefined. It is then moved right to span -200 to 280, leaving the left
    // end for the video picture.
    Text* offer = rewarded->gameObject()->GetComponentsInChildren<Text>(true).front();
    offer->transform().SetLocalPosition({40, 0, 0});
    offer->transform().SetSizeDelta({480, 90});
    offer->SetFontSize(38);
    // MultiplierText is used here instead of the usual caption helper because this text carries a
    // placeholder.
    offer->gameObject()->AddComponent<MultiplierText>()->SetTextCode("end_multiply_coins");
    Picture(w, "Video", rewarded->gameObject(), "EndWindow/Video", {-235, 0}, {80, 66}, 8);
    // The offer starts hidden, and nothing in this function shows it; the window gets the object
    // to do so.
    rewarded->gameObject()->SetActive(false);
    window->_RewardedButton = rewarded->gameObject();
    window->_CoinsEarnedPanel = panel;

    // The offset is half the height, so the waves rest exactly on the screen's bottom edge. The
    // buttons over them use order 11 against 9.
    GameObject* bottomBack = AnchoredNode(w, "BottomBackground", root, BOTTOM, {0, 260}, {1080, 520});
    Stretch(Picture(w, "Waves", bottomBack, "EndWindow/Waves", {0, 0}, {1080, 520}, 9));
    window->_BottomBackground = bottomBack;
    GameObject* bottomButtons = AnchoredNode(w, "BottomButtons", root, BOTTOM, {0, BOTTOM_BUTTONS_Y}, {1000, 180});
    BottomButtons(w, bottomButtons, window);
    window->_BottomButtons = bottomButtons;

    // The finished window is returned inactive, so it must be activated before it can be seen or
    // touched.
    root->SetActive(false);
    return root;
}

GameObject* BuildLoseWindow(World& w, GameObject* parent) {
    World::BuildScope scope(w);
    GameObject* root = WindowRoot(w, "LoseWindow", parent);
    auto* window = root->AddComponent<LoseWindow>();

    GameObject* background = w.CreateUI("BackgroundGroup", root);
    background->transform().SetAnchors({0, 0}, {1, 1});
    background->transform().SetSizeDelta({0, 0});
    // One group over the sea, flags, floatie and coins lets them fade together. The sign, the
    // balance and the bottom buttons are children of the root instead, so its alpha does not
    // affect them.
    window->_BackgroundGroup = background->AddComponent<engine::VisualGroup>();
    Stretch(Picture(w, "Waves", AnchoredNode(w, "Sea", background, BOTTOM, {0, 260}, {1080, 520}), "EndWindow/Waves",
                    {0, 0}, {1080, 520}, 1));

    // The flags stand on either side of the sign and wave about the foot of their poles.
    GameObject* leftFlag = AnchoredNode(w, "LeftFlag", background, TOP, {-400, -700}, {200, 300}, {0.1f, 0.f});
    Picture(w, "Picture", leftFlag, "EndWindow/Flag", {0, 0}, {200, 300}, 2);
    window->_LeftFlag = leftFlag;
    GameObject* rightFlag = AnchoredNode(w, "RightFlag", background, TOP, {400, -700}, {200, 300}, {0.1f, 0.f});
    // The mirror turns about the pivot at the pole's foot, which stays at 400. The left flag
    // covers -420 to -220 and this one 220 to 420, so the two are symmetrical.
    rightFlag->transform().SetLocalScale(engine::Vec3(-1, 1, 1));
    Picture(w, "Picture", rightFlag, "EndWindow/Flag", {0, 0}, {200, 300}, 2);
    window->_RightFlag = rightFlag;

    GameObject* floatie = AnchoredNode(w, "Floatie", background, CENTRE, {0, -60}, {320, 320});
    Picture(w, "Picture", floatie, "EndWindow/Floatie", {0, 0}, {320, 320}, 3);
    window->_Floatie = floatie;
    CoinsLine(w, background, window, -360, 4);

    // The sign hangs from its ropes: it swings about its top edge.
    GameObject* sign = AnchoredNode(w, "HangingSign", root, TOP, {0, -300}, {700, 420}, {0.5f, 1.f});
    Picture(w, "Picture", sign, "EndWindow/Sign", {0, 0}, {700, 420}, 6);
    // The texts are children of the sign, so they swing with it.
    CanvasLabel(w, "Title", sign, "lose_title", {0, -30}, {560, 110}, 90, 7, CORAL);
    CanvasLabel(w, "Line", sign, "lose_message", {0, -120}, {580, 60}, 36, 7);
    window->_HangingSign = sign;

    window->_CoinsButton = CoinsButton(w, root);

    GameObject* bottomButtons = AnchoredNode(w, "BottomButtons", root, BOTTOM, {0, BOTTOM_BUTTONS_Y}, {1000, 180});
    BottomButtons(w, bottomButtons, window);

    root->SetActive(false);
    return root;
}

namespace {

// Finishes the preview's match as soon as its fleets are on the boards, then opens the window.
class ResultPreview : public engine::Component {
public:
    bool win = true;
    engine::Ref<MatchController> controller;
    engine::Ref<GameManager> manager;

protected:
    void Update() override {
        MatchController* mc = controller.Get();
        GameManager* gm = manager.Get();
        // Tried again each frame until the controller, both players and both fleets exist; done_
        // then keeps the result from being applied twice.
        if (done_ || !mc || !gm || !mc->localPlayer || !mc->aiPlayer) return;
        // A player's _Grid is the board that player fires at, so the local player's grid holds the
        // enemy ships and the AI's grid holds the local player's own.
        GridPlayer* enemy = mc->localPlayer->_Grid.Get();
        GridPlayer* own = mc->aiPlayer->_Grid.Get();
        if (!enemy || !own || enemy->ShipsInGame.empty() || own->ShipsInGame.empty()) return;
        done_ = true;
        int afloat = 0;
        for (auto& s : enemy->ShipsInGame) s->_Sunk = win;
        // On a win the first three own ships stay afloat and the rest sink: five ships give
        // afloat, afloat, afloat, sunk, sunk. On a loss the left side is already true, so all of
        // them sink, while no enemy ship does.
        for (auto& s : own->ShipsInGame) s->_Sunk = !win || afloat++ >= 3;
        // Play is stopped and the winner recorded before the layer changes, so whatever reacts to
        // the new layer finds the match already decided.
        mc->localPlayer->PlayingMatch = false;
        mc->aiPlayer->PlayingMatch = false;
        mc->LocalWinner = win;
        gm->ChangeLayer(win ? Kelvast_Layer::Win : Kelvast_Layer::Lose);
    }

private:
    bool done_ = false;
};

void BuildResultPreview(World& world, bool win) {
    MatchObjects m = BuildMatchScreen(world);
    GameManager* gm = m.gameManager.Get();
    // The match screen may bring its own result windows. They are destroyed before the fields are
    // overwritten, as otherwise they would remain in the world beside the new ones.
    if (GameObject* old = gm->WinWindow.Get()) world.Destroy(old);
    if (GameObject* old = gm->LoseWindow.Get()) world.Destroy(old);
    // Without a parent, each window gets its own overlay canvas at WINDOW_CANVAS_ORDER.
    gm->WinWindow = BuildWinWindow(world);
    gm->LoseWindow = BuildLoseWindow(world);
    {
        World::BuildScope scope(world);
        auto* preview = world.Create("ResultPreview")->AddComponent<ResultPreview>();
        preview->win = win;
        preview->controller = m.controller;
        preview->manager = m.gameManager;
    }
    // The fleets are dealt and an opponent generated before the Game layer opens, since the match
    // starts from them. ResultPreview then waits for the ships to appear and ends the match.
    MatchSetup::DealRandomFleets(*m.placement);
    DataAccess::GenerateNewRandomOpponent();
    gm->ChangeLayer(Kelvast_Layer::Game);
}

}  // namespace

void BuildWinWindowScene(World& world) { BuildResultPreview(world, true); }
void BuildLoseWindowScene(World& world) { BuildResultPreview(world, false); }
