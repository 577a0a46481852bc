// The screen-layer controller over small stand-in layers: what each layer shows and which banner call
// it makes, the 40 s rule for the interstitial at the menu, the popup layers going back when their popup
// closes, the guarded button actions, and the fades' callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/Ads.h"
#include "analytics/EventManager.h"
#include "data/DataAccess.h"
#include "data/MatchServices.h"
#include "engine/Prefs.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "popups/Popup.h"
#include "popups/PopupKit.h"
#include "popups/PopupManager.h"
#include "shell/Fades.h"
#include "shell/GameManager.h"
#include "shell/Kelvast_SetLayerOnPopup.h"
#include "ads/AdsPopups.h"
#include "popups/RemoteConfigPopup.h"
#include "popups/RemoteConfigPopupsManager.h"

using namespace Kelvast;
using L = Kelvast_Layer;

namespace {

// Records every banner and interstitial call, in order.
class RecordingAds : public Orvanta::IAdsProvider {
public:
    std::vector<std::string> calls;
    bool IsRewardedAdLoaded() override { return false; }
    void ShowRewarded(std::function<void()>) override {}
    void ShowBanner(bool collapsible) override { calls.push_back(collapsible ? "collapsible" : "banner"); }
    void DestroyBanner() override { calls.push_back("destroy"); }
    void ShowInterstitialAd() override { calls.push_back("interstitial"); }
    // Answers only whether an interstitial is to be expected. ShowInterstitialAd() records its
    // call whatever this says.
    bool WillInterstitialBeShown() override { return willShow; }
    bool willShow = false;
};

// Builds a GameManager whose layers are empty named objects, with four real popups and a fade
// overlay, so a test can compare plain strings of what is on, which ad calls were made and which
// popup is open.
class ScreenLayers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig::ForTests(5));
        DataAccess::ResetRunState();
        Orvanta::Ads::SetProvider(&ads);
        engine::World& w = eng->world();
        // Keeps everything below asleep until SetUp() ends, so the GameManager wakes with its
        // layers, popups and fades already assigned.
        engine::World::BuildScope scope(w);
        Orvanta::PopupKit::CreateManager(w);
        gm = w.Create("GameManager")->AddComponent<GameManager>();
        // Read anew at each call, so a test moves time by assigning clock. Its initial 100 lies
        // past the 40 s limit, which is why menu changes ask for an interstitial unless a test
        // lowers it.
        gm->realtimeSinceStartup = [this] { return clock; };
        // The pairs hold pointers to the manager's fields, so one loop can both fill a field and
        // record the object under its name.
        for (auto [field, name] : {std::pair{&gm->MainMenu, "menu"}, {&gm->FindingMatch, "search"},
                                   {&gm->PreMatch, "placement"}, {&gm->Game, "match"}, {&gm->WinWindow, "win"},
                                   {&gm->LoseWindow, "lose"}}) {
            *field = w.Create(name);
            // The order of insertion is the order in which Shown() lists names; the expected
            // strings depend on it.
            objects.emplace_back(name, *field);
        }
        for (auto [field, name] : {std::pair{&gm->settingsPopup, "Settings"}, {&gm->coinShopPopup, "Shop"},
                                   {&gm->avatarStorePopup, "AvatarStore"}, {&gm->shipStorePopup, "ShipStore"}}) {
            Orvanta::Popup* p = Orvanta::PopupBuilder(w, name, "button_ok").CloseButton().Build<Orvanta::Popup>();
            // This component is what moves the layer on when its popup closes; without it the
            // manager would stay on the popup's layer.
            p->gameObject()->AddComponent<Kelvast_SetLayerOnPopup>()->popup = p;
            *field = p;
        }
        engine::Canvas* overlay = engine::Canvas::CreateOverlay(w, "FadeCanvas", 30000);
        // As a raycast target the full-screen image can catch input, which the fades switch
        // through blocksRaycasts.
        overlay->gameObject()->AddComponent<engine::Image>()->SetRaycastTarget(true);
        fades = w.Create("Fades")->AddComponent<Fades>();
        fades->_fadeCanvas = overlay->gameObject()->AddComponent<engine::VisualGroup>();
        // Hidden at first, so it is up to a fade to switch the overlay on.
        overlay->gameObject()->SetActive(false);
        gm->_Fades = fades;
    }
    void TearDown() override {
        // The engine has to go first. Members are destroyed in reverse order, so left to the
        // destructor it would outlive ads, the provider its components call.
        eng.reset();
        Orvanta::Ads::SetProvider(nullptr);
        Screens::ResetToDefaults();
        DataAccess::ResetRunState();
        engine::Log::SetEchoLevel(engine::LogLevel::Info);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng->Step(1.f / 60);
    }
    void FadeAway() {
        // Steps no frame when nothing fades. The bound of 200 frames, about 3.3 s, makes a fade
        // that never ends fail a later check instead of hanging the test.
        for (int i = 0; i < 200 && fades->IsFading(); ++i) eng->Step(1.f / 60);
    }
    // The names of the layer objects that are on, in table order.
    std::string Shown() const {
        std::string out;
        for (auto& [name, ref] : objects)
            if (ref->activeSelf()) out += (out.empty() ? "" : " ") + name;
        return out;
    }
    // Empties the record as it reads it, so each call reports only what happened since the one
    // before, or since a test cleared the list.
    std::string AdCalls() {
        std::string out;
        for (auto& c : ads.calls) out += (out.empty() ? "" : " ") + c;
        ads.calls.clear();
        return out;
    }
    std::string OpenPopup() const {
        Orvanta::Popup* top = Orvanta::PopupManager::Instance()->Top();
        return top ? top->gameObject()->name() : "";
    }

    std::unique_ptr<engine::Engine> eng;
    RecordingAds ads;
    GameManager* gm = nullptr;
    Fades* fades = nullptr;
    std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> objects;
    double clock = 100;
};

