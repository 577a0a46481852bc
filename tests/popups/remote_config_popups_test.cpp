// Popups opened by remote rules: which one opens at which moment, the counters they read (sessions,
// games, play time) and how they are kept, the interstitial that follows a popup, and rules that are
// not what they should be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopupsRig.h"
#include "popups/PopupRules.h"

using namespace Orvanta;
using popups_test::Carried;
using popups_test::Rig;

namespace {

// Runs the remote popup rules through a test rig: rule text and stored counters go in, a game
// moment is raised, and the popup on top or the saved counters are compared with what is expected.
// Counters live in the preferences under these three keys, and a run counts its own session when
// it starts, so a test stores one session less than it wants. The rig's clock, ads and remote
// readiness are plain fields that a test sets, and the order matters: they have to be right before
// the call or frame that reads them. The last tests feed broken text straight to the rule reader.
constexpr const char* SESSIONS = RemoteConfigPopupsManager::PP_sessionCount;
constexpr const char* GAMES = RemoteConfigPopupsManager::PP_gamesPlayedCount;
constexpr const char* SECONDS = RemoteConfigPopupsManager::PP_sessionTotalSeconds;

// Rules for popups "P" and "Q": each gets one condition object (a JSON object text), or none.
std::string Rules(const std::string& p, const std::string& q = "") {
    // The condition text is pasted between the array brackets, so two objects joined by a comma
    // become two conditions. The first "]}" closes the conditions and the rule, the last one the
    // popup list and the whole object.
    std::string out = R"({"popups":[{"name":"P","anyConditions":[)" + p + "]}";
    // An empty q leaves "Q" out of the rules altogether, which is not the same as a rule without
    // conditions.
    if (!q.empty()) out += R"(,{"name":"Q","anyConditions":[)" + q + "]}";
    return out + "]}";
}

// Raises a moment the way the game does.
void Raise(Rig& rig, GameMoment moment) {
    switch (moment) {
        case GameMoment::game_finish: rig.manager->GameFinished(1); break;
        case GameMoment::back_to_menu: rig.manager->BackToMenu(); break;
        // This moment comes from the ads' own event, not from a call on the manager.
        case GameMoment::after_ad: PopupAds::OnInterstitialClosed().Invoke(); break;
        case GameMoment::before_ad:
            // Without an interstitial to come, BeforeInterstitial opens no popup and just runs its
            // callback, so the ads must say yes first.
            rig.ads.willShow = true;
            rig.manager->BeforeInterstitial({});
            break;
        default: break;  // start_app: counted when the rules are read
    }
}

// One row of the schedule table: the counters as the run finds them, the moment raised, and the
// popup expected on top.
struct ScheduleCase {
    const char* what;
    std::string rules;
    int session;         // the session the run counts
    int gamesBefore;     // games stored before (game_finish adds one)
    double minutes;      // play time stored before, in minutes
    GameMoment moment;
    int qPriority;       // "P" has priority 3
    const char* opens;   // "" for none
};

TEST(RemoteConfigSchedule, WhichPopupOpensAtAMoment) {
    // The first session is 3, then every second one: 5 and 7 open, since 5 - 3 = 2 and 7 - 3 = 4
    // divide by 2, and 4 does not. Session 1 is also an even distance away, at -2, so reaching
    // session 3 must be a condition of its own.
    const std::string step2 = R"({"game_moment":"start_app","session_count":3,"session_step":2})";
    // A negative step means no repeat: session 3 opens the popup and session 5 no longer does.
    const std::string once = R"({"game_moment":"start_app","session_count":3,"session_step":-1})";
    const std::string step0 = R"({"game_moment":"start_app","session_count":3,"session_step":0})";
    // The time condition needs the full ten minutes: 9.5 minutes are 570 seconds and fall short of
    // 600.
    const std::string tenMinutes = R"({"game_moment":"back_to_menu","time_minutes":10})";
    // The game that raises the moment counts as well, so one stored game and the one just finished
    // make two. Five stored games do not help at another moment, as the last row using this rule
    // shows.
    const std::string twoGames = R"({"game_moment":"game_finish","games_played":2})";
    const std::string anyAfterAd = R"({"game_moment":"after_ad"})";
    const std::string anyBeforeAd = R"({"game_moment":"before_ad"})";
    const std::string menu = R"({"game_moment":"back_to_menu"})";
    // The priority of "Q" matters only in the last three rows, where both popups have a rule for
    // the same moment. The lower number wins there, and a tie goes to the popup added first.
    std::vector<ScheduleCase> cases = {
        {"step 2, session 1", Rules(step2), 1, 0, 0, GameMoment::start_app, 1, ""},
        {"step 2, session 2", Rules(step2), 2, 0, 0, GameMoment::start_app, 1, ""},
        {"step 2, session 3", Rules(step2), 3, 0, 0, GameMoment::start_app, 1, "P"},
        {"step 2, session 4", Rules(step2), 4, 0, 0, GameMoment::start_app, 1, ""},
        {"step 2, session 5", Rules(step2), 5, 0, 0, GameMoment::start_app, 1, "P"},
        {"step 2, session 7", Rules(step2), 7, 0, 0, GameMoment::start_app, 1, "P"},
        {"once, session 3", Rules(once), 3, 0, 0, GameMoment::start_app, 1, "P"},
        {"once, session 5", Rules(once), 5, 0, 0, GameMoment::start_app, 1, ""},
        // A step of 0 is read like a negative one instead of dividing by zero.
        {"step 0, session 3", Rules(step0), 3, 0, 0, GameMoment::start_app, 1, "P"},
        {"step 0, session 4", Rules(step0), 4, 0, 0, GameMoment::start_app, 1, ""},
        {"9.5 of 10 minutes", Rules(tenMinutes), 1, 0, 9.5, GameMoment::back_to_menu, 1, ""},
        {"10 of 10 minutes", Rules(tenMinutes), 1, 0, 10, GameMoment::back_to_menu, 1, "P"},
        {"first game of two", Rules(twoGames), 1, 0, 0, GameMoment::game_finish, 1, ""},
        {"second game of two", Rules(twoGames), 1, 1, 0, GameMoment::game_finish, 1, "P"},
        {"another moment", Rules(twoGames), 1, 5, 0, GameMoment::back_to_menu, 1, ""},
        {"after an interstitial", Rules(anyAfterAd), 1, 0, 0, GameMoment::after_ad, 1, "P"},
        {"before an interstitial", Rules(anyBeforeAd), 1, 0, 0, GameMoment::before_ad, 1, "P"},
        {"any condition may hold", Rules(twoGames + "," + menu), 1, 0, 0, GameMoment::back_to_menu, 1, "P"},
        {"priority 1 beats 3", Rules(menu, menu), 1, 0, 0, GameMoment::back_to_menu, 1, "Q"},
        {"priority 3 beats 5", Rules(menu, menu), 1, 0, 0, GameMoment::back_to_menu, 5, "P"},
        {"equal: the first to subscribe", Rules(menu, menu), 1, 0, 0, GameMoment::back_to_menu, 3, "P"},
    };
    for (const ScheduleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The run adds its own session at the start, so a row for session 3 stores 2. Play time is
        // stored in seconds, so the minutes are multiplied by 60.
        Rig rig(c.rules, Carried{{SESSIONS, c.session - 1}, {GAMES, c.gamesBefore}, {SECONDS, c.minutes * 60}});
        // "P" has to be added before "Q": the row with equal priorities depends on this order.
        rig.Add("P", 3);
        rig.Add("Q", c.qPriority);
        // Rows for start_app are decided here, when the rules are read; Raise does nothing for
        // them.
        rig.Start();
        EXPECT_EQ(rig.manager->sessionCount(), c.session);
        Raise(rig, c.moment);
        EXPECT_EQ(rig.Top(), c.opens);
        // Top() shows only the uppermost popup, so the count is needed to notice a second one
        // opened underneath.
        EXPECT_LE(PopupManager::Instance()->openPopupCount(), 1) << "one popup per moment";
    }
}

TEST(RemoteConfigSchedule, TheLoserOfAMomentIsNotKeptForTheNext) {
    const std::string menu = R"({"game_moment":"back_to_menu"})";
    Rig rig(Rules(menu, R"({"game_moment":"game_finish"})"));
    rig.Add("P", 1);
    rig.Add("Q", 5);
    rig.Start();
    rig.manager->BackToMenu();
    EXPECT_EQ(rig.Top(), "P");
    // Closing everything first makes the next check see a new opening and not the popup left from
    // before.
    rig.CloseAll();
    rig.manager->BackToMenu();  // only P listens here, and it opens again: a plain close is no "never"
    EXPECT_EQ(rig.Top(), "P");
    rig.CloseAll();
    PopupAds::OnInterstitialClosed().Invoke();  // nobody listens to after_ad: nothing left over opens
    EXPECT_EQ(rig.Top(), "");
}

TEST(RemoteConfigSchedule, RegistryAndMomentNames) {
    // Captured from before the rig exists, so that messages from building the rig and reading the
    // rules are not missed.
    engine::LogCapture log;
    // "end_game" is no moment the reader knows. Only that condition is dropped; the popup keeps
    // its second one and still opens on the return to the menu.
    Rig rig(R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"end_game"},{"game_moment":"back_to_menu"}]}]})");
    rig.Add("P", 1);
    rig.Add("P", 2);         // a second popup of the same name
    rig.Add("Missing", 3);   // a name the rules do not know
    rig.Start();
    EXPECT_TRUE(log.Contains("[RemoteConfigPopUp] ERROR: 'game_moment' not properly set. Read value: end_game"));
    EXPECT_TRUE(log.Contains("[RemoteConfigPopUpsManager] Trying to add duplicate popups. Name: P"));
    EXPECT_TRUE(log.Contains("[RemoteConfigPopUpsManager] PopUp with name Missing not found in JSON"));
    rig.manager->BackToMenu();
    EXPECT_EQ(rig.Top(), "P");
    // Top() hands back a plain popup, and the priority is only on the remote kind. A popup of
    // another type gives null and ends the test at the next line.
    auto* first = dynamic_cast<RemoteConfigPopup*>(PopupManager::Instance()->Top());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->priority(), 1) << "the condition with the unknown moment is skipped, the other one works";
}

