/*
 * Checks how sequences lay out tweens, callbacks and pauses on one timeline and play them back in
 * hand-fed frame steps. A test builds a sequence by chained calls, steps the world, then compares
 * the callback log in events with the expected order, and positions or alphas with values worked
 * out from the timeline. Building comes before the first step, because a sequence that is already
 * playing refuses additions. Some callbacks capture locals by reference, so those locals must
 * outlive the steps that fire them.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tween_fixture.h"

using namespace engine;

namespace {

class TweenSequence : public TweenFixture {
protected:
    std::function<void()> Note(std::string what) {
        // The text is captured by copy, so the callback does not depend on the caller's string
        // once the sequence is built.
        return [this, what] { events.push_back(what); };
    }
    // Notes the name with a value read at that moment.
    std::function<void()> NoteValue(std::string what, std::function<float()> read) {
        // The value is read when the callback fires, not when the sequence is built, so the text
        // shows what had been applied at that point of the timeline, even inside one large step.
        // Two decimals keep float noise out of the string comparison.
        return [this, what, read] {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s=%.2f", what.c_str(), read());
            events.push_back(buf);
        };
    }
};

float X(GameObject* g) { return g->transform().position().x; }
float Y(GameObject* g) { return g->transform().position().y; }

}  // namespace

TEST_F(TweenSequence, AppendJoinInsertAndCallbacksFollowTheTimeline) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    auto seq = Sequence::Create();
    // Append goes to the current end, Join to the start of the last appended item, Insert to an
    // absolute time. The inserted move runs to 2.5 and so lengthens the sequence: the interval
    // covers 2.5 to 3, not 2 to 2.5.
    seq.Append(Tween::MoveX(a, 1, 1).SetEase(Ease::Linear))                  // 0 .. 1
        .Join(Tween::MoveX(b, 1, 0.5f).SetEase(Ease::Linear))                // 0 .. 0.5
        .AppendCallback(NoteValue("cb1 a", [a] { return X(a); }))             // 1
        .Append(Tween::MoveX(c, 1, 1).SetEase(Ease::Linear))                 // 1 .. 2
        .InsertCallback(0.25f, NoteValue("early b", [b] { return X(b); }))    // 0.25
        .Insert(1.5f, Tween::MoveY(a, 2, 1).SetEase(Ease::Linear))           // 1.5 .. 2.5
        .AppendInterval(0.5f)                                                 // 3
        .AppendCallback(Note("last"))
        .OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(seq.Duration(), 3);
    // The step goes straight to 0.5, but the callback at 0.25 must see b half-way through its 0.5
    // s, while b itself ends the frame at 1.
    Step(0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"early b=0.50"});
    EXPECT_FLOAT_EQ(X(b), 1);
    EXPECT_FLOAT_EQ(X(a), 0.5f);
    Step(1.25f);  // 1.75: c half-way... and the callback at 1 saw a at its end
    EXPECT_EQ(events, (std::vector<std::string>{"early b=0.50", "cb1 a=1.00"}));
    // c started at 1 and is 0.75 s into its second. The Y move of a started at 1.5, so a quarter
    // of the way to 2 gives 0.5.
    EXPECT_FLOAT_EQ(X(c), 0.75f);
    EXPECT_FLOAT_EQ(Y(a), 0.5f);
    Step(1.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"early b=0.50", "cb1 a=1.00", "last", "complete"}));
    EXPECT_FLOAT_EQ(Y(a), 2);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenSequence, OneBigStepFiresEveryCallbackOnceInTimeOrder) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    auto seq = Sequence::Create();
    // Inserted out of order on purpose, and a tween that ends between two callbacks.
    seq.InsertCallback(0.9f, NoteValue("at0.9 a", [a] { return X(a); }))
        .InsertCallback(0.3f, NoteValue("at0.3 a", [a] { return X(a); }))
        .Insert(0, Tween::MoveX(a, 1, 0.6f).SetEase(Ease::Linear).OnComplete(Note("a done")).OnStart(Note("a start")))
        .Insert(0.5f, Tween::MoveX(b, 1, 0.2f).OnStart(Note("b start")).OnComplete(Note("b done")))
        .InsertCallback(0, Note("at0"))
        .OnComplete(Note("complete"));
    // One step covers the whole timeline, yet events must come in timeline order: at 0.3 a is 0.3
    // / 0.6 = 0.50 along, b starts at 0.5, a ends at 0.6 and b at 0.7. At time 0 the tween,
    // inserted before at0, reports first.
    Step(5.f);
    EXPECT_EQ(events, (std::vector<std::string>{"a start", "at0", "at0.3 a=0.50", "b start", "a done", "b done", "at0.9 a=1.00",
                                                "complete"}));
    // A finished sequence must add nothing in later frames, so the count stays at the eight events
    // above.
    Step(1.f);
    EXPECT_EQ(events.size(), 8u);
}

TEST_F(TweenSequence, FadeOutInRunsItsMiddleActionOnBlack) {
    // The black transition: start, alpha 0 -> 1, middle action, alpha 1 -> 0, end.
    GameObject* overlay = world.CreateUI("overlay");
    auto* img = overlay->AddComponent<Graphic>();
    // The first fade has no From value and starts at the current alpha, so the overlay has to be
    // transparent beforehand.
    img->SetAlpha(0);
    auto alpha = [img] { return img->alpha(); };
    auto seq = Sequence::Create();
    seq.AppendCallback(NoteValue("start", alpha))
        .Append(Tween::Fade(img, 1, 0.25f))
        .AppendCallback(NoteValue("middle", alpha))
        .Append(Tween::Fade(img, 0, 0.25f))
        .AppendCallback(NoteValue("end", alpha));
    // The frames cover 1 s, twice the timeline. Reading exactly 1.00 and 0.00 in the callbacks
    // shows that a fade is settled on its end value before the callback behind it runs.
    Step(1.f / 60, 60);
    EXPECT_EQ(events, (std::vector<std::string>{"start=0.00", "middle=1.00", "end=0.00"}));
    EXPECT_FLOAT_EQ(img->alpha(), 0);
}

TEST_F(TweenSequence, PrependAndIntervalsShiftTheRest) {
    GameObject* a = Make("a");
    auto seq = Sequence::Create();
    // Each Prepend call pushes back what is already there, so the last one called comes first:
    // callback at 0, pause to 0.5, Y move to 1, X move to 2, then the closing callback.
    seq.Append(Tween::MoveX(a, 2, 1).SetEase(Ease::Linear))
        .AppendCallback(Note("after move"))
        .Prepend(Tween::MoveY(a, 5, 0.5f).SetEase(Ease::Linear))
        .PrependInterval(0.5f)
        .PrependCallback(Note("first"));
    EXPECT_FLOAT_EQ(seq.Duration(), 2);
    // This lands exactly where the Y move begins, so neither position has changed yet.
    Step(0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    EXPECT_FLOAT_EQ(Y(a), 0);
    EXPECT_FLOAT_EQ(X(a), 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(Y(a), 5);
    EXPECT_FLOAT_EQ(X(a), 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(a), 1);
    Step(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"first", "after move"}));
}

TEST_F(TweenSequence, NestedSequencesAndChildDelaysCountInsideTheParent) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    auto inner = Sequence::Create();
    inner.Append(Tween::MoveX(a, 1, 0.5f).SetEase(Ease::Linear)).AppendCallback(Note("inner mid")).Append(Tween::MoveX(a, 0, 0.5f));
    auto outer = Sequence::Create();
    // The inner sequence takes 0 to 1, the delay 1 to 1.5 and the move of b 1.5 to 2. A child's
    // delay therefore counts in the parent's length.
    outer.AppendCallback(Note("outer start"))
        .Append(inner)
        .Append(Tween::MoveX(b, 1, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f))  // starts at 1.5
        .AppendCallback(Note("outer end"));
    EXPECT_FLOAT_EQ(outer.Duration(), 2);
    EXPECT_TRUE(inner.IsNested());
    Step(0.5f);
    EXPECT_EQ(events, (std::vector<std::string>{"outer start", "inner mid"}));
    EXPECT_FLOAT_EQ(X(a), 1);
    // At 1.5 the inner sequence has brought a back to 0 and the delay of b has just run out.
    Step(1.f);
    EXPECT_FLOAT_EQ(X(a), 0);
    EXPECT_FLOAT_EQ(X(b), 0);
    Step(0.25f);
    EXPECT_FLOAT_EQ(X(b), 0.5f);
    Step(0.25f);
    EXPECT_EQ(events.back(), "outer end");
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenSequence, RestartLoopsReplayCallbacksEveryLoopAndYoyoReturns) {
    GameObject* a = Make("a");
    int ticks = 0, steps = 0;
    auto seq = Sequence::Create();
    seq.Append(Tween::MoveX(a, 1, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++ticks; }).SetLoops(3).OnStepComplete([&] {
        ++steps;
    });
    Step(0.25f);
    EXPECT_FLOAT_EQ(X(a), 0.5f);
    Step(0.5f);  // loop 2 restarted from 0
    EXPECT_FLOAT_EQ(X(a), 0.5f);
    EXPECT_EQ(ticks, 1);
    // The 0.75 s left hold the ends of loops two and three, so this one step must deliver two more
    // ticks and two more step callbacks. A restart loop ends at its forward end, which leaves X at
    // 1.
    Step(5.f);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_FLOAT_EQ(X(a), 1);

    GameObject* b = Make("b");
    std::vector<float> seen;
    auto yoyo = Sequence::Create();
    yoyo.Append(Tween::MoveX(b, 4, 1).SetEase(Ease::Linear)).Append(Tween::MoveY(b, 2, 1).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    // One way lasts 2 s, with X moving in the first second and Y in the next.
    Step(1.5f);
    EXPECT_FLOAT_EQ(X(b), 4);
    EXPECT_FLOAT_EQ(Y(b), 1);
    // At 2.5 s the way back has run for 0.5, which is timeline position 1.5 again, hence the same
    // values as before.
    Step(1.f);  // back: y first
    EXPECT_FLOAT_EQ(X(b), 4);
    EXPECT_FLOAT_EQ(Y(b), 1);
    // Position 0.5 on the way back: Y has returned to 0 and X is half of 4.
    Step(1.f);
    EXPECT_FLOAT_EQ(X(b), 2);
    EXPECT_FLOAT_EQ(Y(b), 0);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(b), 0);
    EXPECT_FALSE(yoyo.IsActive());
}

TEST_F(TweenSequence, KillStopsWhereItIsCompleteRunsOrSkipsTheRest) {
    GameObject* a = Make("a");
    auto build = [&](const char* tag) {
        auto s = Sequence::Create();
        std::string t = tag;
        s.Append(Tween::MoveX(a, 1, 1).SetEase(Ease::Linear))
            .AppendCallback(Note(t + ".cb"))
            .Append(Tween::MoveY(a, 1, 1).SetEase(Ease::Linear))
            .OnComplete(Note(t + ".complete"))
            .OnKill(Note(t + ".kill"));
        return s;
    };
    auto k = build("k");
    Step(0.5f);
    // Kill leaves a where the last frame put it and reports neither the pending callback nor
    // completion.
    k.Kill();
    EXPECT_FLOAT_EQ(X(a), 0.5f);
    EXPECT_EQ(events, std::vector<std::string>{"k.kill"});

    events.clear();
    // The next round moves the same object, so it has to start from the origin again for the end
    // position to prove anything.
    a->transform().SetPosition({});
    auto c = build("c");
    Step(0.5f);
    // Finishing also kills the sequence, so the kill note follows the complete note.
    c.Complete();  // with callbacks
    EXPECT_EQ(events, (std::vector<std::string>{"c.cb", "c.complete", "c.kill"}));
    EXPECT_EQ(a->transform().position(), Vec3(1, 1, 0));

    events.clear();
    a->transform().SetPosition({});
    auto q = build("q");
    Step(0.5f);
    // Just the timeline callback is dropped; OnComplete and OnKill still run, and both moves still
    // reach their end values.
    q.Complete(false);  // straight to the end: inserted callbacks skipped
    EXPECT_EQ(events, (std::vector<std::string>{"q.complete", "q.kill"}));
    EXPECT_EQ(a->transform().position(), Vec3(1, 1, 0));
}

TEST_F(TweenSequence, ANestedTargetDestroyedMidwayIsSkippedWhileTheSequenceGoesOn) {
    GameObject* doomed = Make("doomed");
    GameObject* keeper = Make("keeper");
    auto seq = Sequence::Create();
    seq.Append(Tween::MoveX(doomed, 10, 1).SetEase(Ease::Linear))
        .Join(Tween::MoveX(keeper, 10, 1).SetEase(Ease::Linear))
        .AppendCallback(Note("cb"))
        .Append(Tween::Scale(doomed, 3, 1))
        .Append(Tween::MoveY(keeper, 5, 1).SetEase(Ease::Linear))
        .OnComplete(Note("complete"));
    Step(0.5f);
    world.Destroy(doomed);
    Step(0.25f);  // destroying now, deleted at the end of this frame
    // By now 3.75 s have been stepped against a 3 s timeline, so keeper finishes both its moves
    // although two other tweens have lost their target.
    Step(3.f);
    EXPECT_EQ(events, (std::vector<std::string>{"cb", "complete"}));
    EXPECT_FLOAT_EQ(X(keeper), 10);
    EXPECT_FLOAT_EQ(Y(keeper), 5);

    // A sequence bound to a target dies with it.
    events.clear();
    GameObject* owner = Make("owner");
    // The sequence is bound to owner while its tween moves keeper, so the end of owner alone must
    // stop it, well before the callback at 1 s.
    auto bound = Sequence::Create(owner);
    bound.Append(Tween::MoveX(keeper, 0, 1)).AppendCallback(Note("never")).OnKill(Note("killed"));
    Step(0.2f);
    world.Destroy(owner);
    Step(0.2f, 10);
    EXPECT_EQ(events, std::vector<std::string>{"killed"});
    EXPECT_FALSE(bound.IsActive());

    // Tween::Kill(target) stops nested tweens on the target, not their sequence.
    events.clear();
    GameObject* x = Make("x");
    auto s2 = Sequence::Create();
    s2.Append(Tween::MoveX(x, 10, 1).SetEase(Ease::Linear)).AppendCallback(Note("s2 cb"));
    Step(0.5f);
    EXPECT_TRUE(Tween::IsTweening(x));
    // The result is 0 even though the nested tween stops. X stays at 5, half of 10, while the
    // sequence carries on to its callback at 1 s.
    EXPECT_EQ(Tween::Kill(x), 0);
    EXPECT_FALSE(Tween::IsTweening(x));
    Step(1.f);
    EXPECT_FLOAT_EQ(X(x), 5);
    EXPECT_EQ(events, std::vector<std::string>{"s2 cb"});
}

TEST_F(TweenSequence, CallbacksThatKillOrCompleteTheirOwnSequence) {
    GameObject* a = Make("a");
    auto seq = Sequence::Create();
    // Callbacks two and three both sit at 0.5 and the step runs far past them, so Kill has to take
    // effect at once, not at the end of the step.
    seq.AppendCallback(Note("one"))
        .AppendInterval(0.5f)
        .AppendCallback([&] {
            events.push_back("two");
            seq.Kill();
        })
        .AppendCallback(Note("three"))
        .Append(Tween::MoveX(a, 1, 1))
        .OnKill(Note("kill"));
    Step(5.f);
    EXPECT_EQ(events, (std::vector<std::string>{"one", "two", "kill"}));
    EXPECT_FLOAT_EQ(X(a), 0);

    // Completing from inside: what follows fires once, in order, and the position ends at the end.
    events.clear();
    auto s2 = Sequence::Create();
    s2.AppendCallback([&] {
          events.push_back("a");
          s2.Complete();
      })
        .AppendCallback(Note("b"))
        .Append(Tween::MoveX(a, 3, 1).OnComplete(Note("move done")))
        .AppendCallback(Note("c"))
        .OnComplete(Note("complete"));
    // The step covers 0.1 s of a 1 s timeline, so everything after the first callback is there
    // because of Complete.
    Step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "move done", "c", "complete"}));
    EXPECT_FLOAT_EQ(X(a), 3);
    Step(1.f);
    EXPECT_EQ(events.size(), 5u);

    // A nested tween's OnComplete killing the sequence stops the next callback.
    events.clear();
    auto s3 = Sequence::Create();
    // The move ends at the same moment as the callback behind it, so the kill has to be noticed
    // between the two.
    s3.Append(Tween::MoveX(a, 0, 0.2f).OnComplete([&] { s3.Kill(); })).AppendCallback(Note("not reached"));
    Step(1.f);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenSequence, HeaderShakePattern) {
    // Up by +0.4, then down by -0.4: relative parts start from where the previous one left off.
    GameObject* ship = Make("ship");
    ship->transform().SetPosition({0, 1, 0});
    auto rise = Sequence::Create();
    // Each relative amount is added to the position found when that tween starts: 1 + 0.4 = 1.4,
    // then 1.4 - 0.4 = 1.0.
    rise.Append(Tween::MoveY(ship, 0.4f, 1).SetRelative().SetEase(Ease::OutQuint))
        .Append(Tween::MoveY(ship, -0.4f, 1).SetRelative().SetEase(Ease::OutElastic));
    // Tilt by 10 degrees and back, twice over.
    Tween::Rotate(ship, 10, 0.5f).SetRelative().SetLoops(2, LoopType::Yoyo).SetEase(Ease::OutQuint);
    // Buttons staggered by 0.1 s.
    std::vector<GameObject*> buttons;
    auto row = Sequence::Create();
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(Make("button"));
        // The moves start at 0, 0.1 and 0.2 s, so the last button arrives at 0.7 s.
        row.Insert(i * 0.1f, Tween::MoveY(buttons.back(), 0.2f, 0.5f).SetRelative());
    }
    Step(1.f);
    EXPECT_NEAR(Y(ship), 1.4f, 1e-5);
    // Two yoyo loops of 0.5 s end at 1 s, so the tilt is back at zero just as the rise peaks.
    EXPECT_NEAR(ship->transform().localRotation(), 0, 1e-4);
    Step(0.05f);
    EXPECT_GT(Y(buttons[0]), Y(buttons[2]) - 1e-6);
    Step(1.f);
    EXPECT_NEAR(Y(ship), 1.0f, 1e-5);
    for (auto* b : buttons) EXPECT_NEAR(Y(b), 0.2f, 1e-5);
}

TEST_F(TweenSequence, RadarTraceTiming) {
    // Hidden for 3 s, then alpha 1 -> 0 over 1.5 s twice, then hidden again.
    GameObject* trace = world.CreateUI("trace");
    auto* img = trace->AddComponent<Graphic>();
    img->SetAlpha(0);
    auto seq = Sequence::Create();
    seq.AppendInterval(3)
        .AppendCallback([&] { trace->SetActive(true); })
        .Append(Tween::Fade(img, 0, 1.5f).From(1.f, false).SetLoops(2).SetEase(Ease::Linear))
        .AppendCallback([&] { trace->SetActive(false); });
    // Hidden after building and before the first step: the sequence must keep running while its
    // target is inactive, or its own callback could not show the target again.
    trace->SetActive(false);
    // The loops of a child count in full: 3 + 2 * 1.5 = 6.
    EXPECT_FLOAT_EQ(seq.Duration(), 6);
    // Six half-second frames land exactly on 3, where the object is switched on and the fade
    // already shows its From value 1 instead of the 0 set earlier.
    Step(0.5f, 6);
    EXPECT_TRUE(trace->activeSelf());
    EXPECT_FLOAT_EQ(img->alpha(), 1);
    Step(0.75f);
    EXPECT_FLOAT_EQ(img->alpha(), 0.5f);
    Step(1.5f);  // 5.25: second blink half-way
    EXPECT_FLOAT_EQ(img->alpha(), 0.5f);
    Step(0.75f);
    EXPECT_FALSE(trace->activeSelf());
    EXPECT_FLOAT_EQ(img->alpha(), 0);
}

TEST_F(TweenSequence, SequencesRefuseChangesOnceRunningAndNestedControlsAreIgnored) {
    LogCapture log;
    GameObject* a = Make("a");
    Tween started = Tween::MoveX(a, 1, 1);
    Step(0.1f);
    auto seq = Sequence::Create();
    seq.Append(started);  // has started: refused
    Tween nested = Tween::MoveY(a, 1, 1).SetEase(Ease::Linear);
    seq.Append(nested);
    // Both tweens last 1 s, so a length of 1 rather than 2 shows that the started one was left
    // out.
    EXPECT_FLOAT_EQ(seq.Duration(), 1);
    Step(0.5f);
    GameObject* other = Make("other");
    Tween refused = Tween::MoveY(other, 2, 1);
    seq.Append(refused);  // running: refused; the tween plays on its own
    nested.Pause();                     // nested: ignored
    nested.Kill();
    EXPECT_TRUE(nested.IsActive());
    // Two refused appends plus the ignored Pause and Kill make four warnings.
    EXPECT_GE(log.Count(LogLevel::Warning), 4);
    Step(0.5f);
    EXPECT_FLOAT_EQ(a->transform().position().y, 1);
    EXPECT_FALSE(nested.IsActive());
    EXPECT_FALSE(refused.IsNested());
    EXPECT_GT(other->transform().position().y, 0);
    // An empty sequence waits for something to play instead of finishing at once.
    auto empty = Sequence::Create();
    Step(0.1f);
    EXPECT_TRUE(empty.IsActive());
    // Accepted although a frame has passed, because a sequence with nothing in it has not begun to
    // play.
    empty.AppendCallback(Note("late"));
    Step(0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"late"});
    EXPECT_FALSE(empty.IsActive());
}

TEST_F(TweenSequence, YoyoPassesEachCallbackOnceEachWayAndGotoJumpsSilently) {
    GameObject* a = Make("a");
    auto seq = Sequence::Create();
    seq.InsertCallback(0, Note("start"))
        .Append(Tween::MoveX(a, 1, 1).SetEase(Ease::Linear))
        .InsertCallback(0.5f, Note("middle"))
        .AppendCallback(Note("end"))
        .SetLoops(2, LoopType::Yoyo);
    // Eight quarter-second frames cover both ways exactly, so the callback at 0 fires again on
    // arrival back at the start.
    Step(0.25f, 8);  // forward and back; the turn at the end counts once
    EXPECT_EQ(events, (std::vector<std::string>{"start", "middle", "end", "middle", "start"}));
    EXPECT_FLOAT_EQ(X(a), 0);

    events.clear();
    auto g = Sequence::Create();
    g.AppendCallback(Note("g0")).Append(Tween::MoveX(a, 4, 1).SetEase(Ease::Linear)).AppendCallback(Note("g1")).Append(
        Tween::MoveX(a, 8, 1).SetEase(Ease::Linear));
    // Without this the sequence would be killed on reaching its end, and the later jump back would
    // have nothing to act on. It also means the test has to kill it by hand.
    g.SetAutoKill(false);
    // X is 6, half-way from 4 to 8, so the jump must settle the first move at 4 before the second
    // takes its start value.
    g.Goto(1.5f, true);  // jumps past g0 and g1 without firing them
    EXPECT_TRUE(events.empty());
    EXPECT_FLOAT_EQ(X(a), 6);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(a), 8);
    EXPECT_TRUE(g.IsComplete());
    g.Goto(0.5f, true);  // back into the first tween, then played through g1 again
    EXPECT_FLOAT_EQ(X(a), 2);
    // Plays from 0.5 to 1.5, passing g1 at 1 but not g0 at 0.
    Step(1.f);
    EXPECT_EQ(events, std::vector<std::string>{"g1"});
    EXPECT_FLOAT_EQ(X(a), 6);
    g.Kill();
}