TEST_F(ScreenLayers, EveryLayerShowsItsObjectsMakesItsBannerCallAndOpensItsPopup) {
    // The expected state of each layer. Win and Lose leave the match on behind their window, and
    // the popup layers switch no object and make no ad call. The menu row includes an interstitial
    // because the clock stands at 100.
    const struct {
        L layer;
        const char* shown;  // with every object on before the change
        const char* ads;
        const char* popup;
    } rows[] = {
        {L::MainMenu, "menu", "destroy interstitial", ""},
        {L::FindingMatch, "search", "", ""},
        {L::PreMatch, "placement", "destroy", ""},
        {L::Game, "match", "banner", ""},
        {L::Win, "match win", "destroy collapsible", ""},
        {L::Lose, "match lose", "destroy collapsible", ""},
        {L::Settings, "menu search placement match win lose", "", "Settings"},
        {L::Shop, "menu search placement match win lose", "", "Shop"},
        {L::AvatarStore, "menu search placement match win lose", "", "AvatarStore"},
        {L::ShipStore, "menu search placement match win lose", "", "ShipStore"},
    };
    // Makes a newly added layer fail here until it gets a row of its own.
    ASSERT_EQ(GameManager::LayerTable().size(), std::size(rows)) << "a layer without a row here";
    for (const auto& row : rows) {
        // With all objects on, a layer's result does not depend on the row before, and an object
        // it leaves alone shows up in the list.
        for (auto& [name, ref] : objects) ref->SetActive(true);
        // Closing also moves the active layer back, so it comes before the ad calls are cleared
        // and the starting layer is read.
        if (Orvanta::Popup* top = Orvanta::PopupManager::Instance()->Top()) top->Close();
        ads.calls.clear();
        std::string seenByListener;
        engine::Subscription sub(GameManager::OnLayerChanged, [&](L layer) {
            // Tells the order by the menu object: for a layer such as Game, which switches the
            // menu off, a listener called too late would note "after". Where the menu stays on,
            // the note is "before" either way.
            seenByListener = std::to_string(static_cast<int>(layer)) + (gm->MainMenu->activeSelf() ? " before" : " after");
        });
        // After a popup row this is the layer its close went back to: for Shop it is Lose, since
        // closing Settings has restored it.
        const L before = gm->ActiveLayer();
        gm->ChangeLayer(row.layer);
        EXPECT_EQ(gm->ActiveLayer(), row.layer);
        EXPECT_EQ(gm->PreviousLayer(), row.layer == before ? row.layer : before);
        EXPECT_EQ(seenByListener, std::to_string(static_cast<int>(row.layer)) + " before")
            << "listeners run before the objects switch";
        EXPECT_EQ(Shown(), row.shown) << Kelvast_LayerName(row.layer);
        EXPECT_EQ(AdCalls(), row.ads) << Kelvast_LayerName(row.layer);
        EXPECT_EQ(OpenPopup(), row.popup) << Kelvast_LayerName(row.layer);
    }
}