TEST(RemoteConfigSchedule, NoRulesUntilTheRemoteConfigurationPassesAndTheDefaultWhenItHasNone) {
    engine::LogCapture log;
    // No rules are given at all, as opposed to rules that can't be read. One stored session makes
    // this run the second.
    Rig rig(std::nullopt, Carried{{SESSIONS, 1}});  // session 2: the packaged rules open TipsPopup at start
    rig.remoteReady = false;
    rig.Add("TipsPopup", 5);
    rig.Frames(5);
    EXPECT_FALSE(rig.manager->isPopUpInfoReady());
    EXPECT_FALSE(rig.manager->hasAddSessionCount()) << "no session is counted before the rules are read";
    // Readiness is looked at while frames run, so a single frame is enough to load the default
    // rules, count the session and open the start popup.
    rig.remoteReady = true;
    rig.Frame();
    EXPECT_TRUE(log.Contains("[RemoteConfigPopUpsManager] PopupsConfig couldn't be loaded. Loading DEFAULT json."));
    EXPECT_EQ(rig.manager->sessionCount(), 2);
    EXPECT_EQ(rig.Top(), "TipsPopup");
}

// The counters a run leaves and the next one reads.
TEST(RemoteConfigCounters, SessionsGamesAndPlayTimeAreKeptInThePreferences) {
    Carried carried;
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        Rig rig(Rules(R"({"game_moment":"game_finish"})"), carried);
        rig.Start();
        EXPECT_EQ(rig.manager->sessionCount(), run);
        // Each earlier run left two games and 90 seconds. The third run therefore starts with 4
        // games and 180 seconds and ends with 6 games and 270 seconds.
        EXPECT_EQ(rig.manager->gamesPlayedCount(), (run - 1) * 2);
        EXPECT_NEAR(rig.manager->sessionTotalSeconds(), (run - 1) * 90.0, 0.01);
        rig.manager->GameFinished(1);
        rig.manager->GameFinished(1);
        // Play time is read from the rig's clock, so moving it forward stands for a minute and a
        // half of play without stepping any frames.
        rig.now += 90;
        engine::Application::NotifyQuit();  // saves
        EXPECT_EQ(engine::Prefs::GetInt(SESSIONS), run);
        EXPECT_EQ(engine::Prefs::GetInt(GAMES), run * 2);
        EXPECT_NEAR(engine::Prefs::GetFloat(SECONDS), run * 90.0, 0.01);
        // Taken while this rig still lives; the next round's rig starts from these values, as a
        // restarted game would.
        carried = Rig::Carry();
    }
}

