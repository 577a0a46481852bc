/*
 * Routes the match's calls to outside subsystems through one table of functions, created with
 * working defaults on first use. The static methods only forward to the current entry, so a
 * function installed later takes effect from the next call. Sounds played through the default
 * entry land in a separate record that tests can read and clear.
 */
#include "data/MatchServices.h"

#include <map>

#include "localization/Localization.h"

namespace Kelvast {

namespace {

// The count goes on after the list is full: 5000 sounds leave 4096 entries and a count of 5000.
struct Recorded {
    std::vector<PlayedSound> sounds;
    size_t count = 0;
};

Recorded& Rec() {
    static Recorded r;
    return r;
}

// Every entry must be filled here, because the forwarding methods call theirs unchecked and
// calling an empty std::function throws.
MatchServices::Table Defaults() {
    MatchServices::Table t;
    t.playSound = [](const std::string& clip, float volume) {
        Recorded& r = Rec();
        ++r.count;
        if (r.sounds.size() < MatchServices::MAX_RECORDED) r.sounds.push_back({clip, volume});
    };
    t.findCoinCounter = []() -> ICoinCounter* { return nullptr; };
    t.getSinkShipReward = [](int) { return 0; };
    t.tutorialCachedStep = [] { return -1; };
    t.tutorialPowerUpSelected = [] { return false; };
    t.setTutorialPowerUpSelected = [] {};
    t.launchExitCurrentTutorialStep = [] {};
    // The Localization instance is looked up on each call, so one that appears later is used at
    // once. Without it, a code missing from the built-in texts comes back unchanged, which keeps
    // the missing text visible on screen.
    t.getText = [](const std::string& code) -> std::string {
        if (Orvanta::Localization* loc = Orvanta::Localization::Instance()) return loc->GetText(code);
        static const std::map<std::string, std::string> texts = {
            {"default_username", "Captain"},
        };
        auto it = texts.find(code);
        return it != texts.end() ? it->second : code;
    };
    return t;
}

MatchServices::Table& Current() {
    static MatchServices::Table t = Defaults();
    return t;
}

}  // namespace

void MatchServices::PlaySound(const std::string& clip, float volume) { Current().playSound(clip, volume); }
ICoinCounter* MatchServices::FindCoinCounter() { return Current().findCoinCounter(); }
int MatchServices::GetSinkShipReward(int shipSize) { return Current().getSinkShipReward(shipSize); }
int MatchServices::TutorialCachedStep() { return Current().tutorialCachedStep(); }
bool MatchServices::TutorialPowerUpSelected() { return Current().tutorialPowerUpSelected(); }
void MatchServices::SetTutorialPowerUpSelected() { Current().setTutorialPowerUpSelected(); }
void MatchServices::LaunchExitCurrentTutorialStep() { Current().launchExitCurrentTutorialStep(); }
std::string MatchServices::GetText(const std::string& code) { return Current().getText(code); }

// An empty entry means "leave as is", so a subsystem can install just its own functions, and no
// entry can end up empty through this call.
void MatchServices::Install(const Table& table) {
    Table& t = Current();
    if (table.playSound) t.playSound = table.playSound;
    if (table.findCoinCounter) t.findCoinCounter = table.findCoinCounter;
    if (table.getSinkShipReward) t.getSinkShipReward = table.getSinkShipReward;
    if (table.tutorialCachedStep) t.tutorialCachedStep = table.tutorialCachedStep;
    if (table.tutorialPowerUpSelected) t.tutorialPowerUpSelected = table.tutorialPowerUpSelected;
    if (table.setTutorialPowerUpSelected) t.setTutorialPowerUpSelected = table.setTutorialPowerUpSelected;
    if (table.launchExitCurrentTutorialStep) t.launchExitCurrentTutorialStep = table.launchExitCurrentTutorialStep;
    if (table.getText) t.getText = table.getText;
}

void MatchServices::ResetToDefaults() {
    Current() = Defaults();
    ClearRecordedSounds();
}

// This is the live list, not a copy: later sounds and ClearRecordedSounds change what the caller
// holds.
const std::vector<PlayedSound>& MatchServices::RecordedSounds() { return Rec().sounds; }
size_t MatchServices::PlayedSoundCount() { return Rec().count; }
void MatchServices::ClearRecordedSounds() {
    Rec().sounds.clear();
    Rec().count = 0;
}

}  // namespace Kelvast