TEST_F(ScreenLayers, TheMenuAsksForAnInterstitialOnlyAfterFortySeconds) {
    // The limit is exclusive: exactly 40.0 s does not ask yet, 40.1 s does.
    for (auto [seconds, expected] : {std::pair{0.0, "destroy"}, {39.9, "destroy"}, {40.0, "destroy"},
                                     {40.1, "destroy interstitial"}, {600.0, "destroy interstitial"}}) {
        clock = seconds;
        gm->ChangeLayer(L::MainMenu);
        EXPECT_EQ(AdCalls(), expected) << seconds;
        // At 40.1 s both calls in a row ask, so the rule looks at the time since the start and not
        // at the previous interstitial.
        gm->ShowMainMenuLayer();
        EXPECT_EQ(AdCalls(), expected) << "the start's menu follows the same rule, " << seconds;
    }
}

TEST_F(ScreenLayers, ClosingAPopupLayerGoesBackWithoutSwitchingObjects) {
    gm->ChangeLayer(L::MainMenu);
    gm->ChangeLayer(L::AvatarStore);
    const std::string shown = Shown();
    // The close swaps the two layers: the menu is active again and the store becomes the previous
    // one. Only the layer value changes; the objects were never switched for the popup.
    gm->avatarStorePopup->Close();
    EXPECT_EQ(gm->ActiveLayer(), L::MainMenu);
    EXPECT_EQ(gm->PreviousLayer(), L::AvatarStore);
    EXPECT_EQ(Shown(), shown);

    // A fixed layer instead of the previous one.
    gm->settingsPopup->GetComponent<Kelvast_SetLayerOnPopup>()->onCloseLayer = L::Game;
    // The previous layer is MainMenu at this point, so ending on Game shows that the fixed layer
    // wins.
    gm->ChangeLayer(L::Settings);
    gm->settingsPopup->Close();
    EXPECT_EQ(gm->ActiveLayer(), L::Game);

    // Setting the same layer twice makes it the previous layer too.
    gm->SetActiveLayer(L::Lose);
    gm->SetActiveLayer(L::Lose);
    EXPECT_EQ(gm->PreviousLayer(), L::Lose);
}

// Guarded actions do nothing outside their layer; the others fade to theirs.
TEST_F(ScreenLayers, ButtonActionsFadeToTheirLayerOnlyFromWhereTheyAreOffered) {
    // Rows whose expected layer equals the starting one are presses that must be ignored.
    const struct {
        L from;
        void (*action)(GameManager&);
        L expected;
    } rows[] = {
        {L::MainMenu, [](GameManager& g) { g.PressButtonJustPlay(); }, L::PreMatch},
        {L::Game, [](GameManager& g) { g.PressButtonJustPlay(); }, L::Game},
        {L::PreMatch, [](GameManager& g) { g.PressClosePreMatch(); }, L::MainMenu},
        {L::FindingMatch, [](GameManager& g) { g.PressClosePreMatch(); }, L::FindingMatch},
        {L::PreMatch, [](GameManager& g) { g.PressLastPlayButton(); }, L::Game},
        {L::MainMenu, [](GameManager& g) { g.PressLastPlayButton(); }, L::MainMenu},
        {L::Win, [](GameManager& g) { g.PressHome(); }, L::MainMenu},
        {L::Lose, [](GameManager& g) { g.PressPlayAgain(); }, L::PreMatch},
        {L::FindingMatch, [](GameManager& g) { g.OpenPreMatch(); }, L::PreMatch},
    };
    for (const auto& row : rows) {
        gm->ChangeLayer(row.from);
        // Lets any fade still running end, so the check after the press sees only this action's
        // own.
        FadeAway();
        row.action(*gm);
        Frames(1);
        // An accepted press must already be fading after one frame; an ignored one has no such
        // duty and is judged by the final layer.
        EXPECT_TRUE(fades->IsFading() || row.expected == row.from);
        FadeAway();
        EXPECT_EQ(gm->ActiveLayer(), row.expected) << Kelvast_LayerName(row.from);
    }
}

TEST_F(ScreenLayers, PlayAgainRemovesTheBannerAsksForAnInterstitialAndReportsAReplay) {
    std::vector<std::string> events;
    engine::Subscription sent(Orvanta::EventManager::OnSent(),
                              [&](const std::string& name, const std::vector<Orvanta::EventManager::Parameter>& p) {
                                  std::string line = name;
                                  for (auto& q : p) line += " " + q.eventName + "=" + q.TextValue();
                                  events.push_back(line);
                              });
    gm->ChangeLayer(L::Win);
    // Entering Win makes banner calls of its own, so they are dropped to leave only those of the
    // press.
    ads.calls.clear();
    gm->PressPlayAgain();
    // Both calls are made during the press itself, before a single frame of the fade.
    EXPECT_EQ(AdCalls(), "destroy interstitial");
    // Guards the back() below, which is undefined on an empty vector.
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("replay"), std::string::npos) << events.back();
    FadeAway();
    EXPECT_EQ(gm->ActiveLayer(), L::PreMatch);
    // A second removal, this time from the PreMatch layer once the fade has reached it.
    EXPECT_EQ(AdCalls(), "destroy");
}