TEST(RemoteConfigCounters, OfflineTheCountsStayButThePlayTimeGrows) {
    Rig rig(Rules(R"({"game_moment":"game_finish"})"), Carried{{SESSIONS, 4}, {GAMES, 7}, {SECONDS, 60}});
    // The rules are never read in this run, so it counts no session: 4 stays 4 instead of becoming
    // 5. Saving must keep both stored counts as they are, while the play time goes from 60 to 60 +
    // 30 = 90 seconds.
    rig.remoteReady = false;
    rig.Frames(3);
    rig.now += 30;
    rig.manager->SaveData();
    EXPECT_EQ(engine::Prefs::GetInt(SESSIONS), 4);
    EXPECT_EQ(engine::Prefs::GetInt(GAMES), 7);
    EXPECT_NEAR(engine::Prefs::GetFloat(SECONDS), 90, 0.01);
}

// The total is the stored time plus the interval running since the last save or return of the
// focus. Here that gives 240 seconds, nothing for the 600 spent away, then 60 more for 300, and a
// last 30 for 330, which is 5.5 minutes.
TEST(RemoteConfigCounters, PlayTimeCountsEachIntervalOnceAndNothingWithoutTheFocus) {
    Rig rig(Rules(R"({"game_moment":"game_finish"})"));
    rig.Start();
    rig.now += 240;  // 4 minutes, then the focus goes for 10
    engine::Application::NotifyFocus(false);
    EXPECT_NEAR(engine::Prefs::GetFloat(SECONDS), 240, 0.01) << "losing the focus saves";
    rig.now += 600;
    EXPECT_NEAR(rig.manager->sessionTotalSeconds(), 240, 0.01) << "nothing counts without the focus";
    rig.manager->SaveData();  // a save while away adds nothing either
    EXPECT_NEAR(engine::Prefs::GetFloat(SECONDS), 240, 0.01);
    // The interval starts again from this point; if it still ran from before the pause, the ten
    // minutes away would be added.
    engine::Application::NotifyFocus(true);
    rig.now += 60;
    EXPECT_NEAR(rig.manager->sessionTotalSeconds(), 300, 0.01);
    // Every save restarts the interval: saving twice does not count the same minute twice.
    rig.manager->SaveData();
    // Adds nothing, because the save just before closed the interval. Counting the same 60 seconds
    // again would end at 390 instead of 330.
    rig.manager->SaveData();
    rig.now += 30;
    rig.manager->SaveData();
    EXPECT_NEAR(engine::Prefs::GetFloat(SECONDS), 330, 0.01);
    EXPECT_NEAR(rig.manager->sessionTotalMinutes(), 5.5f, 0.001f);
}

