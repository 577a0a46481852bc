/*
 * Drives a world frame by frame and checks what its objects and components do. Probe components
 * append each life-cycle call they receive to a shared journal, and a test compares the whole
 * journal with the expected list, so order, repeats and absences are all checked at once. The
 * fixture points the journal at its own log, resets the clock and supplies Step, which runs frames
 * of a sixtieth of a second. Tests of hierarchy, references and transforms read the objects
 * directly and check positions against numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Points at the running fixture's log between SetUp and TearDown and is null at other times. Every
// component below writes through this one pointer.
std::vector<std::string>* journal = nullptr;

// Writes every life-cycle call to the journal.
class Probe : public Component {
public:
    explicit Probe(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    // Left at 0 it adds nothing to the journal line; any other value is appended, which shows
    // whether the field was already set when the call came.
    int value = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* what) {
        // With tag "late" and value 7, Awake gives "late.Awake=7"; with value 0 it gives
        // "late.Awake". The null check covers life-cycle calls that arrive while no test is
        // recording.
        if (journal) journal->push_back(tag_ + "." + what + (value ? "=" + std::to_string(value) : ""));
    }
    std::string tag_;
    int order_;
};

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is static and would otherwise carry time over from the test before.
        Time::Reset();
        journal = &log;
    }
    // Must come before the members are destroyed: log goes before world, so a probe torn down with
    // the world would otherwise write into a dead vector.
    void TearDown() override { journal = nullptr; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(1.f / 60);
    }
    // Declared before log and so destroyed after it.
    World world;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(WorldTest, LifeCycleRunsInOrderAndDestroyIsDeferred) {
    GameObject* g = world.Create("g");
    // Outside a build scope, adding to an active object runs Awake and OnEnable inside the call;
    // Start waits for the first frame and is absent from the second.
    auto* p = g->AddComponent<Probe>("p");
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    Step();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate",
                                              "p.Update", "p.LateUpdate"}));
    log.clear();
    Ref<Probe> ref = p;
    world.Destroy(g);
    EXPECT_TRUE(ref);  // still there until the end of the frame
    EXPECT_TRUE(log.empty());
    // The object is already marked for destruction when this frame begins, so it gets no Update or
    // LateUpdate, just the two closing calls.
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, BuildScopeAwakesAfterFieldsAreSetInExecutionOrder) {
    {
        // Nothing wakes while the scope lives. Its destructor at the closing brace runs the
        // held-back calls, so the braces decide when the journal fills.
        World::BuildScope scope(world);
        GameObject* g = world.Create("g");
        auto* late = g->AddComponent<Probe>("late", 0);
        auto* early = g->AddComponent<Probe>("early", -1000);
        late->value = 7;  // a scene-set field, seen by Awake
        early->value = 3;
        EXPECT_TRUE(log.empty());
    }
    // Order -1000 goes before 0 although it was added second. Awake and OnEnable run as a pair for
    // one component before the next is touched.
    EXPECT_EQ(log, (std::vector<std::string>{"early.Awake=3", "early.OnEnable=3", "late.Awake=7", "late.OnEnable=7"}));
    log.clear();
    Step();
    // In a frame the phases are not paired: every Start comes before the first Update, and every
    // Update before the first LateUpdate.
    EXPECT_EQ(log, (std::vector<std::string>{"early.Start=3", "late.Start=7", "early.Update=3", "late.Update=7",
                                              "early.LateUpdate=3", "late.LateUpdate=7"}));
}

TEST_F(WorldTest, InactiveObjectsAwakeOnFirstActivationAndChildrenFollowParents) {
    GameObject* parent = world.Create("parent");
    GameObject* child = world.Create("child", parent);
    GameObject* off = world.Create("off", parent);
    // Two separate reasons to be inactive: off has its own flag cleared, child merely sits under
    // an inactive parent. Turning the parent on again therefore wakes child and leaves off asleep.
    off->SetActive(false);
    parent->SetActive(false);
    child->AddComponent<Probe>("c");
    off->AddComponent<Probe>("o");
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    // Deactivating the parent leaves the child's own flag alone, which is what lets the child come
    // back when the parent does.
    EXPECT_TRUE(child->activeSelf());
}

TEST_F(WorldTest, DisabledComponentSkipsUpdateButStillAwakes) {
    GameObject* g = world.Create("g");
    World::BuildScope* scope = new World::BuildScope(world);
    auto* p = g->AddComponent<Probe>("p");
    // Disabled before the scope ends, so waking finds it disabled: Awake runs and OnEnable is held
    // back.
    p->SetEnabled(false);
    delete scope;
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake"}));
    Step();
    // The frame added nothing. Start is postponed too, and follows OnEnable once the component is
    // enabled.
    EXPECT_EQ(log.size(), 1u);
    p->SetEnabled(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(WorldTest, RefsReadNullAfterDestructionEvenWhenSlotsAreReused) {
    GameObject* a = world.Create("a");
    Ref<GameObject> ra = a;
    world.Destroy(a);
    Step();
    EXPECT_FALSE(ra);
    // A Ref must tell the old object from a new one in the same storage, so ra has to stay null
    // even if b lands where a was.
    GameObject* b = world.Create("b");  // likely reuses a's slot
    EXPECT_FALSE(ra);
    EXPECT_EQ(Ref<GameObject>(b).Get(), b);
}

TEST_F(WorldTest, ChildrenKeepOrderAndSiblingIndex) {
    GameObject* p = world.Create("p");
    GameObject* a = p->CreateChild("a");
    GameObject* b = p->CreateChild("b");
    GameObject* c = p->CreateChild("c");
    // Moving c to the front turns a, b, c into c, a, b, so a slides from index 0 to 1.
    c->SetSiblingIndex(0);
    EXPECT_EQ(p->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_EQ(p->Find("b"), b);
    p->DestroyChildren();
    Step();
    EXPECT_EQ(p->childCount(), 0);
}

TEST_F(WorldTest, TemplatesBuildFreshCopiesAtAPosition) {
    // A template is a function that builds a new object under the given parent, so each call
    // yields separate components instead of copying existing ones.
    Template tmpl = [this](GameObject* parent) {
        GameObject* g = world.Create("copy", parent);
        // The value is set after AddComponent returns, yet the journal shows "t.Awake=5":
        // Instantiate must hold waking back until the template has finished.
        g->AddComponent<Probe>("t")->value = 5;
        return g;
    };
    GameObject* parent = world.Create("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    // The position is in world space. With the parent at x = 10, world (12, 3, 0) becomes local
    // (2, 3, 0).
    GameObject* copy = world.Instantiate(tmpl, parent, Vec3{12, 3, 0});
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_EQ(copy->transform().localPosition(), (Vec3{2, 3, 0}));
    EXPECT_EQ(log, (std::vector<std::string>{"t.Awake=5", "t.OnEnable=5"}));
}

TEST_F(WorldTest, FindObjectsOfTypeSkipsInactiveUnlessAsked) {
    world.Create("a")->AddComponent<Probe>("a");
    GameObject* b = world.Create("b");
    b->AddComponent<Probe>("b");
    b->SetActive(false);
    // The default search leaves out b, whose object is inactive; passing true counts it as well.
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 2u);
}

TEST_F(WorldTest, WorldPositionsFollowParentRotationAndScale) {
    GameObject* p = world.Create("p");
    p->transform().SetLocalPosition({1, 1, 0});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale(2);
    GameObject* c = world.Create("c", p);
    c->transform().SetLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1, 0) doubles to (2, 0), a quarter
    // turn makes it (0, 2), and adding the parent's (1, 1) gives (1, 3).
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 3, 1e-5);
    c->SetParent(nullptr);  // keeps its world position
    EXPECT_NEAR(c->transform().localPosition().y, 3, 1e-5);
}

TEST_F(WorldTest, RectAnchorsPlaceChildrenInTheParentRectangle) {
    GameObject* canvas = world.CreateUI("canvas");
    canvas->transform().SetSizeDelta({1080, 1920});
    GameObject* panel = world.CreateUI("panel", canvas);
    panel->transform().SetAnchors({0, 1}, {0, 1});  // top-left
    panel->transform().SetPivot({0, 1});
    panel->transform().SetSizeDelta({200, 100});
    panel->transform().SetAnchoredPosition({10, -20});
    // The canvas is centred on its origin, so its top-left corner is (-540, 960). The panel's
    // pivot lies at that anchor plus the offset (10, -20).
    EXPECT_EQ(panel->transform().localPosition(), (Vec3{-540 + 10, 960 - 20, 0}));
    GameObject* fill = world.CreateUI("fill", panel);
    fill->transform().Stretch();
    EXPECT_EQ(fill->transform().size(), (Vec2{200, 100}));
    Vec3 corners[4];
    fill->transform().GetWorldCorners(corners);
    // Corner 0 is bottom left and corner 2 top right. The panel hangs from (-530, 940), so it
    // reaches down 100 to y = 840 and right 200 to x = -330.
    EXPECT_EQ(corners[0], (Vec3{-530, 840, 0}));
    EXPECT_EQ(corners[2], (Vec3{-330, 940, 0}));
}

// World matrices and sizes are kept between questions: every change up the tree, of any kind, must
// show in the next answer, exactly as if nothing had been kept.
TEST_F(WorldTest, KeptWorldPlacesFollowEveryChangeUpTheTree) {
    GameObject* canvas = world.CreateUI("canvas");
    canvas->transform().SetSizeDelta({1080, 1920});
    GameObject* panel = world.CreateUI("panel", canvas);
    panel->transform().SetSizeDelta({200, 100});
    GameObject* other = world.CreateUI("other", canvas);
    other->transform().SetAnchoredPosition({300, 0});
    GameObject* leaf = world.CreateUI("leaf", panel);
    leaf->transform().Stretch();
    // Returns the leaf's top-right corner in world space. Asking for it also makes the transforms
    // work out and keep their values.
    auto corner = [&] {
        Vec3 c[4];
        leaf->transform().GetWorldCorners(c);
        return c[2];
    };
    // The cases build on each other, so their order matters. For the quarter turn, the corner
    // offset (400, 100) becomes (-100, 400); adding the panel's (10, 20) and doubling for the
    // canvas scale gives (-180, 840).
    struct Case {
        const char* what;
        std::function<void()> change;
        Vec3 topRight;  // of the leaf, worked out by hand
    } cases[] = {
        {"as built", [] {}, {100, 50, 0}},
        {"the panel moves", [&] { panel->transform().SetAnchoredPosition({10, 20}); }, {110, 70, 0}},
        {"the panel grows", [&] { panel->transform().SetSizeDelta({400, 100}); }, {210, 70, 0}},
        {"the panel's pivot moves", [&] { panel->transform().SetPivot({0, 0}); }, {410, 120, 0}},
        {"the canvas is scaled", [&] { canvas->transform().SetLocalScale(2); }, {820, 240, 0}},
        {"the panel turns a quarter", [&] { panel->transform().SetLocalRotation(90); }, {-180, 840, 0}},
        {"the leaf goes under another parent", [&] { leaf->SetParent(other, false); }, {700, 100, 0}},
        {"the leaf's anchors change", [&] { leaf->transform().SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}); }, {600, 0, 0}},
        {"the leaf's size changes", [&] { leaf->transform().SetSizeDelta({20, 10}); }, {620, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        corner();  // asked before the change: what is kept must not outlive it
        c.change();
        const Vec3 got = corner();
        EXPECT_NEAR(got.x, c.topRight.x, 1e-3);
        EXPECT_NEAR(got.y, c.topRight.y, 1e-3);
    }
}

namespace {

// Components with one frame phase of their own, or none: the frame leaves out what has none.
class UpdateOnly : public Component {
public:
    explicit UpdateOnly(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    GameObject* destroyOnUpdate = nullptr;  // destroyed at once from this Update

protected:
    void Update() override {
        // No null check here: Update runs only from a frame, and the tests run frames while the
        // journal is set.
        journal->push_back(tag_ + ".Update");
        // The field is cleared before the call, so the next Update does not try to destroy the
        // same object again.
        if (destroyOnUpdate) world().DestroyImmediate(std::exchange(destroyOnUpdate, nullptr));
    }

private:
    std::string tag_;
    int order_;
};

class LateOnly : public Component {
public:
    explicit LateOnly(std::string tag) : tag_(std::move(tag)) {}

protected:
    void LateUpdate() override { journal->push_back(tag_ + ".LateUpdate"); }

private:
    std::string tag_;
};

class NoPhase : public Component {};

}  // namespace

TEST_F(WorldTest, FramePhasesReachOnlyTheComponentsThatHaveThemInOrderThroughChanges) {
    GameObject* g = world.Create("g");
    // Added before first but with a higher order, so the expected list follows ExecutionOrder and
    // not the order of adding.
    auto* second = g->AddComponent<UpdateOnly>("second", 10);
    g->AddComponent<NoPhase>();
    g->AddComponent<LateOnly>("late");
    auto* first = g->AddComponent<UpdateOnly>("first", -10);
    GameObject* victim = world.Create("victim");
    victim->AddComponent<UpdateOnly>("victim", 20);
    victim->AddComponent<NoPhase>();
    const std::vector<std::string> frame{"first.Update", "second.Update", "victim.Update", "late.LateUpdate"};
    // Repeated frames show that the sequence holds once every component has started.
    for (int i = 0; i < 3; ++i) {
        log.clear();
        Step();
        EXPECT_EQ(log, frame) << "frame " << i;
    }

    // Disabled and enabled again: back in its place.
    first->SetEnabled(false);
    // Runs with first disabled; its journal is discarded, since only the place after enabling
    // matters.
    Step();
    first->SetEnabled(true);
    log.clear();
    Step();
    EXPECT_EQ(log, frame);

    // An object destroyed at once from an Update earlier in the frame is not reached.
    second->destroyOnUpdate = victim;
    // second has order 10 and victim 20, so the destruction happens after second's turn and before
    // victim's, within the same Update phase.
    log.clear();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first.Update", "second.Update", "late.LateUpdate"}));

    // A component added later joins in its order.
    g->AddComponent<UpdateOnly>("middle", 0);
    // A component without phases must not disturb the order of the others.
    g->AddComponent<NoPhase>();
    log.clear();
    Step();
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"first.Update", "middle.Update", "second.Update", "late.LateUpdate",
                                              "first.Update", "middle.Update", "second.Update", "late.LateUpdate"}));
}