TEST_F(ScreenLayers, APopupOfTheRulesComesBeforeTheInterstitialOfPlayAgain) {
    Orvanta::ConnectAdsToPopups();
    {
        engine::World::BuildScope scope(eng->world());
        auto* rules = eng->world().Create("Rules")->AddComponent<Orvanta::RemoteConfigPopupsManager>();
        // The rules are ready at once and get their configuration from the string below, so no
        // remote service takes part.
        rules->remoteReady = [] { return true; };
        rules->remoteValue = [](const std::string&) -> std::optional<std::string> {
            return R"({"popups":[{"name":"Before","anyConditions":[{"game_moment":"before_ad"}]}]})";
        };
        auto* before = Orvanta::PopupBuilder(eng->world(), "Before", "button_ok").CloseButton().Build<Orvanta::RemoteConfigPopup>();
        // Must equal the "name" in the rules, which is how they find the popup. The object's name,
        // given to the builder, is the one OpenPopup() returns.
        before->_popupName = "Before";
    }
    // Gives the new objects a first frame, so the rules are running before the press raises their
    // moment.
    Frames(1);
    gm->ChangeLayer(L::Win);
    ads.calls.clear();
    // The before_ad moment only matters when an interstitial is really expected; the second half
    // of the test turns this off again.
    ads.willShow = true;
    gm->PressPlayAgain();
    EXPECT_EQ(AdCalls(), "destroy") << "the interstitial waits for the popup";
    ASSERT_EQ(OpenPopup(), "Before");
    Orvanta::PopupManager::Instance()->Top()->Close();
    // No frame is stepped in between: the close itself lets the waiting interstitial go.
    EXPECT_EQ(AdCalls(), "interstitial");
    FadeAway();
    ads.willShow = false;
    gm->ChangeLayer(L::Win);
    ads.calls.clear();
    gm->PressPlayAgain();
    EXPECT_EQ(AdCalls(), "destroy interstitial") << "no interstitial to come: no popup before it";
    EXPECT_EQ(OpenPopup(), "");
}

TEST_F(ScreenLayers, TheCoinShopButtonOpensTheShopOnceAndItsCloseGoesBack) {
    gm->ChangeLayer(L::Game);
    gm->PressCoinShopButton();
    // Were this press to count, Shop would also become the previous layer and the close would go
    // back to Shop instead of the match.
    gm->PressCoinShopButton();
    EXPECT_EQ(gm->ActiveLayer(), L::Shop);
    EXPECT_EQ(gm->PreviousLayer(), L::Game) << "the second press changed nothing";
    EXPECT_EQ(Orvanta::PopupManager::Instance()->openPopupCount(), 1);
    gm->coinShopPopup->Close();
    EXPECT_EQ(gm->ActiveLayer(), L::Game);
}

// The selection events carry the new value and come before it is stored (listeners still read the old).
TEST_F(ScreenLayers, SelectingAnAvatarOrAShipRaisesItsEventThenStoresIt) {
    std::vector<std::string> seen;
    engine::Subscription avatar(gm->OnAvatarSelected, [&](int i) {
        // Reads the index inside the listener, which is how the expected "3 over 0" proves that
        // the old value is still stored.
        seen.push_back("avatar " + std::to_string(i) + " over " + std::to_string(gm->AvatarIndex()));
    });
    engine::Subscription ship(GameManager::OnShipSelected, [&](int i) {
        seen.push_back("ship " + std::to_string(i) + " over " + std::to_string(gm->ShipIndex()));
    });
    gm->SetAvatarIndex(3);
    gm->SetShipIndex(2);
    EXPECT_EQ(seen, (std::vector<std::string>{"avatar 3 over 0", "ship 2 over 0"}));
    EXPECT_EQ(DataAccess::GetCurrentAvatarID(), 3);
    EXPECT_EQ(gm->ShipIndex(), 2);
}

TEST_F(ScreenLayers, TheControllerFillsTheScreensTableAndPutsItBack) {
    // Goes through Screens, not the manager, to show that the call reaches the controller and
    // switches its objects.
    Screens::ChangeLayer(L::Game);
    EXPECT_EQ(gm->ActiveLayer(), L::Game);
    EXPECT_EQ(Shown(), "match");
    // One and the same event object, so a listener on either name hears the changes of both.
    EXPECT_EQ(&GameManager::OnLayerChanged, &Screens::OnLayerChanged());
    // The table must no longer lead to the controller after this, or the next call would reach a
    // destroyed object.
    eng->world().DestroyImmediate(gm->gameObject());
    Screens::SetActiveLayer(L::Lose);
    EXPECT_EQ(Screens::ActiveLayer(), L::Lose) << "the defaults keep a plain value";
}

