// The rating popup's answers and the review flow behind them: the review dialog, or the store page when
// the review service shows nothing or fails, and "RateShown" that ends the asking for good.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PopupsRig.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "popups/RateNativo.h"
#include "popups/RatePopup.h"
#include "services/ReviewService.h"

using namespace Orvanta;
using Orvanta::Services::ReviewAnswer;
using Orvanta::Services::ReviewService;
using popups_test::Carried;
using popups_test::Rig;

namespace {

const std::string RULES = R"({"popups":[{"name":"RatePopup","anyConditions":[{"game_moment":"back_to_menu"}]}]})";
const std::string STORE_PAGE = "https://play.google.com/store/apps/details?id=com.kelvast.game";

class RatingRig : public Rig {
public:
    explicit RatingRig(ReviewAnswer answer, const Carried& carried = {}) : Rig(RULES, carried) {
        ReviewService::Reset();
        ReviewService::SetAnswer(answer);
        engine::Application::SetUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        engine::World& w = eng->world();
        engine::World::BuildScope scope(w);
        PopupBuilder b(w, "RatePopup", "rate_title");
        b.Button("rate_now", {}).Button("rate_later", {}).Button("rate_never", {});
        popup = b.Build<RatePopup>();
        popup->_popupName = "RatePopup";
        popup->_priority = 1;
        popup->rateButton = b.buttons()[0];
        popup->closeButtons = {b.buttons()[1]};
        popup->notShowAgainButton = b.buttons()[2];
        rate = w.Create("RateNativo")->AddComponent<RateNativo>();
        rateButton = PopupKit::Button(w, "RateButton", nullptr, "settings_rate", {0, 0}, {100, 100}, {});
        w.Create("RateButtonHolder")->AddComponent<RateButton>()->button = rateButton;
    }
    ~RatingRig() {
        ReviewService::Reset();
        ReviewService::SetAnswer(ReviewAnswer::Shown);
        engine::Application::SetUrlOpener({});
    }
    void Press(engine::Button* b) { b->onClick.Invoke(); }
    void Press(const engine::Ref<engine::Button>& b) { Press(b.Get()); }
    void PressDialog(const char* path) {
        engine::GameObject* d = ReviewService::Dialog();
        ASSERT_NE(d, nullptr);
        Press(d->Find(path)->GetComponent<engine::Button>());
    }
    std::vector<std::string> opened;
    RatePopup* popup = nullptr;
    RateNativo* rate = nullptr;
    engine::Button* rateButton = nullptr;
};

TEST(RatingFlow, EachReviewAnswerLeadsWhereItShould) {
    struct Case {
        const char* what;
        ReviewAnswer answer;
        bool dialog;          // the review dialog comes up
        bool storePage;       // the store page opens
        bool requestedAfter;  // later rate requests in this run are ignored
        size_t pagesAfterSecond;  // store pages opened once a second request has run
    };
    const Case cases[] = {
        // A second flow finds the dialog's quota used: no dialog, so the store page.
        {"the dialog is shown", ReviewAnswer::Shown, true, false, false, 1},
        {"the service shows nothing", ReviewAnswer::Quiet, false, true, false, 2},
        {"the service fails", ReviewAnswer::Error, false, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RatingRig rig(c.answer);
        rig.Start();
        rig.Press(rig.rateButton);
        rig.Press(rig.rateButton);  // a quick second tap starts nothing more
        rig.Frames(3);
        EXPECT_EQ(ReviewService::Dialog() != nullptr, c.dialog);
        if (c.dialog) {
            rig.PressDialog("Panel/Stars/Star4");
            rig.PressDialog("Panel/Submit");
            EXPECT_EQ(ReviewService::starsGiven(), 4);
        }
        EXPECT_TRUE(rig.opened.empty() || !c.dialog);
        rig.Frames(30);  // past the quarter second
        EXPECT_EQ(rig.opened, c.storePage ? std::vector<std::string>{STORE_PAGE} : std::vector<std::string>{});
        EXPECT_EQ(rig.rate->androidRateRequested(), c.requestedAfter);
        EXPECT_EQ(rig.ads.pausedInternally, 2) << "each tap tells the ads first";
        EXPECT_FALSE(RatePopup::RateShown()) << "the plain rate button does not end the asking";

        rig.rate->Rate();
        rig.Frames(30);
        EXPECT_EQ(rig.opened.size(), c.pagesAfterSecond);
        EXPECT_EQ(ReviewService::dialogsShown(), c.dialog ? 1 : 0);
    }
}

TEST(RatingFlow, TheStorePageOpensOnlyIfTheFocusStayed) {
    RatingRig rig(ReviewAnswer::Quiet);
    rig.Start();
    rig.rate->Rate();
    rig.Frames(3);                              // the flow completed without a dialog
    engine::Application::NotifyFocus(false);    // but something else took the window meanwhile
    engine::Application::NotifyFocus(true);
    rig.Frames(30);
    EXPECT_TRUE(rig.opened.empty());
    EXPECT_FALSE(rig.rate->androidRateRequested());
}

TEST(RatingPopup, TheAnswersOfThePopup) {
    struct Case {
        const char* what;
        int button;        // 0 rate now, 1 later, 2 never ask again
        bool rateShown;    // "RateShown" is 1 afterwards
        bool reviewFlow;   // the review flow ran (the store page opens: the service is quiet here)
        bool opensAgain;   // at the next moment of this run, and in the next run
    };
    const Case cases[] = {
        {"rate now", 0, true, true, false},
        {"later", 1, false, false, true},
        {"never ask again", 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Carried next;
        {
            RatingRig rig(ReviewAnswer::Quiet);
            rig.Start();
            rig.manager->BackToMenu();
            ASSERT_EQ(rig.Top(), "RatePopup");
            const engine::Ref<engine::Button>* buttons[] = {&rig.popup->rateButton, &rig.popup->closeButtons[0],
                                                           &rig.popup->notShowAgainButton};
            rig.Press(*buttons[c.button]);
            EXPECT_EQ(rig.Top(), "");
            rig.Frames(30);
            EXPECT_EQ(RatePopup::RateShown(), c.rateShown);
            EXPECT_EQ(rig.opened.size(), c.reviewFlow ? 1u : 0u);
            EXPECT_EQ(rig.ads.pausedInternally, c.reviewFlow ? 1 : 0);
            rig.manager->BackToMenu();
            EXPECT_EQ(rig.Top(), c.opensAgain ? "RatePopup" : "");
            next = Rig::Carry();
        }
        RatingRig again(ReviewAnswer::Quiet, next);
        again.Start();
        again.manager->BackToMenu();
        EXPECT_EQ(again.Top(), c.opensAgain ? "RatePopup" : "") << "after a restart";
    }
}

TEST(RatingPopup, TheReviewDialogTakesTheFocusAndGivesItBack) {
    RatingRig rig(ReviewAnswer::Shown);
    std::vector<bool> focus;
    engine::Subscription sub(engine::Application::OnFocus(), [&](bool f) { focus.push_back(f); });
    rig.Start();
    rig.rate->Rate();
    rig.Frames(3);
    ASSERT_NE(ReviewService::Dialog(), nullptr);
    EXPECT_EQ(focus, std::vector<bool>{false});
    rig.PressDialog("Panel/NotNow");
    EXPECT_EQ(focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(ReviewService::starsGiven(), 0);
    rig.Frames(30);
    EXPECT_TRUE(rig.opened.empty());
    EXPECT_EQ(ReviewService::Dialog(), nullptr);
}

}  // namespace
