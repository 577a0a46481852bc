/*
 * Drives tweens by hand-fed time steps and checks values, handle state and callback order after
 * each one. The fixture supplies the world, Make() for objects, Step() to advance time and the
 * events list that callbacks write to. A tween is started by a static call, configured through the
 * returned handle, and changes its target only when time is stepped, apart from From(), Goto() and
 * completion, which act at once. The linear ease is set wherever a value halfway is checked, so
 * that expected values follow from plain proportion.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "tween_fixture.h"

using namespace engine;

namespace {

class TweenBasics : public TweenFixture {};

// Reads the world position, which for an object without a parent is the same as the local one.
float X(GameObject* g) { return g->transform().position().x; }

}  // namespace

// Also checks the clean-up: when the last step completes the tween, the handle goes inactive in
// that same step and the manager has nothing left to run.
TEST_F(TweenBasics, ReachesTheEndExactlyWhenItsTimeIsUp) {
    GameObject* g = Make();
    g->transform().SetPosition({1, 2, 3});
    Tween t = Tween::MoveX(g, 5, 0.3f).SetEase(Ease::Linear);
    Step();
    // One step of 0.1 s is a third of the duration, and the way from 1 to 5 is 4 long, so x is 1 +
    // 4/3.
    EXPECT_NEAR(X(g), 1 + 4 / 3.f, 1e-4);
    EXPECT_EQ(g->transform().position().y, 2);  // only x is touched
    EXPECT_EQ(g->transform().position().z, 3);
    Step();
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsPlaying());
    Step();  // 3 x 0.1 s: done, although the float sum falls a hair short of 0.3
    EXPECT_FLOAT_EQ(X(g), 5);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 0);
}

// The target is moved while the tween waits. A start value read at creation would lead from 0 to
// 10, while one read at the end of the delay leads from 4 to 10, and the halfway value tells them
// apart.
TEST_F(TweenBasics, DelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
    GameObject* g = Make();
    Tween t = Tween::MoveY(g, 10, 0.2f).SetEase(Ease::Linear).SetDelay(0.3f).OnStart([&] { events.push_back("start"); });
    Step(0.1f, 2);
    EXPECT_EQ(g->transform().position().y, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(t.IsPlaying());  // waiting counts as playing
    g->transform().SetPosition({0, 4, 0});  // moved during the delay: the tween starts from here
    // Uses up the last of the 0.3 s delay with no time left over, so OnStart fires and the value
    // is still the start value.
    Step(0.1f);
    EXPECT_EQ(events, std::vector<std::string>{"start"});
    EXPECT_FLOAT_EQ(g->transform().position().y, 4);
    Step(0.1f);
    // Halfway from 4 to 10 is 7; a start value of 0 would have given 5.
    EXPECT_NEAR(g->transform().position().y, 7, 1e-4);
    // Elapsed time and duration both leave out the delay.
    EXPECT_NEAR(t.Elapsed(), 0.1f, 1e-5);
    EXPECT_FLOAT_EQ(t.Duration(), 0.2f);
    EXPECT_FLOAT_EQ(t.Delay(), 0.3f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(g->transform().position().y, 10);
    EXPECT_EQ(events.size(), 1u);
}

// Three objects keep the variants apart: a fixed From() value, a From() that swaps the ends, and a
// relative end value that is added to the start.
TEST_F(TweenBasics, FromValuesAndRelativeValues) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    a->transform().SetPosition({7, 0, 0});
    b->transform().SetPosition({7, 0, 0});
    c->transform().SetPosition({7, 1, 0});

    // x from 20 to 0, set at once even though the tween waits.
    Tween::MoveX(a, 0, 0.2f).SetEase(Ease::Linear).SetDelay(0.5f).From(20.f);
    // Checked before any step, so the start value must have been written by From() itself.
    EXPECT_FLOAT_EQ(X(a), 20);
    // From() swaps: 3 is the start, the current 7 the end.
    Tween::MoveX(b, 3, 0.2f).SetEase(Ease::Linear).From();
    EXPECT_FLOAT_EQ(X(b), 3);
    // By +0.4, then (later) by -0.4: back where it was.
    Tween::MoveY(c, 0.4f, 0.2f).SetRelative().SetEase(Ease::Linear);

    Step(0.1f);
    EXPECT_FLOAT_EQ(X(a), 20);
    // Halfway on the swapped way from 3 to 7.
    EXPECT_NEAR(X(b), 5, 1e-4);
    // Half of 0.4 on top of the starting 1.
    EXPECT_NEAR(c->transform().position().y, 1.2f, 1e-4);
    Step(0.1f);
    EXPECT_FLOAT_EQ(X(b), 7);
    EXPECT_NEAR(c->transform().position().y, 1.4f, 1e-5);
    // Relative to where the object is now, 1.4, so it ends at 1.0. The default ease is left in
    // place because only the end value is checked.
    Tween::MoveY(c, -0.4f, 0.2f).SetRelative();
    // Brings the total to 0.8 s, past the 0.5 s delay and 0.2 s duration of the first tween, which
    // has to be at 0 by then.
    Step(0.1f, 6);
    EXPECT_FLOAT_EQ(X(a), 0);
    EXPECT_NEAR(c->transform().position().y, 1.0f, 1e-5);
}

// One loop setting and where it leaves x. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    float endValue;  // 0 -> 10 per loop
};

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, EndWhereTheyShould) {
    const LoopCase& k = GetParam();
    GameObject* g = Make();
    int steps = 0;
    bool completed = false;
    Tween::MoveX(g, 10, 0.5f)
        .SetEase(Ease::Linear)
        .SetLoops(k.loops, k.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { completed = true; });
    // Each step is half a loop, so n loops take 2n steps. With three loops this runs five, and
    // half a loop is left in which nothing may be reported as complete.
    Step(0.25f, 2 * k.loops - 1);
    EXPECT_FALSE(completed);
    Step(0.25f);
    EXPECT_TRUE(completed);
    // The last loop counts as a step as well, although it ends together with the whole tween.
    EXPECT_EQ(steps, k.loops);
    EXPECT_NEAR(X(g), k.endValue, 1e-4);
}

// Restart goes back to 0 each time and ends at 10. Yoyo turns round, so an even number of loops
// ends at the start and an odd one at the end. Incremental continues from the previous end: 10,
// 20, 30.
INSTANTIATE_TEST_SUITE_P(Cases, TweenLoops,
                         ::testing::Values(LoopCase{"Once", 1, LoopType::Restart, 10}, LoopCase{"Restart3", 3, LoopType::Restart, 10},
                                           LoopCase{"Yoyo2", 2, LoopType::Yoyo, 0}, LoopCase{"Yoyo3", 3, LoopType::Yoyo, 10},
                                           LoopCase{"Incremental3", 3, LoopType::Incremental, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenBasics, LoopsInsideOneBigStepFireEachStepOnceAndYoyoComesBackHalfway) {
    GameObject* g = Make();
    int steps = 0;
    Tween t = Tween::MoveX(g, 10, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnStepComplete([&] { ++steps; });
    // The step crosses two loop ends and stops halfway through the third loop, which runs forward
    // again.
    Step(1.25f);  // 2.5 loops in one frame
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(X(g), 5, 1e-4);
    Step(0.125f);  // third loop runs forward: 5 -> 7.5
    EXPECT_NEAR(X(g), 7.5f, 1e-4);
    EXPECT_EQ(t.CompletedLoops(), 2);
    // With endless loops the total duration is infinite; passing false asks for a single loop
    // instead.
    EXPECT_TRUE(std::isinf(t.Duration()));
    EXPECT_FLOAT_EQ(t.Duration(false), 0.5f);
    // Time within the loop under way: 0.25 s left over from the first step plus 0.125 s.
    EXPECT_NEAR(t.Elapsed(false), 0.375f, 1e-5);
    // Completing an endless tween finishes the loop under way.
    t.Complete();
    // The third loop runs forward, so its end is 10 and not the starting 0.
    EXPECT_FLOAT_EQ(X(g), 10);
    EXPECT_FALSE(t.IsActive());
}

// Two equal tweens run side by side and differ only in SetUpdate(true), so any difference between
// them comes from the global time scale.
TEST_F(TweenBasics, UnscaledTweensIgnoreTheTimeScale) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    Tween::MoveX(a, 1, 1).SetEase(Ease::Linear);
    Tween::MoveX(b, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
    Time::SetTimeScale(0);
    Step(0.25f, 2);
    // At scale 0 the ordinary tween stands still while the other one has covered 0.5 s of its 1 s.
    EXPECT_FLOAT_EQ(X(a), 0);
    EXPECT_NEAR(X(b), 0.5f, 1e-5);
    Time::SetTimeScale(0.5f);
    Step(0.5f);
    // 0.5 s at half speed is 0.25 s for the ordinary tween; the unscaled one reaches its end in
    // the same step.
    EXPECT_NEAR(X(a), 0.25f, 1e-5);
    EXPECT_NEAR(X(b), 1.0f, 1e-5);
    // A tween's own time scale multiplies.
    GameObject* c = Make("c");
    Tween::MoveX(c, 1, 1).SetEase(Ease::Linear).SetTimeScale(2);
    // 0.2 s * 0.5 globally * 2 for the tween itself gives 0.2 s of progress.
    Step(0.2f);
    EXPECT_NEAR(X(c), 0.2f, 1e-5);
}

// Two loops of 0.2 s are fed in steps of 0.1, 0.1 and 0.2 s, so one loop end falls inside the
// tween and the other at its very end. The two are reported at different places relative to the
// update.
TEST_F(TweenBasics, CallbacksFireInOrder) {
    GameObject* g = Make();
    Tween::MoveX(g, 1, 0.2f)
        .SetLoops(2)
        .OnStart([&] { events.push_back("start"); })
        .OnUpdate([&] { events.push_back("update"); })
        .OnStepComplete([&] { events.push_back("step"); })
        .OnComplete([&] { events.push_back("complete"); })
        .OnKill([&] { events.push_back("kill"); });
    Step(0.1f);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update"}));
    Step(0.1f);  // the first loop ends in this step: its end comes before the update of the step
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "step", "update"}));
    Step(0.2f);  // the last loop's end comes with the completion
    EXPECT_EQ(events, (std::vector<std::string>{"start", "update", "step", "update", "update", "step", "complete", "kill"}));
    // Nothing may fire after the kill, so the count stays at the eight events listed above.
    Step(0.2f);
    EXPECT_EQ(events.size(), 8u);
}

// Three equal tweens are ended halfway in three ways. A plain Kill() leaves the value and skips
// the complete callback, while Complete() and Kill(true) jump to the end and fire complete before
// kill.
TEST_F(TweenBasics, KillStopsWhereItIsCompleteJumpsToTheEnd) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    GameObject* c = Make("c");
    // Makes a callback that records the given text. The string is captured by value because the
    // callback runs long after this call has returned.
    auto note = [this](std::string s) { return [this, s] { events.push_back(s); }; };
    Tween ta = Tween::MoveX(a, 10, 1).SetEase(Ease::Linear).OnComplete(note("a.complete")).OnKill(note("a.kill"));
    Tween tb = Tween::MoveX(b, 10, 1).SetEase(Ease::Linear).OnComplete(note("b.complete")).OnKill(note("b.kill"));
    Tween tc = Tween::MoveX(c, 10, 1).SetEase(Ease::Linear).OnComplete(note("c.complete")).OnKill(note("c.kill"));
    Step(0.5f);
    ta.Kill();
    tb.Complete();
    tc.Kill(true);
    EXPECT_FLOAT_EQ(X(a), 5);
    EXPECT_FLOAT_EQ(X(b), 10);
    EXPECT_FLOAT_EQ(X(c), 10);
    EXPECT_EQ(events, (std::vector<std::string>{"a.kill", "b.complete", "b.kill", "c.complete", "c.kill"}));
    // All three ways leave the handle inactive, whichever end value they chose.
    for (Tween* t : {&ta, &tb, &tc}) EXPECT_FALSE(t->IsActive());
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(a), 5);
    // Calls on a dead handle do nothing.
    ta.Complete();
    // A setter on a dead handle still returns something that can be chained, and it registers
    // nothing, as the event count shows.
    ta.SetDelay(1).OnComplete(note("never"));
    EXPECT_EQ(events.size(), 5u);
    // A handle that never had a tween behaves like a dead one.
    EXPECT_EQ(Tween().Elapsed(), 0);
    EXPECT_FALSE(Tween().IsActive());
}

// Kill() with a target returns how many tweens it ended, so the test can tell that it found those
// on different properties and left the other object's tween alone.
TEST_F(TweenBasics, KillByTargetFindsAllOfItsTweens) {
    GameObject* g = Make("g");
    GameObject* other = Make("other");
    Tween::MoveX(g, 10, 1);
    Tween::Scale(g, 2, 1);
    Tween::MoveX(other, 10, 1);
    int fromSetter = 0;
    // The object passed first only ties the tween to g, since the getter and setter do not touch
    // it. That makes it the third tween that Kill(g) has to find.
    Tween::To(g, [] { return 0.f; }, [&](float) { ++fromSetter; }, 1.f, 1.f);
    EXPECT_TRUE(Tween::IsTweening(g));
    EXPECT_EQ(Tween::Kill(g), 3);
    EXPECT_FALSE(Tween::IsTweening(g));
    Step(0.5f);
    // The kill came before the first step, so neither the transform nor the setter may have been
    // written.
    EXPECT_EQ(g->transform().position().x, 0);
    EXPECT_EQ(g->transform().localScale().x, 1);
    EXPECT_EQ(fromSetter, 0);
    EXPECT_GT(other->transform().position().x, 0);
    // Kill with completion jumps first.
    Tween::MoveX(g, 4, 1);
    EXPECT_EQ(Tween::Kill(g, true), 1);
    EXPECT_FLOAT_EQ(X(g), 4);
}

// SetAutoKill(false) keeps the tween after completion, which lets the same handle be paused, moved
// in time, finished and run again.
TEST_F(TweenBasics, PausePlayAndGoto) {
    GameObject* g = Make();
    Tween t = Tween::MoveX(g, 10, 1).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { events.push_back("complete"); });
    Step(0.2f);
    t.Pause();
    EXPECT_FALSE(t.IsPlaying());
    Step(0.5f);
    // The 0.5 s that passed while paused are not made up for: x is still what the first 0.2 s
    // gave.
    EXPECT_NEAR(X(g), 2, 1e-5);
    t.Play();
    Step(0.2f);
    EXPECT_NEAR(X(g), 4, 1e-5);
    t.Goto(0.75f);  // jumps and pauses
    EXPECT_NEAR(X(g), 7.5f, 1e-5);
    EXPECT_FALSE(t.IsPlaying());
    Step(0.1f);
    EXPECT_NEAR(X(g), 7.5f, 1e-5);
    // The second argument lets it run on from the new position, so 0.75 s more takes it exactly to
    // the end.
    t.Goto(0.25f, true);
    EXPECT_NEAR(X(g), 2.5f, 1e-5);
    Step(0.75f);
    EXPECT_FLOAT_EQ(X(g), 10);
    EXPECT_EQ(events, std::vector<std::string>{"complete"});
    // Without autoKill it stays, complete, and can be sent back.
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    // Sending a finished tween back makes it unfinished again, so running to the end fires the
    // complete callback a second time.
    t.Goto(0.5f, true);
    EXPECT_NEAR(X(g), 5, 1e-5);
    Step(0.5f);
    EXPECT_EQ(events.size(), 2u);
    // Without the automatic kill this call is what frees the handle's tween.
    t.Kill();
    EXPECT_FALSE(t.IsActive());
}

// Covers three ways for a target to vanish: an object destroyed at the end of the frame, a single
// component, and an object destroyed at once during a delay. In each case the tween has to end by
// itself without writing to the target.
TEST_F(TweenBasics, TargetDestroyedMidwayStopsTheTweenWithoutTouchingIt) {
    GameObject* g = Make();
    Tween t = Tween::MoveX(g, 10, 1).SetEase(Ease::Linear).OnComplete([&] { events.push_back("complete"); }).OnKill([&] {
        events.push_back("kill");
    });
    Step(0.5f);
    const float before = X(g);
    world.Destroy(g);  // deferred: the object lives until the end of the frame
    Step(0.1f);
    // The kill callback reports the end, but complete does not fire, because the tween never
    // reached its end value.
    EXPECT_EQ(events, std::vector<std::string>{"kill"});
    EXPECT_FALSE(t.IsActive());
    // The next frames never reach the deleted object (AddressSanitizer would report it).
    Step(0.1f, 10);
    EXPECT_EQ(events.size(), 1u);
    (void)before;

    // A destroyed component target: the tween dies with the component, the object lives on.
    GameObject* host = Make("host");
    auto* img = host->AddComponent<Graphic>();
    // The target here is the component and not its object, so the loss of the component alone has
    // to end the tween.
    Tween f = Tween::Fade(img, 0, 1);
    Step(0.1f);
    world.Destroy(img);
    Step(0.1f, 3);
    EXPECT_FALSE(f.IsActive());

    // Destroyed at once (scene teardown) while the tween waits in its delay.
    GameObject* h = Make("h");
    Tween d = Tween::Scale(h, 3, 1).SetDelay(0.5f);
    world.DestroyImmediate(h);
    // One second goes well beyond the 0.5 s delay, so the tween would have begun to write to the
    // deleted object if it were still alive.
    Step(1.f, 2);
    EXPECT_FALSE(d.IsActive());
}

// The manager is in the middle of updating a tween when that tween's own callback ends it or
// starts another one. These cases check that the rest of the update copes with that.
TEST_F(TweenBasics, KilledOrCompletedFromItsOwnCallbacks) {
    GameObject* g = Make();
    // Kills itself on the second update: nothing more runs, and its record is not freed under it.
    int updates = 0;
    // Declared before it is assigned because the lambda captures the handle by reference and uses
    // it only when the callback runs. The variable therefore has to outlive the tween's callbacks.
    Tween self;
    self = Tween::MoveX(g, 10, 1).SetEase(Ease::Linear).OnUpdate([&] {
        if (++updates == 2) self.Kill();
    });
    self.OnComplete([&] { events.push_back("complete"); }).OnKill([&] { events.push_back("kill"); });
    Step(0.1f, 5);
    // Five steps are fed but only two updates counted, so the kill takes effect at once.
    EXPECT_EQ(updates, 2);
    EXPECT_NEAR(X(g), 2, 1e-4);
    EXPECT_EQ(events, std::vector<std::string>{"kill"});

    // Completes itself from OnUpdate: completion fires once.
    events.clear();
    GameObject* h = Make("h");
    Tween other;
    // Complete() is called from inside an update. The first step already jumps to 4, and the later
    // steps must not complete it again.
    other = Tween::MoveX(h, 4, 1).OnUpdate([&] { other.Complete(); }).OnComplete([&] { events.push_back("complete"); });
    Step(0.1f, 3);
    EXPECT_FLOAT_EQ(X(h), 4);
    EXPECT_EQ(events, std::vector<std::string>{"complete"});

    // Kills itself from OnStepComplete of a looping tween; then from OnKill nothing breaks either.
    events.clear();
    GameObject* k = Make("k");
    Tween loop;
    loop = Tween::MoveX(k, 1, 0.1f)
               .SetLoops(-1)
               .OnStepComplete([&] {
                   events.push_back("step");
                   loop.Kill();
               })
               .OnKill([&] { loop.Kill(); });
    Step(0.35f);  // three loop ends in this step, but the first kills it
    EXPECT_EQ(events, std::vector<std::string>{"step"});

    // A callback that starts a new tween on the same target.
    GameObject* m = Make("m");
    // The callback gets the object pointer by value. The new tween is started while the old one is
    // completing on the same property.
    Tween::MoveX(m, 1, 0.2f).SetEase(Ease::Linear).OnComplete([m] { Tween::MoveX(m, 0, 0.2f).SetEase(Ease::Linear); });
    Step(0.2f);
    // The new tween has not moved x within the step that started it.
    EXPECT_FLOAT_EQ(X(m), 1);
    Step(0.1f);
    // Halfway back from 1 to 0 after half of its 0.2 s.
    EXPECT_NEAR(X(m), 0.5f, 1e-4);
}

// Runs one tween per kind of property at the same time, so it also shows that tweens on different
// properties of one object do not disturb each other.
TEST_F(TweenBasics, TransformAndGraphicProperties) {
    GameObject* parent = Make("parent");
    // The offset tells local from world coordinates: a local x of 1 under this parent is 101 in
    // the world.
    parent->transform().SetPosition({100, 0, 0});
    GameObject* child = parent->CreateChild("child");
    GameObject* ui = world.CreateUI("ui");
    auto* graphic = ui->AddComponent<Graphic>();
    auto* group = ui->AddComponent<VisualGroup>();
    graphic->SetColor(Color(1, 0, 0, 1));

    Tween::LocalMoveXY(child, {1, 2}, 0.5f);
    Tween::Move(ui, {5, 6, 7}, 0.5f);
    Tween::Scale(child, 2, 0.5f);
    Tween::ScaleY(ui, 0.5f, 0.5f);
    Tween::Rotate(child, -90, 0.5f);
    Tween::ColorTo(graphic, Color(0, 0, 1, 0.5f), 0.5f);
    Tween::Fade(group, 0.25f, 0.5f);
    // Two steps of 0.25 s land exactly on the end, where the values are compared without a
    // tolerance.
    Step(0.25f, 2);
    EXPECT_EQ(child->transform().localPosition(), Vec3(1, 2, 0));
    EXPECT_EQ(child->transform().position(), Vec3(101, 2, 0));
    EXPECT_EQ(ui->transform().position(), Vec3(5, 6, 7));
    EXPECT_EQ(child->transform().localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(ui->transform().localScale(), Vec3(1, 0.5f, 1));
    EXPECT_FLOAT_EQ(child->transform().localRotation(), -90);
    EXPECT_EQ(graphic->color(), Color(0, 0, 1, 0.5f));
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);

    // Alpha fades leave the colour alone; anchored positions move on one axis.
    graphic->SetColor(Color(0.2f, 0.3f, 0.4f, 1));
    // Both axes start at non-zero values, so a tween on y that also wrote x would show.
    ui->transform().SetAnchoredPosition({10, 20});
    Tween::Fade(graphic, 0, 0.5f);
    Tween::AnchorPosY(ui, 520, 0.5f);
    Tween::ScaleX(child, 3, 0.5f).From(0.f);  // grows from nothing
    // From() sets x at once and leaves y at the 2 reached by the earlier uniform scale.
    EXPECT_FLOAT_EQ(child->transform().localScale().x, 0);
    EXPECT_FLOAT_EQ(child->transform().localScale().y, 2);
    Step(0.5f);
    EXPECT_EQ(graphic->color(), Color(0.2f, 0.3f, 0.4f, 0));
    EXPECT_EQ(ui->transform().anchoredPosition(), Vec2(10, 520));
    EXPECT_FLOAT_EQ(child->transform().localScale().x, 3);
}

// These tweens have no object behind them, only a getter and a setter. The lambdas refer to local
// variables, which therefore have to live as long as the tweens run.
TEST_F(TweenBasics, GenericAndValueTweens) {
    float volume = 1;
    int counter = 0;
    Vec2 scroll{0, 1};
    Color tint = Color::White();
    Vec3 v3{};
    Tween::To([&] { return volume; }, [&](float v) { volume = v; }, 0.f, 0.4f).SetEase(Ease::Linear);
    Tween::To([&] { return counter; }, [&](int v) { counter = v; }, 7, 0.4f).SetEase(Ease::Linear);
    Tween::To([&] { return scroll; }, [&](Vec2 v) { scroll = v; }, Vec2{0, 0.25f}, 0.4f);
    Tween::To([&] { return tint; }, [&](Color c) { tint = c; }, Color::Black(), 0.4f);
    Tween::To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{1, 2, 3}, 0.4f);
    Step(0.1f);
    // A quarter of the way from 1 down to 0.
    EXPECT_NEAR(volume, 0.75f, 1e-5);
    EXPECT_EQ(counter, 2);  // 1.75 rounds to 2
    Step(0.1f, 3);
    EXPECT_FLOAT_EQ(volume, 0);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(scroll, Vec2(0, 0.25f));
    EXPECT_EQ(tint, Color::Black());
    EXPECT_EQ(v3, Vec3(1, 2, 3));

    // A count-up: every step hands the value over, linearly, ending exactly on the target.
    std::vector<int> seen;
    // Value() calls back with each new value and needs no getter. Over 2 s each step of 0.1 s adds
    // 250 / 20 = 12.5.
    Tween::Value(0, 250, 2.f, [&](int v) { seen.push_back(v); });
    Step(0.1f, 20);
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), 13);  // 12.5 rounds away from zero
    // The tenth step is halfway, and 10 * 12.5 is exactly 125.
    EXPECT_EQ(seen[9], 125);
    EXPECT_EQ(seen.back(), 250);
    // Rounding to whole numbers must not make the count step backwards.
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    float f = -1;
    Tween::Value(2.f, 3.f, 0.5f, [&](float v) { f = v; });
    Step(0.25f);
    EXPECT_NEAR(f, 2.5f, 1e-5);
}

TEST_F(TweenBasics, CustomEasesAndCurves) {
    GameObject* a = Make("a");
    GameObject* b = Make("b");
    // A plain function serves as an ease: at half time 0.5 * 0.5 = 0.25, a quarter of the way to
    // 10.
    Tween::MoveX(a, 10, 1).SetEase([](float t) { return t * t; });
    // The middle key lies above 1, so halfway the object has to be at 12, beyond its target.
    // Values outside 0 to 1 are not cut off, and the last key brings it back to 10.
    Tween::MoveX(b, 10, 1).SetEase(Curve({{0, 0}, {0.5f, 1.2f}, {1, 1}}, Curve::Interpolation::Linear));
    Step(0.5f);
    EXPECT_NEAR(X(a), 2.5f, 1e-4);
    EXPECT_NEAR(X(b), 12, 1e-4);
    Step(0.5f);
    EXPECT_FLOAT_EQ(X(b), 10);
}

// Wrong use leads to a warning and an inert handle or an ignored setting, and never to a crash.
TEST_F(TweenBasics, MisuseIsReportedAndHarmless) {
    LogCapture log;
    Tween none = Tween::MoveX(static_cast<GameObject*>(nullptr), 1, 1);
    EXPECT_FALSE(none.IsActive());
    GameObject* g = Make();
    Tween t = Tween::MoveX(g, 1, 1);
    Step(0.1f);
    t.SetDelay(2).SetLoops(3);  // too late: it has started
    // One warning for the missing target and one for each of the two late setters.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_FLOAT_EQ(t.Delay(), 0);
    // Still one loop of 1 s; had SetLoops(3) been taken up, it would be 3.
    EXPECT_FLOAT_EQ(t.Duration(), 1);
    // Zero duration: done at the first step.
    Tween z = Tween::MoveX(g, 9, 0);
    Step(0.1f);
    EXPECT_FLOAT_EQ(X(g), 9);
    EXPECT_FALSE(z.IsActive());
}

// Tween records are reused, so a handle has to know whether the record it points to still belongs
// to its own tween.
TEST_F(TweenBasics, RecordsAreRecycled) {
    GameObject* g = Make();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) Tween::MoveX(g, 1, 0.1f);
        // One step finishes all fifty tweens; the second gives the manager a further update before
        // the records are counted.
        Step(0.1f, 2);
    }
    EXPECT_EQ(TweenManager::Get().RecordsInUse(), 0);
    // A stale handle never reaches the tween that reuses its record.
    Tween old = Tween::MoveX(g, 1, 0.1f);
    Step(0.1f, 2);
    Tween fresh = Tween::MoveX(g, 5, 1);
    // If the handle were matched by record alone, this would end the new tween, which may now
    // occupy the same record.
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
}