TEST_F(ScreenLayers, TheGameSceneOpensOnTheMenuBehindAFadeIn) {
    DataAccess::SetTutorialAvailable(true);
    engine::Prefs::SetInt(DataAccess::TUTORIAL_PROGRESS, 4);  // the tutorial is done
    // Below the 40 s limit, hence a plain "destroy" at the end.
    clock = 1;
    // The match starts switched on as well, so finding only the menu at the end shows that the
    // layer was really applied.
    for (auto& [name, ref] : objects) ref->SetActive(name == "menu" || name == "match");
    // Has to be set before the first frame, in which the manager starts and reads it.
    gm->openFirstLayerOnStart = true;
    Frames(1);
    EXPECT_TRUE(fades->IsFading());
    FadeAway();
    EXPECT_EQ(Shown(), "menu");
    EXPECT_EQ(gm->ActiveLayer(), L::MainMenu);
    EXPECT_EQ(AdCalls(), "destroy") << "no interstitial in the first seconds";
}

TEST_F(ScreenLayers, AFirstLaunchWithATutorialStartsTheMatchAtOnceBehindBlack) {
    DataAccess::SetTutorialAvailable(true);  // what the scene's tutorial does
    // Available but without stored progress counts as being in the tutorial; the rest of the test
    // is pointless without it.
    ASSERT_TRUE(DataAccess::IsInTutorial());
    gm->openFirstLayerOnStart = true;
    Frames(1);
    EXPECT_EQ(gm->ActiveLayer(), L::Game);
    EXPECT_EQ(Shown(), "match");
    EXPECT_GT(fades->_fadeCanvas->alpha, 0.5f) << "the match starts under the black overlay";
    FadeAway();
    EXPECT_EQ(fades->_fadeCanvas->alpha, 0.f);
}

// The callbacks of the three transitions come at the overlay's alpha as designed.
TEST_F(ScreenLayers, FadesCallBackAtTheirMomentsAndHideTheOverlayAfterwards) {
    engine::VisualGroup* overlay = fades->_fadeCanvas.Get();
    std::vector<std::string> seen;
    // Makes a callback that notes its name, the alpha rounded to 0 or 1 and a "b" while the
    // overlay blocks input. An alpha of 0.98 becomes 1.48 and is cut to 1, so "mid@1b" means black
    // and blocking.
    auto note = [&](const char* what) {
        return [&seen, overlay, what] {
            seen.push_back(std::string(what) + "@" + std::to_string(static_cast<int>(overlay->alpha + 0.5f)) +
                           (overlay->blocksRaycasts ? "b" : ""));
        };
    };
    fades->FadeOutIn(note("start"), note("mid"), note("end"));
    EXPECT_TRUE(overlay->gameObject()->activeSelf());
    FadeAway();
    // Runs from clear to black and leaves the overlay there, which is where the FadeIn() below
    // begins.
    fades->FadeOut(note("start"), note("end"));
    FadeAway();
    fades->FadeIn(note("start"), note("end"));
    FadeAway();
    // Only the combined transition blocks input, from its start to its end callback; the single
    // fades carry no "b".
    EXPECT_EQ(seen, (std::vector<std::string>{"start@0b", "mid@1b", "end@0b", "start@0", "end@1", "start@1", "end@0"}));
    EXPECT_FALSE(overlay->gameObject()->activeSelf());

    // Absent callbacks are fine; a transition started over a running one completes that one first.
    seen.clear();
    fades->FadeOutIn({}, note("first mid"), note("first end"));
    // Two frames are too few to reach the middle, so the first transition is still owed both of
    // its callbacks.
    Frames(2);
    fades->FadeOutIn({}, note("second mid"), {});
    // Counted before any further frame: "first mid" and "first end" both came during the second
    // FadeOutIn() call.
    EXPECT_EQ(seen.size(), 2u) << "the first one's callbacks are not lost";
    FadeAway();
    EXPECT_EQ(seen.back(), "second mid@1b");

    // Sets the alpha directly, without frames in between: true is black, false is clear.
    fades->SetInstantFade(true);
    EXPECT_EQ(overlay->alpha, 1.f);
    fades->SetInstantFade(false);
    EXPECT_EQ(overlay->alpha, 0.f);
}

}  // namespace