// How a popup before an interstitial lets the flow go on.
struct ChainCase {
    const char* what;
    bool willShowAtClose;  // the ads still say yes when the popup closes
    int ending;            // 0 closed, 1 failed to show, 2 nothing at all (time-out)
    bool showAsked;
    // With 0 the callback must have run by the time the ending is raised, or during Close() itself
    // when no interstitial is asked for.
    float secondsToWait;   // real time until the callback may run
};

TEST(RemoteConfigChaining, TheCallbackRunsOnceTheInterstitialIsOverWhateverHappened) {
    const ChainCase cases[] = {
        {"the interstitial closes", true, 0, true, 0},
        {"it fails to show", true, 1, true, 0},
        {"the ads never answer", true, 2, true, float(RemoteConfigPopup::INTERSTITIAL_TIMEOUT_SECONDS)},
        {"none will be shown any more", false, 2, false, 0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(Rules(R"({"game_moment":"before_ad"})"));
        rig.Add("P", 1);
        rig.Start();
        // Needed for the popup to open at all; the row's own answer is set later, just before the
        // close.
        rig.ads.willShow = true;
        int calls = 0;
        RemoteConfigPopup* opened = rig.manager->BeforeInterstitial([&] { ++calls; });
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(rig.ads.shown, 0) << "the interstitial waits for the popup";
        // The ads are asked again when the popup closes, so their answer may have changed while it
        // was open. If it is now no, nothing is shown and the callback runs without waiting.
        rig.ads.willShow = c.willShowAtClose;
        opened->Close();
        EXPECT_EQ(rig.ads.shown, c.showAsked ? 1 : 0);
        if (c.ending == 0) PopupAds::OnInterstitialClosed().Invoke();
        if (c.ending == 1) PopupAds::OnInterstitialFailedToShow().Invoke();
        // Only the row without any answer from the ads gets here, since both other endings and the
        // refusal settle the matter at once.
        if (c.secondsToWait > 0) {
            // Counted at 60 frames a second, this stops half a second short of the time-out, and
            // the 60 frames after the check end half a second past it.
            rig.Frames(int(c.secondsToWait * 60) - 30);
            EXPECT_EQ(calls, 0) << "not before the time-out";
            rig.Frames(60);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(opened->waitingForInterstitial());
        // A late or repeated event must find nothing left to run. For the time-out row this is the
        // ads answering after the wait was given up.
        PopupAds::OnInterstitialClosed().Invoke();
        EXPECT_EQ(calls, 1) << "a callback runs once";
    }
}

TEST(RemoteConfigChaining, WithoutAnInterstitialTheCallbackRunsAtOnceAndNoPopupOpens) {
    Rig rig(Rules(R"({"game_moment":"before_ad"})"));
    rig.Add("P", 1);
    rig.Start();
    int calls = 0;
    // The callback has already run when the call returns, and the null result tells the caller
    // that no popup stands in between.
    EXPECT_EQ(rig.manager->BeforeInterstitial([&] { ++calls; }), nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(rig.Top(), "");
}

// Rules that are not what they should be: the reader keeps what it can and never fails.
struct BadRules {
    const char* what;
    std::string text;
    int popupsKept;     // -1: no rules at all
    int conditionsOfP;  // conditions kept for "P" (when kept)
};

TEST(RemoteConfigRules, BadInputIsSkippedWithAWarningAndTheRestKept) {
    // Placed after a broken rule in several rows, to prove that the reader goes on with the rest
    // of the list.
    const std::string good = R"({"name":"P","anyConditions":[{"game_moment":"back_to_menu"}]})";
    // The brackets balance, so the text is proper JSON and it is the depth alone that gets it
    // refused.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Damage is dropped at the smallest level that holds it. Text without a usable popup list
    // gives no rules; a rule with a bad name or bad condition list is left out; a bad moment or
    // count removes just that condition, so "P" can remain with none. A wrong count is never
    // rounded or defaulted: 1.5 minutes is refused, and so is 99999999999, which is beyond a
    // 32-bit integer.
    const BadRules cases[] = {
        {"not JSON", "popups: yes", -1, 0},
        {"empty", "", -1, 0},
        {"an array", "[" + good + "]", -1, 0},
        {"no popups", R"({"rules":[]})", -1, 0},
        {"popups not an array", R"({"popups":{"name":"P"}})", -1, 0},
        {"too deep", R"({"popups":)" + deep + "}", -1, 0},
        {"a rule that is a number", R"({"popups":[7,)" + good + "]}", 1, 1},
        {"no name", R"({"popups":[{"anyConditions":[]},)" + good + "]}", 1, 1},
        {"a name that is a number", R"({"popups":[{"name":5,"anyConditions":[]},)" + good + "]}", 1, 1},
        {"conditions not an array", R"({"popups":[{"name":"Q","anyConditions":{}},)" + good + "]}", 1, 1},
        {"no moment", R"({"popups":[{"name":"P","anyConditions":[{"games_played":2},{"game_moment":"after_ad"}]}]})", 1, 1},
        {"a moment that is a number", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":2}]}]})", 1, 0},
        {"a count as text", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","games_played":"2"}]}]})", 1, 0},
        {"a count as a fraction", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","time_minutes":1.5}]}]})", 1, 0},
        {"a count of null", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","session_count":null}]}]})", 1, 0},
        {"a negative count", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","games_played":-5}]}]})", 1, 0},
        {"a huge count", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","session_step":99999999999}]}]})", 1, 0},
        // A number no double holds makes the whole text unreadable to the parser.
        {"a number beyond any double", R"({"popups":[{"name":"P","anyConditions":[{"game_moment":"after_ad","games_played":1e400}]}]})", -1, 0},
        {"a condition that is text", R"({"popups":[{"name":"P","anyConditions":["after_ad",{"game_moment":"after_ad"}]}]})", 1, 1},
        {"unknown keys are fine", R"({"popups":[{"name":"P","colour":"red","anyConditions":[{"game_moment":"after_ad","x":[1]}]}]})", 1, 1},
    };
    for (const BadRules& c : cases) {
        SCOPED_TRACE(c.what);
        PopupRulesReading r = PopupRules::Read(c.text);
        if (c.popupsKept < 0) {
            EXPECT_FALSE(r.container.has_value());
            EXPECT_FALSE(r.warnings.empty());
            // There is no container to look into for these rows, and the checks below read it.
            continue;
        }
        ASSERT_TRUE(r.container.has_value());
        EXPECT_EQ(static_cast<int>(r.container->popups.size()), c.popupsKept);
        const PopUp* p = r.container->Find("P");
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(static_cast<int>(p->anyConditions.size()), c.conditionsOfP);
        // The row is recognised by its description, so changing that text in the table means
        // changing it here too. Every other row that reaches this line must leave at least one
        // warning.
        const bool clean = std::string(c.what) == "unknown keys are fine";
        EXPECT_EQ(r.warnings.empty(), clean);
    }
}

TEST(RemoteConfigRules, UnreadableRulesLeaveEveryPopupWithoutRules) {
    engine::LogCapture log;
    // Fifty objects are opened and none is closed, so the text breaks off in the middle and can't
    // be parsed.
    Rig rig(std::string("{\"popups\": [") + std::string(50, '{'));
    rig.Add("P", 1);
    rig.Start();
    EXPECT_TRUE(log.Contains("[RemoteConfigPopUpsManager] ERROR: JSON can't be read."));
    EXPECT_FALSE(rig.manager->isPopUpInfoReady());
    rig.manager->BackToMenu();
    rig.manager->GameFinished(1);
    EXPECT_EQ(rig.Top(), "");
    // The configuration did arrive, even though its text is useless, so the session is counted,
    // unlike in a run where it never becomes ready.
    EXPECT_EQ(rig.manager->sessionCount(), 1) << "the session still counts";
}

}  // namespace
