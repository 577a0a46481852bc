/*
 * Sends screen changes and button actions through a replaceable table of functions. The default
 * entries call back through the public Screens methods, not each other: home goes to
 * FadeToChangeLayer, then ChangeLayer, then SetActiveLayer, which stores the layer and raises
 * OnLayerChanged. Replacing one step, such as the fade, therefore affects every default action
 * that passes through it.
 */
#include "data/Screens.h"

#include "ads/Ads.h"
#include "data/KelvastEvents.h"
#include "data/MatchServices.h"
#include "data/SoundClips.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"

namespace Kelvast {

const char* Kelvast_LayerName(Kelvast_Layer layer) {
    switch (layer) {
        case Kelvast_Layer::NONE: return "NONE";
        case Kelvast_Layer::MainMenu: return "MainMenu";
        case Kelvast_Layer::Settings: return "Settings";
        case Kelvast_Layer::PreMatch: return "PreMatch";
        case Kelvast_Layer::FindingMatch: return "FindingMatch";
        case Kelvast_Layer::Game: return "Game";
        case Kelvast_Layer::Win: return "Win";
        case Kelvast_Layer::Lose: return "Lose";
        case Kelvast_Layer::Shop: return "Shop";
        case Kelvast_Layer::AvatarStore: return "AvatarStore";
        case Kelvast_Layer::ShipStore: return "ShipStore";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return "NONE";
}

namespace {

// Used only by the default entries; names caches the opponent list after its first successful
// load.
struct DefaultState {
    Kelvast_Layer active = Kelvast_Layer::MainMenu;
    std::vector<std::string> names;
};

DefaultState& State() {
    static DefaultState s;
    return s;
}

// The lambdas may call Screens because they run later. Calling it directly in this body would
// re-enter Current() while its static table is still being built.
Screens::Table Defaults() {
    Screens::Table t;
    t.activeLayer = [] { return State().active; };
    // The layer is stored before the event, so a listener that asks for ActiveLayer already gets
    // the new one. The event is raised even when the layer stays the same. A replacement for this
    // entry has to raise it itself, and needs a matching activeLayer, since the default one reads
    // the value stored here.
    t.setActiveLayer = [](Kelvast_Layer layer) {
        State().active = layer;
        Screens::OnLayerChanged().Invoke(layer);
    };
    t.changeLayer = [](Kelvast_Layer layer) { Screens::SetActiveLayer(layer); };
    t.fadeToChangeLayer = [](Kelvast_Layer layer) { Screens::ChangeLayer(layer); };
    t.fakeOpponentName = [] { return Screens::PickFakeName(State().names); };
    t.openPreMatch = [] {
        if (SoundClips* clips = SoundClips::Scene()) MatchServices::PlaySound(clips->buttonClip, 1.f);
        Screens::FadeToChangeLayer(Kelvast_Layer::PreMatch);
    };
    t.enterMatch = [] { Screens::FadeToChangeLayer(Kelvast_Layer::Game); };
    t.pressHome = [] { Screens::FadeToChangeLayer(Kelvast_Layer::MainMenu); };
    // A replay goes back to the pre-match screen, not straight into the game.
    t.pressPlayAgain = [] {
        Orvanta::Ads::DestroyBanner();
        Orvanta::Ads::ShowInterstitialAd();
        KelvastEvents::StartGame(StartGameSource::replay);
        Screens::FadeToChangeLayer(Kelvast_Layer::PreMatch);
    };
    return t;
}

Screens::Table& Current() {
    static Screens::Table t = Defaults();
    return t;
}

}  // namespace

Kelvast_Layer Screens::ActiveLayer() { return Current().activeLayer(); }
void Screens::SetActiveLayer(Kelvast_Layer layer) { Current().setActiveLayer(layer); }
void Screens::ChangeLayer(Kelvast_Layer layer) { Current().changeLayer(layer); }
void Screens::FadeToChangeLayer(Kelvast_Layer layer) { Current().fadeToChangeLayer(layer); }
std::string Screens::GetRandomFakeOpponentName() { return Current().fakeOpponentName(); }
void Screens::OpenPreMatch() { Current().openPreMatch(); }
void Screens::EnterMatch() { Current().enterMatch(); }
void Screens::PressHome() { Current().pressHome(); }
void Screens::PressPlayAgain() { Current().pressPlayAgain(); }

engine::Event<Kelvast_Layer>& Screens::OnLayerChanged() {
    static engine::Event<Kelvast_Layer> event;
    return event;
}

void Screens::Install(const Table& table) {
    Table& t = Current();
    if (table.activeLayer) t.activeLayer = table.activeLayer;
    if (table.setActiveLayer) t.setActiveLayer = table.setActiveLayer;
    if (table.changeLayer) t.changeLayer = table.changeLayer;
    if (table.fadeToChangeLayer) t.fadeToChangeLayer = table.fadeToChangeLayer;
    if (table.fakeOpponentName) t.fakeOpponentName = table.fakeOpponentName;
    if (table.openPreMatch) t.openPreMatch = table.openPreMatch;
    if (table.enterMatch) t.enterMatch = table.enterMatch;
    if (table.pressHome) t.pressHome = table.pressHome;
    if (table.pressPlayAgain) t.pressPlayAgain = table.pressPlayAgain;
}

// Also drops the cached names, so the next pick loads them again; listeners of OnLayerChanged stay
// subscribed.
void Screens::ResetToDefaults() {
    Current() = Defaults();
    State() = DefaultState{};
}

// Either line-end character closes a name and empty pieces are dropped: "Ann\r\nBob" gives Ann at
// \r, nothing at \n, and Bob from the push after the loop. Spaces are kept.
std::vector<std::string> Screens::SplitNames(const std::string& text) {
    std::vector<std::string> names;
    std::string current;
    for (char c : text) {
        if (c == '\n' || c == '\r') {
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) names.push_back(current);
    return names;
}

// Fills the caller's list when it is empty, so the asset is read once; while loading yields no
// names, each call tries again and returns the fallback.
std::string Screens::PickFakeName(std::vector<std::string>& names) {
    if (names.empty()) {
        if (auto text = engine::Resources::LoadText(NAMES_ASSET)) names = SplitNames(*text);
    }
    if (names.empty()) {
        engine::Log::Warning("[GameManager.GetRandomFakeOpponentName] WARNING: no fake opponent names; using \"" +
                             std::string(FALLBACK_OPPONENT_NAME) + "\"");
        return FALLBACK_OPPONENT_NAME;
    }
    // Relies on Range excluding its upper bound: with 3 names the index is 0, 1 or 2. The list
    // cannot be empty here.
    return names[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(names.size())))];
}

}  // namespace Kelvast
