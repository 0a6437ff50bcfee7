/*
 * Runs a whole World headless, one frame at a time, and checks its timing, object lifetimes, scene
 * switches, UI bindings, transforms, touches, trigger volumes and reflection. Small behaviours
 * record what the world does to them, in a shared journal or in plain counters, and the tests
 * compare those records with frame numbers worked out by hand. The fixture launches an empty scene
 * first, so frame counts in the journal start at 0. Time moves only when a test runs frames, which
 * makes the expected numbers exact. Faults are checked through the world's trace lines, so their
 * wording is part of what is tested.
 */
#include "platform/World.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/PlayerInput.h"

namespace {

using namespace engine;

/// Notes what happens to it, frame by frame, in one shared journal.
class Recorder final : public Behaviour {
    PILLION_BEHAVIOUR(Recorder)
public:
    std::vector<std::string>* journal = nullptr;
    std::string name = "r";
    bool noteUpdates = false;
    int calls = 0;
    float lastFloat = 0;
    std::string lastText;

    // Journal lines read "name what @frame", and the tests compare them whole, so changing this
    // format breaks them. Without a journal the note is dropped.
    void note(const std::string& what) const {
        if (journal) journal->push_back(name + " " + what + " @" + std::to_string(frame()));
    }
    // Gives -1 while the behaviour has no world, so that a note can still be written.
    int64_t frame() const { return world() ? world()->frameCount() : -1; }

    void update() override {
        // Off by default, because tests that check the journal's size or exact content would
        // otherwise be flooded with a line a frame.
        if (noteUpdates) note("update");
    }

    /// Waits, notes, waits again, notes.
    Sequence twoSteps(double first, double second) {
        // Runs during the call itself, before the first wait, so "begin" carries the frame at
        // which the sequence was asked for.
        note("begin");
        co_await engine::wait(first);
        note("first");
        co_await engine::wait(second);
        note("second");
    }
    /// Deactivates its own object in the middle of a step; the step still finishes.
    Sequence switchOffMidStep(double delay) {
        co_await engine::wait(delay);
        note("step");
        // The sequence's owner goes inactive while the sequence is running. The next note must
        // still appear, and the wait after it is where the sequence ends.
        gameObject().setActive(false);
        note("step finished");
        co_await engine::wait(0.1);
        note("never");
    }
    Sequence spinOnZeroWaits(int* count) {
        for (;;) {
            // Counted before the wait, so the count is one for the starting call plus one for each
            // resume.
            ++*count;
            co_await engine::wait(0);
        }
    }

    void Ping() {
        ++calls;
        note("Ping");
    }
    // Adds its argument rather than counting one, so a test can tell from the sum that the right
    // value arrived.
    void TakeInt(int v) { calls += v; }
    void TakeFloat(float v) { lastFloat = v; }
    void TakeBool(bool v) { calls += v ? 1 : 0; }
    void TakeText(std::string v) { lastText = v; }
    // The call is asked for by name, so it depends on "Ping" being registered in reflect below.
    void pingLater(double delay) { invoke("Ping", delay); }
    // Asks through the behaviour instead of the world, which is why a failed load is reported
    // under "Recorder".
    void askLoad(const std::string& scene, bool background) {
        if (background)
            loadSceneInBackground(scene);
        else
            loadScene(scene);
    }

    void reflect(Reflector& r) override {
        r.field("name", name);
        r.field("calls", calls);
        // Bindings, delayed calls and callOperation find a method by the text given here. A method
        // left out is reported as "has no operation".
        r.op("Ping", &Recorder::Ping);
        r.op("TakeInt", &Recorder::TakeInt);
        r.op("TakeFloat", &Recorder::TakeFloat);
        r.op("TakeBool", &Recorder::TakeBool);
        r.op("TakeText", &Recorder::TakeText);
    }
};

/// Writes the store, as a binding of a button or slider would: `key<N>` = N; and, with
/// `onDown`, `key<onDown>` when a pointer goes down on its object.
struct Writer final : public Behaviour {
    PILLION_BEHAVIOUR(Writer)
public:
    // 0 means a pointer going down writes nothing, which leaves the writer used as a binding
    // target out of pointer cases.
    int onDown = 0;
    // Goes through the world's services, so a store has to be set there before this runs.
    void Save(int n) { world()->store().setInt("key" + std::to_string(n), n); }
    void onPointerDown() override {
        if (onDown) Save(onDown);
    }
    void Nothing() {}
    void reflect(Reflector& r) override {
        r.op("Save", &Writer::Save);
        r.op("Nothing", &Writer::Nothing);
    }
};

/// Asks for a scene switch in its first update.
struct Asker final : public Behaviour {
    PILLION_BEHAVIOUR(Asker)
public:
    bool background = false;
    bool asked = false;
    void update() override {
        // Update runs again in later frames. Without this guard a background load would be asked
        // for anew each time.
        if (asked) return;
        asked = true;
        if (background)
            loadSceneInBackground("B");
        else
            loadScene("B");
    }
};

/// Counts the touches each frame's update sees.
struct Reader final : public Behaviour {
    PILLION_BEHAVIOUR(Reader)
public:
    std::vector<int> counts;
    // One entry per update, so the position in the list tells which frame saw how many touches.
    void update() override { counts.push_back(runtime().input().touchCount()); }
};

/// Counts what a trigger volume hears.
struct Volume final : public Behaviour {
    PILLION_BEHAVIOUR(Volume)
public:
    // Three separate counters, so a test can see that a body was dropped without an exit being
    // reported.
    int enters = 0, stays = 0, exits = 0;
    void onTriggerEnter(const TriggerContact&) override { ++enters; }
    void onTriggerStay(const TriggerContact&) override { ++stays; }
    void onTriggerExit(const TriggerContact&) override { ++exits; }
};

/// A world with an empty scene loaded and a recorder on a fresh object.
class WorldTest : public ::testing::Test {
protected:
    // The scene has an empty builder, so whatever objects a test finds are its own. It has build
    // index 0, and derived fixtures add theirs from 1 up.
    WorldTest() {
        world.scenes().add("Empty", 0, [](World&) {});
        world.launch({}, "Empty");
    }
    // The name serves both the object and its journal lines. The reference returned is good only
    // while the object lives, so tests that remove the object keep a handle instead.
    Recorder& recorder(const std::string& name, GameObject parent = {}) {
        GameObject o = world.createObject(name, parent);
        Recorder& r = o.add<Recorder>();
        r.journal = &journal;
        r.name = name;
        return r;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.runFrame();
    }
    // Matches the whole line, frame number included. A false result therefore says "not at that
    // frame", not "not at all".
    bool noted(const std::string& line) const {
        for (const std::string& l : journal)
            if (l == line) return true;
        return false;
    }
    // Counts exact matches over the whole trace, which is how the tests show that a repeated fault
    // was written once.
    int count(const std::string& traceLine) const {
        int n = 0;
        for (const std::string& l : world.trace().lines())
            if (l == traceLine) ++n;
        return n;
    }

    World world;
    std::vector<std::string> journal;
};

// ---------------------------------------------------------------- watched objects

TEST_F(WorldTest, AWatchedObjectIsListedOnceForMovesAndActivationChangesUntilTaken) {
    GameObject rack = world.createObject("Rack");
    GameObject shelf = world.createObject("Shelf", rack);
    GameObject other = world.createObject("Other");
    // Watching goes by serial and covers this one object. The first take below shows that starting
    // a watch does not itself list a change.
    world.watch(shelf.serial());
    std::vector<Serial> taken;
    world.takeWatchedChanges(taken);
    EXPECT_TRUE(taken.empty());

    struct Case {
        const char* what;
        std::function<void()> change;
        bool listed;
    };
    // The cases share their objects and run in order, each starting from the state the one before
    // left. Moving or removing one changes what the later ones mean.
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"an unwatched object moves",
         [&] {
             other.setPosition({1, 0, 0});
         },
         false},
        {"it moves twice",
         [&] {
             // Two moves between takes still give one entry, as the list names objects and not
             // single changes.
             shelf.setPosition({0, 1, 0}), shelf.setPosition({0, 2, 0});
         },
         true},
        {"its parent turns",
         [&] {
             rack.setEulerAngles({0, 90, 0});
         },
         true},
        {"its parent goes inactive", [&] { rack.setActive(false); }, true},
        {"it is made inactive under an inactive parent", [&] { shelf.setActive(false); }, false},
        {"its parent comes back while it is off", [&] { rack.setActive(true); }, false},
        {"it comes back", [&] { shelf.setActive(true); }, true},
    };
    for (const Case& c : cases) {
        c.change();
        // Taking also empties the list, so each case sees only its own change.
        world.takeWatchedChanges(taken);
        std::vector<Serial> expected;
        if (c.listed) expected.push_back(shelf.serial());
        EXPECT_EQ(taken, expected) << c.what;
    }
    // Removed, it no longer resolves; the list stays well-formed.
    shelf.setPosition({0, 3, 0});
    // The object is moved and then destroyed before the list is taken, so a serial may be listed
    // whose object is gone. Whoever takes the list must expect the lookup to give null.
    world.destroy(shelf.serial());
    frames(1);
    world.takeWatchedChanges(taken);
    for (Serial s : taken) EXPECT_EQ(world.object(s), nullptr);
}

// ---------------------------------------------------------------- sequences

TEST_F(WorldTest, SequenceWaitsScaledSecondsAndResumesAfterTheFrameUpdates) {
    // At 50 frames a second a frame is 0.02 s, so the one second wait ends at frame 50 and the
    // half second after it at frame 75.
    world.setFps(50);
    Recorder& r = recorder("a");
    r.noteUpdates = true;
    r.twoSteps(1, 0.5);  // asked between frames: measured from the last frame run (time 0)
    EXPECT_TRUE(noted("a begin @0"));
    frames(49);
    EXPECT_FALSE(noted("a first @49"));
    frames(1);
    ASSERT_EQ(journal.back(), "a first @50");
    // The update of the same frame stands just before the resumed step, which fixes the order
    // within a frame: updates first, then due sequences.
    EXPECT_EQ(journal[journal.size() - 2], "a update @50");
    frames(25);
    EXPECT_EQ(journal.back(), "a second @75");
    // A sequence that ran to its end must not stay in the world's list.
    EXPECT_EQ(world.liveSequenceCount(), 0u);
}

// Each way of losing the owner must end the sequence for good, not pause it. That is why the
// objects are switched on again afterwards and given ample time to resume.
TEST_F(WorldTest, SequenceEndsWithItsOwner) {
    struct Case {
        const char* how;
        void (*end)(GameObject);
    };
    const Case cases[] = {
        {"deactivated", [](GameObject o) { o.setActive(false); }},
        {"parent deactivated", [](GameObject o) { o.parent().setActive(false); }},
        {"removed", [](GameObject o) { o.destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        journal.clear();
        GameObject parent = world.createObject("parent");
        Recorder& r = recorder("b", parent);
        // The handle is taken up front because in the "removed" case the recorder itself is gone
        // later, and the reference must not be used.
        GameObject self = r.gameObject();
        r.twoSteps(0.5, 0.5);
        // Ten frames fall well short of the half second wait, so the owner is lost while the
        // sequence is still waiting.
        frames(10);
        c.end(self);
        frames(200);
        if (self.exists()) self.setActive(true);
        parent.setActive(true);
        frames(200);
        // The one line is "begin", written by the call itself.
        EXPECT_EQ(journal.size(), 1u) << journal.back();
        EXPECT_EQ(world.liveSequenceCount(), 0u);
        parent.destroy();
        frames(1);
    }
}

TEST_F(WorldTest, SequenceEndsWhenItsSceneEnds) {
    world.scenes().add("Other", 1, [](World&) {});
    Recorder& r = recorder("c");
    // The recorder's object belongs to the scene that is left, so the switch one frame later takes
    // the waiting sequence with it.
    r.twoSteps(1, 1);
    world.loadScene("Other");
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "Other");
    frames(200);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(world.liveSequenceCount(), 0u);
}

TEST_F(WorldTest, TheStepUnderWayFinishesBeforeTheSequenceEnds) {
    Recorder& r = recorder("d");
    r.switchOffMidStep(0.5);
    frames(30);
    // Half a second at the default 60 frames a second is frame 30. Both halves of the step carry
    // that frame, although the object was switched off between them.
    EXPECT_TRUE(noted("d step @30"));
    EXPECT_TRUE(noted("d step finished @30"));
    r.gameObject().setActive(true);
    frames(100);
    // Switching the object on again does not revive the sequence, so the line after its last wait
    // is missing.
    EXPECT_EQ(journal.size(), 2u);
    EXPECT_EQ(world.liveSequenceCount(), 0u);
}

TEST_F(WorldTest, SequenceStartedOnAnInactiveObjectEndsAtItsFirstWait) {
    Recorder& r = recorder("e");
    r.gameObject().setActive(false);
    // The call runs up to the first wait even though the object is inactive. What counts is the
    // state when the wait is reached, so activating the object a moment later comes too late.
    r.twoSteps(0.1, 0.1);
    EXPECT_TRUE(noted("e begin @0"));
    r.gameObject().setActive(true);
    frames(60);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(world.liveSequenceCount(), 0u);
}

TEST_F(WorldTest, SequencesAndDelayedCallsFreezeAtTimeScaleZero) {
    Recorder& r = recorder("f");
    r.twoSteps(1, 1);
    r.pingLater(1.5);
    // At half a second the waits have 0.5 s and 1 s left. The 6000 frames at scale zero use up
    // none of it, so "first" comes after 30 more frames, at 6060, and the delayed call at 6090.
    frames(30);  // half a second
    world.setTimeScale(0);
    frames(6000);
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(r.calls, 0);
    world.setTimeScale(1);
    frames(30);
    EXPECT_EQ(journal.back(), "f first @6060");
    frames(30);
    EXPECT_EQ(journal.back(), "f Ping @6090");
    frames(30);
    // The second wait starts when the first ends, one scaled second in, so it is due at two scaled
    // seconds: 120 moving frames and 6000 frozen ones.
    EXPECT_EQ(journal.back(), "f second @6120");
}

TEST_F(WorldTest, DelayedCallRunsByNameOnceAndEndsWithItsOwner) {
    world.setFps(50);
    Recorder& r = recorder("g");
    // Two seconds at 50 frames a second make 100 frames, so after 99 nothing may have run.
    r.pingLater(2);
    frames(99);
    EXPECT_EQ(r.calls, 0);
    frames(1);
    EXPECT_EQ(journal.back(), "g Ping @100");
    frames(200);
    // Two hundred further frames show that the call does not repeat.
    EXPECT_EQ(r.calls, 1);

    r.pingLater(1);
    // Off and on again with no frame between: the pending call is dropped at the moment the object
    // goes inactive, not when the next frame looks at it.
    r.gameObject().setActive(false);
    r.gameObject().setActive(true);
    frames(200);
    EXPECT_EQ(r.calls, 1);
    r.gameObject().setActive(false);
    r.pingLater(1);  // asked while inactive: never runs
    r.gameObject().setActive(true);
    frames(200);
    EXPECT_EQ(r.calls, 1);
}

TEST_F(WorldTest, DueWaitsRunEarliestFirstAndTiesInTheOrderStarted) {
    world.setFps(50);
    Recorder& a = recorder("a");
    Recorder& b = recorder("b");
    Recorder& c = recorder("c");
    Recorder& d = recorder("d");
    // Asked for first but due last, to show that the order of asking matters only between ties.
    d.pingLater(0.4);
    a.pingLater(0.3 + 5e-7);  // within the time tolerance of b's: a tie, and a started first
    b.pingLater(0.3);
    c.pingLater(0.3 - 2e-6);  // earlier by more than the tolerance
    // 0.3 s at 50 frames a second is frame 15. The call due 5e-7 s later still runs in that frame
    // because the tolerance covers the gap, and it goes before b's because it was asked for
    // earlier.
    frames(15);
    EXPECT_EQ(journal, (std::vector<std::string>{"c Ping @15", "a Ping @15", "b Ping @15"}));
    frames(5);
    EXPECT_EQ(journal.back(), "d Ping @20");
}

TEST_F(WorldTest, AZeroWaitResumesOncePerFrameInsteadOfSpinning) {
    Recorder& r = recorder("h");
    int count = 0;
    r.spinOnZeroWaits(&count);
    // The call itself counts once before its first wait. Ten frames then add one each, giving 11.
    // Resuming a zero wait within the same frame would never let the frame end.
    EXPECT_EQ(count, 1);
    frames(10);
    EXPECT_EQ(count, 11);
}

// ---------------------------------------------------------------- handles and faults

TEST_F(WorldTest, HandlesReadEmptyOnceTheirObjectIsRemovedAtTheEndOfTheFrame) {
    Recorder& r = recorder("i");
    GameObject o = r.gameObject();
    GameObject child = world.createObject("child", o);
    Ref<Recorder> ref(r);
    // Destroying only marks the object. The rest of the frame can still use its handles, and its
    // children go with it when the frame ends.
    o.destroy();
    EXPECT_TRUE(o.exists());  // removal is pending until the frame ends
    EXPECT_TRUE(ref.exists());
    frames(1);
    EXPECT_FALSE(o.exists());
    EXPECT_FALSE(child.exists());
    EXPECT_FALSE(ref.exists());
    // The typed handle gives null once the recorder is gone, so code holding one can test it
    // instead of reading freed memory.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref.gameObject().exists());
}

TEST_F(WorldTest, StaticInstanceReadsEmptyAfterARelaunch) {
    // Static, so it outlives the world's reset just as a game's global instance would. The reset
    // must leave it empty while its place keeps its name for later faults.
    static StaticRef<Recorder> instance{"Recorder.instance"};
    Recorder& r = recorder("j");
    instance = r;
    EXPECT_EQ(instance.get(), &r);
    world.resetForRelaunch();
    world.launch({}, "Empty");
    EXPECT_FALSE(instance.exists());
    EXPECT_EQ(siteName(instance.site()), "Recorder.instance");
}

TEST_F(WorldTest, EmptyHandleUseIsOneFaultPerPlaceAndNeverACrash) {
    // Serial 0 stands for no object. The site given with it is the name a fault is reported under.
    GameObject nothing(0, internSite("Recorder.target"));
    Ref<Slider> noSlider(0, internSite("Recorder.Slider"));
    // Several uses in three rounds must give one trace line per place, otherwise a mistake made
    // each frame would flood the trace.
    for (int i = 0; i < 3; ++i) {
        nothing.setActive(true);
        nothing.setPosition({1, 2, 3});
        EXPECT_FALSE(nothing.activeSelf());
        // The arrow on an empty typed handle still yields something that can be called. The fault
        // for it also names the part type, in brackets.
        noSlider->setValue(5);
        EXPECT_FALSE(nothing.find("Child").exists());
    }
    EXPECT_EQ(count("fault Recorder.target: empty reference used"), 1);
    EXPECT_EQ(count("fault Recorder.Slider: empty reference used (Slider)"), 1);

    // A removed object reads as empty in the same way, and so does a relaunch's fresh count.
    Recorder& r = recorder("k");
    GameObject gone(r.gameObject().serial(), internSite("Recorder.gone"));
    // The object still exists here, so this use is no fault. The first one comes from the call
    // after the frame has removed it.
    gone.destroy();
    frames(1);
    gone.setActive(true);
    gone.setActive(true);
    EXPECT_EQ(count("fault Recorder.gone: empty reference used"), 1);
    // The reset forgets which places were reported but keeps the trace lines already written, so
    // the same place adds a second line and the count becomes 2.
    world.resetForRelaunch();
    gone.setActive(true);
    EXPECT_EQ(count("fault Recorder.gone: empty reference used"), 2);
}

/// A holder of handles reached through its static instance, as the game's triggers reach
/// their level controller.
struct Holder final : public Behaviour {
    PILLION_BEHAVIOUR(Holder)
public:
    // No test assigns it, so using it exercises the path through an instance that was never
    // created.
    static StaticRef<Holder> instance;
    GameObject target;
    Ref<Slider> bar;
    void reflect(Reflector& r) override {
        r.field("instance", instance);
        r.field("target", target);
        r.field("bar", bar);
    }
};
StaticRef<Holder> Holder::instance{"Holder.instance"};

TEST_F(WorldTest, WhatIsDoneThroughAnEmptyInstanceOrOnAPartlessBodyIsNamedByPlace) {
    for (int i = 0; i < 2; ++i) {
        // Following the empty instance reports a fault and still gives a Holder whose own handles
        // can be used. Each handle then reports under its own name, so one loop yields three
        // places.
        Holder& h = *Holder::instance;  // never created: a stand-in
        h.target.setActive(true);
        h.bar->setValue(3);
    }
    EXPECT_EQ(count("fault Holder.instance: empty reference used (Holder)"), 1);
    EXPECT_EQ(count("fault Holder.target: empty reference used"), 1);
    EXPECT_EQ(count("fault Holder.bar: empty reference used (Slider)"), 1);

    // Two bodies met in contacts, neither with a rigid body: two places, one fault each.
    GameObject a = world.createObject("BodyA");
    GameObject b = world.createObject("BodyB");
    for (int i = 0; i < 2; ++i) {
        // The objects exist but have no such part. The fault is then named after the object, so
        // two bodies give two lines, and the second round adds none.
        a.get<RigidBody>()->addForce({1, 0, 0});
        b.get<RigidBody>()->addForce({1, 0, 0});
    }
    EXPECT_EQ(count("fault BodyA: empty reference used (Rigidbody)"), 1);
    EXPECT_EQ(count("fault BodyB: empty reference used (Rigidbody)"), 1);
    // A fault without a known place would show as "(unnamed)", which would not help to find it, so
    // no line may contain that.
    for (const std::string& l : world.trace().lines())
        EXPECT_EQ(l.find("(unnamed)"), std::string::npos) << l;
}

// ---------------------------------------------------------------- physics step accumulator

TEST_F(WorldTest, FiftyPhysicsStepsASecondAtAnyFrameRate) {
    // Twenty seconds at 50 steps a second are 1000 steps at each rate. At 1 frame a second each
    // frame has to run 50 of them, while at 240 most of the 4800 frames run none.
    for (double fps : {1.0, 24.0, 30.0, 50.0, 60.0, 75.0, 100.0, 120.0, 144.0, 240.0}) {
        SCOPED_TRACE(fps);
        World w;
        w.setFps(fps);
        int64_t frames = int64_t(fps * 20);
        for (int64_t i = 0; i < frames; ++i) w.runFrame();
        EXPECT_EQ(w.physicsStepCount(), 1000);
    }
}

TEST_F(WorldTest, ExactlyOneStepEveryFrameAtFiftyFpsWithoutDrift) {
    World w;
    w.setFps(50);
    int64_t off = 0;
    const int64_t frames = 50 * 60 * 60 * 2;  // two hours
    // At this rate frame and step are equally long, so the counts must match in each frame. 0.02
    // has no exact binary form, so adding it up 360000 times would let an error grow until a frame
    // ran no step or two.
    for (int64_t i = 1; i <= frames; ++i) {
        w.runFrame();
        // Mismatches are counted rather than asserted one by one, so a drift gives one failure and
        // not thousands.
        if (w.physicsStepCount() != i) ++off;
    }
    EXPECT_EQ(off, 0);
    EXPECT_NEAR(w.scaledTime(), 7200.0, 1e-9);
}

TEST_F(WorldTest, LongRunAtSixtyFpsKeepsTheStepCountOnTime) {
    World w;
    w.setFps(60);
    // 216000 frames, one hour of play at 60 frames a second.
    for (int64_t i = 1; i <= 60 * 60 * 60; ++i) {
        w.runFrame();
        // Step k runs in the first frame whose scaled time reaches k * 0.02.
        if (i % 6 == 0) {
            // Six frames last 0.1 s, which is five steps, so the division is exact for multiples
            // of six. Frame 12, for example, must have run 10 steps.
            ASSERT_EQ(w.physicsStepCount(), i * 5 / 6) << "frame " << i;
        }
    }
}

TEST_F(WorldTest, TimeScaleScalesThePhysicsSteps) {
    struct Case {
        float scale;
        int64_t steps;
    };
    // Six hundred frames at 60 a second are ten seconds, 500 steps at scale 1. The other rows are
    // that number times the scale.
    for (Case c : {Case{0, 0}, Case{0.5f, 250}, Case{1, 500}, Case{2, 1000}}) {
        SCOPED_TRACE(c.scale);
        World w;
        w.setFps(60);
        w.setTimeScale(c.scale);
        for (int i = 0; i < 600; ++i) w.runFrame();
        EXPECT_EQ(w.physicsStepCount(), c.steps);
    }
    World w;
    w.setTimeScale(-3);
    EXPECT_EQ(w.timeScale(), 0);
    // NaN fails every ordered comparison, so a plain clamp could let it through. It has to read as
    // 0, like a negative scale, while a huge one stops at the maximum.
    w.setTimeScale(NAN);
    EXPECT_EQ(w.timeScale(), 0);
    w.setTimeScale(1e30f);
    EXPECT_EQ(w.timeScale(), World::kMaxTimeScale);
}

// ---------------------------------------------------------------- scene switches

class SceneSwitchTest : public WorldTest {
protected:
    // Runs after the base fixture has launched "Empty", so that scene is the active one when each
    // test starts.
    SceneSwitchTest() {
        world.scenes().add("A", 1, [](World& w) { w.createObject("RootA"); });
        world.scenes().add("B", 2, [](World& w) { w.createObject("RootB"); });
        // Registered without a builder: its name and build index are known, yet loading it must be
        // refused.
        world.scenes().add("Later", 3);  // known, not yet in the build
    }
};

TEST_F(SceneSwitchTest, ALoadAtOnceSwitchesAtTheEndOfTheNextFrame) {
    // Asked for between frames, the switch does not happen inside the call. The objects of the old
    // scene stay usable until the next frame ends.
    world.loadScene("A");
    EXPECT_EQ(world.activeSceneName(), "Empty");
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "A");
    EXPECT_EQ(world.activeSceneBuildIndex(), 1);
    EXPECT_EQ(world.trace().lines().back(), "scene A");
}

TEST_F(SceneSwitchTest, ALoadInTheBackgroundSwitchesAFrameLater) {
    // With the background flag the switch comes one frame later than a load at once, so the first
    // frame must leave the scene alone.
    world.loadScene("A", true);
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "Empty");
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "A");
}

TEST_F(SceneSwitchTest, ALoadAskedInsideAFrameSwitchesAtTheEndOfThatFrame) {
    Recorder& r = recorder("asker");
    frames(1);
    // The first switch removes this object and its asker along with the scene, so the background
    // half needs a new host.
    r.gameObject().add<Asker>();
    frames(1);  // starts, updates, asks: the switch ends this frame
    EXPECT_EQ(world.activeSceneName(), "B");

    GameObject host = world.createObject("host");
    Asker& b = host.add<Asker>();
    b.background = true;
    frames(1);
    // The active scene is already B here, so its name cannot tell whether a reload took place. The
    // two "scene B" trace lines below do.
    EXPECT_EQ(world.activeSceneName(), "B");
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "B");
    EXPECT_EQ(count("scene B"), 2);  // it reloaded at the end of the frame after
}

TEST_F(SceneSwitchTest, TheLastLoadAskedWins) {
    world.loadScene("A", true);
    // A later request replaces the one before it together with its timing: this load at once does
    // not wait for the background load asked for first.
    world.loadScene("B");
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "B");
    world.loadScene("A");
    // The other way round, a background request replaces a load at once. Nothing happens in the
    // first frame and A is never entered, then B is reloaded.
    world.loadScene(2, true);  // by build index, in the background
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "B");
    EXPECT_EQ(count("scene A"), 0);
    frames(1);
    EXPECT_EQ(count("scene B"), 2);
}

TEST_F(SceneSwitchTest, EverySwitchCountsAsASceneLoadAReloadToo) {
    // Compared with the count before, as launching the first scene may already have been counted.
    const uint64_t before = world.sceneLoads();
    world.loadScene("A");
    frames(1);
    world.loadScene("A");  // the same scene again
    frames(1);
    world.loadScene("B", true);
    world.loadScene("A");  // two asked, one switch
    // Two frames, so that a background request left over by mistake would also have time to show
    // as an extra switch.
    frames(2);
    world.loadScene("Later");  // not in the build: no switch
    frames(1);
    // The three are A, A reloaded, and A in place of the replaced background load. The refused
    // scene adds nothing.
    EXPECT_EQ(world.sceneLoads(), before + 3);
}

TEST_F(SceneSwitchTest, ASceneNotInTheBuildIsAFaultAndTheGameStays) {
    Recorder& r = recorder("stay");
    r.askLoad("Later", false);
    // The same missing scene asked for in the other way gives no second fault, while another
    // missing name does get its own line.
    r.askLoad("Later", true);
    r.askLoad("Nowhere", false);
    frames(3);
    EXPECT_EQ(world.activeSceneName(), "Empty");
    EXPECT_TRUE(r.gameObject().exists());
    EXPECT_EQ(count("fault Recorder: scene \"Later\" is not in the build"), 1);
    EXPECT_EQ(count("fault Recorder: scene \"Nowhere\" is not in the build"), 1);
    // Asked of the world directly, there is no behaviour to name, so the fault is placed by the
    // build index instead.
    world.loadScene(77);
    frames(1);
    EXPECT_EQ(world.activeSceneName(), "Empty");
    EXPECT_EQ(count("fault scene #77: scene with build index 77 is not in the build"), 1);
}

TEST_F(SceneSwitchTest, SurvivingObjectsKeepGoingAndTheRestEndWithTheScene) {
    Recorder& kept = recorder("kept");
    kept.gameObject().dontDestroyOnLoad();
    Recorder& dropped = recorder("dropped");
    // Both handles are taken before the switch, since the dropped recorder's reference is no
    // longer good after it.
    GameObject keptObject = kept.gameObject();
    GameObject droppedObject = dropped.gameObject();
    kept.twoSteps(0.5, 0.5);
    world.loadScene("A");
    frames(1);
    EXPECT_TRUE(keptObject.exists());
    EXPECT_FALSE(droppedObject.exists());
    frames(60);
    // Two waits of half a second end at frame 60. The scene switch at frame 1 neither restarts nor
    // delays the surviving sequence.
    EXPECT_TRUE(noted("kept second @60"));
}

// ---------------------------------------------------------------- UI parts

TEST_F(WorldTest, SliderBindingRunsOnlyWhenTheValueChanges) {
    Recorder& r = recorder("s");
    GameObject o = world.createObject("slider");
    Slider& s = o.add<Slider>();
    // Set before the binding is added, so the range change cannot count as a call.
    s.setRange(0, 200);
    s.onValueChanged.push_back({r.serial(), "Ping", {}});
    struct Step {
        float set;
        float value;
        int calls;
    };
    // Whether a value changed is judged after clamping. Setting 250 gives 200 and one call, then
    // 300 also gives 200 and so no call.
    const Step steps[] = {{0, 0, 0},     {10, 10, 1}, {10, 10, 1}, {250, 200, 2},
                          {300, 200, 2}, {-5, 0, 3},  {0, 0, 3},   {199.5f, 199.5f, 4}};
    for (const Step& st : steps) {
        s.setValue(st.set);
        EXPECT_EQ(s.value(), st.value) << st.set;
        EXPECT_EQ(r.calls, st.calls) << st.set;
    }
    // Neither this nor the clamp from 50 down to 20 may run the binding, so the count stays at 4.
    s.setValueWithoutNotify(50);
    s.setRange(0, 20);  // clamps, as a designer's change: no binding
    EXPECT_EQ(s.value(), 20);
    EXPECT_EQ(r.calls, 4);
}

TEST_F(WorldTest, ButtonRunsItsBindingsAndReportsAMissingTarget) {
    Recorder& r = recorder("btn");
    GameObject o = world.createObject("button");
    Button& b = o.add<Button>();
    // One good binding and two broken ones. The broken ones are reported once each over two
    // clicks, and the good one runs both times: 3 + 3 = 6.
    b.onClick.push_back({r.serial(), "TakeInt", {Arg(3)}});
    b.onClick.push_back({r.serial(), "Nope", {}});
    b.onClick.push_back({0, "Ping", {}});
    b.click();
    b.click();
    EXPECT_EQ(r.calls, 6);
    EXPECT_EQ(count("fault Button: Recorder has no operation Nope"), 1);
    EXPECT_EQ(count("fault Button: binding to Ping has no target"), 1);
}

TEST_F(WorldTest, OnePressSlideOrPointerIsOneCommitHoweverManyBindingsWrite) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pillion-press-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::string failure;
    auto store = KeyValueStore::open(folder, {}, &failure);
    ASSERT_NE(store, nullptr) << failure;
    // The world is only lent the store, so the store must stay alive for as long as it is set
    // here.
    world.setServices({store.get(), nullptr, nullptr});
    Writer& w = world.createObject("writer").add<Writer>();
    // Builds a binding that writes one numbered key. Each case uses its own numbers, so a key left
    // by an earlier case cannot make a later check pass.
    const auto save = [&w](int n) { return Binding{w.serial(), "Save", {Arg(n)}}; };
    const Binding nothing{w.serial(), "Nothing", {}};
    enum class Input { Press, Slide, Pointer };
    struct Case {
        const char* name;
        Input input;
        std::vector<Binding> bindings;  // a pointer: a writing behaviour on the object for each
        uint64_t commits;
    };
    const Case cases[] = {
        {"button, two writing bindings", Input::Press, {save(1), save(2)}, 1},
        {"button, three bindings, two writing", Input::Press, {save(3), nothing, save(4)}, 1},
        {"button, the same key written twice", Input::Press, {save(5), save(5)}, 1},
        {"button, nothing written", Input::Press, {nothing, nothing}, 0},
        {"slider, two writing bindings", Input::Slide, {save(6), save(7)}, 1},
        {"pointer down, two behaviours writing", Input::Pointer, {save(8), save(9)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject o = world.createObject(c.name);
        // A pointer case has no bindings to run, so each one only supplies the number for a writer
        // on the object. Such a case can therefore hold only bindings with a whole number as first
        // argument.
        if (c.input == Input::Pointer)
            for (const Binding& b : c.bindings) o.add<Writer>().onDown = std::get<int>(b.args[0]);
        const uint64_t before = store->commitCount();
        if (c.input == Input::Slide) {
            Slider& s = o.add<Slider>();
            s.setRange(0, 10);
            s.onValueChanged = c.bindings;
            // Differs from the slider's starting value of 0, as setting an unchanged value would
            // run no binding.
            s.setValue(5);
        } else if (c.input == Input::Press) {
            Button& b = o.add<Button>();
            b.onClick = c.bindings;
            b.click();
        } else {
            pointerDown(world, o);
        }
        // However many keys were written, the whole input counts as one commit, and one that wrote
        // nothing makes none.
        EXPECT_EQ(store->commitCount(), before + c.commits);
        // What a start after a crash right here reads: every key of the press, or none.
        auto reader = KeyValueStore::open(folder, {}, &failure);
        ASSERT_NE(reader, nullptr) << failure;
        for (const Binding& b : c.bindings) {
            // The other operation in the table writes no key, so there is nothing to look for.
            if (b.op != "Save") continue;
            EXPECT_TRUE(reader->hasKey("key" + std::to_string(std::get<int>(b.args[0]))));
        }
    }
    // The world belongs to the fixture and outlives the store made here, so its pointer is cleared
    // before the store goes.
    world.setServices({});
    store.reset();
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------- transforms

Vec3 turn(Vec3 v, Vec3 axis, double degrees) {
    return Quat::fromAxisAngle(axis, degrees).rotate(v);
}

// Compares component by component without wrapping, so 359.99 and 0 count as far apart when angles
// are checked.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Transform, EulerAnglesTurnAboutZThenXThenY) {
    const Vec3 angles[] = {{30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {-40, 170, 95}};
    const Vec3 v{0.3f, -1.2f, 2.5f};
    for (Vec3 e : angles) {
        // The innermost turn runs first, so this is z, then x, then y, about fixed axes. It is
        // built from single-axis turns so that it checks fromEuler by another route.
        Vec3 expected = turn(turn(turn(v, {0, 0, 1}, e.z), {1, 0, 0}, e.x), {0, 1, 0}, e.y);
        expectNear(Quat::fromEuler(e).rotate(v), expected);
    }
    // Facing: 90 about Y turns forward (+z) to +x.
    expectNear(Quat::fromEuler({0, 90, 0}).rotate({0, 0, 1}), {1, 0, 0});
}

TEST(Transform, EulerAnglesReadBackInRangeAndSameOrientation) {
    struct Case {
        Vec3 set;
        Vec3 read;
    };
    // Angles read back are brought into one turn: -30 becomes 330, and 725 becomes 5 after two
    // full turns are taken off.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{-90, 0, 0}, {270, 0, 0}},
        {{0, -30, 0}, {0, 330, 0}},
        {{0, 360, 0}, {0, 0, 0}},
        {{0, 725, 0}, {0, 5, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{0, 0, -0.0001f}, {0, 0, 359.9999f}},
    };
    for (const Case& c : cases) {
        Vec3 e = Quat::fromEuler(c.set).toEuler();
        expectNear(e, c.read, 2e-3f);
    }
    // Any angles, including the gimbal lock at x = 90: every component in [0, 360) and the
    // read-back is the same orientation.
    for (float x = -180; x <= 180; x += 22.5f)
        for (float y = -360; y <= 360; y += 45)
            for (float z = -180; z <= 180; z += 30) {
                // With x at 90 or -90, different y and z can describe the same orientation, so the
                // angles themselves cannot be compared. The steps are exact in a float, so the
                // loop really hits those values.
                Quat q = Quat::fromEuler({x, y, z});
                Vec3 e = q.toEuler();
                for (float c : {e.x, e.y, e.z}) {
                    EXPECT_GE(c, 0);
                    // The upper bound is strict. Adding 360 to a tiny negative angle can round to
                    // exactly 360 in a float, which must then read as 0.
                    EXPECT_LT(c, 360);
                }
                EXPECT_LT(angleBetween(q, Quat::fromEuler(e)), 1e-3) << x << " " << y << " " << z;
            }
}

TEST_F(WorldTest, RotateTurnsInTheObjectsFrameOrInWorldSpace) {
    GameObject parent = world.createObject("parent");
    parent.setEulerAngles({0, 90, 0});
    GameObject o = world.createObject("child", parent);
    o.setLocalPosition({0, 0, 2});
    // The parent's quarter turn about y takes +z to +x, so two units forward of it lie at x = 2.
    expectNear(o.position(), {2, 0, 0});
    expectNear(o.eulerAngles(), {0, 90, 0});

    o.rotate({1, 0, 0}, 30);  // about its own x, which is world -z after the parent's turn
    // A turn in the object's own frame is applied before the parent's, which equals Euler angles
    // of 30 about x and then 90 about y.
    EXPECT_LT(angleBetween(o.rotation(), Quat::fromEuler({30, 90, 0})), 1e-3);
    // Undoes the first turn, so the world-space case starts from the parent's 90 degrees alone.
    o.setLocalRotation(Quat::identity());
    o.rotate({1, 0, 0}, 30, true);  // about world x
    EXPECT_LT(angleBetween(o.rotation(),
                           Quat::fromAxisAngle({1, 0, 0}, 30) * Quat::fromEuler({0, 90, 0})),
              1e-3);
    // World angles of zero under a turned parent mean the local rotation has to cancel the
    // parent's. The position set next is likewise in world space.
    o.setEulerAngles({0, 0, 0});
    expectNear(o.eulerAngles(), {0, 0, 0});
    o.setPosition({5, 1, 5});
    expectNear(o.position(), {5, 1, 5});
}

// ---------------------------------------------------------------- input

TEST(InputTouches, TouchesAgeFromBeganToStationaryAndGoAfterEnding) {
    // Reports wait until beginFrame makes them visible, and endFrame closes the frame and ages the
    // touches. The tests must keep that order for the phases to come out right.
    Input in;
    EXPECT_TRUE(in.report(1, TouchPhase::Began, {100, 50}));
    // The refused report leaves no trace: the finger is still at (100, 50) a frame later.
    EXPECT_FALSE(in.report(1, TouchPhase::Moved, {1, 1}));  // one report a finger a frame
    EXPECT_TRUE(in.report(2, TouchPhase::Began, {10, 10}));
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{0, 0}));
    in.endFrame();

    in.beginFrame();  // nothing reported: held where they were
    ASSERT_EQ(in.touchCount(), 2);
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(in.getTouch(0).position, (Vec2{100, 50}));
    in.endFrame();

    in.report(1, TouchPhase::Moved, {130, 40});
    in.report(2, TouchPhase::Ended, {12, 10});
    in.beginFrame();
    EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
    // The change is measured from the position of the frame before: 130 - 100 = 30 and 40 - 50 =
    // -10.
    EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{30, -10}));
    // A finger that was lifted is still listed for this one frame, so that game code can react to
    // the end. It is gone in the next.
    EXPECT_EQ(in.getTouch(1).phase, TouchPhase::Ended);
    EXPECT_EQ(in.getTouch(1).deltaPosition, (Vec2{2, 0}));
    in.endFrame();

    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.getTouch(0).fingerId, 1);
    // With no new report the change falls back to zero instead of repeating the last move.
    EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{0, 0}));
    in.endFrame();
    // A cancelled touch leaves like an ended one: seen for one frame, then dropped.
    in.report(1, TouchPhase::Canceled, {130, 40});
    in.beginFrame();
    in.endFrame();
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
}

TEST_F(WorldTest, AFrameSeesTheTouchesReportedBeforeIt) {
    GameObject o = world.createObject("reader");
    Reader& r = o.add<Reader>();
    world.input().report(4, TouchPhase::Began, {1, 1});
    frames(1);
    world.input().report(4, TouchPhase::Ended, {1, 1});
    frames(2);
    // The frames see the touch begin, then end, then nothing. The frame of the ending still counts
    // it, hence the second 1.
    EXPECT_EQ(r.counts, (std::vector<int>{1, 1, 0}));
}

// ---------------------------------------------------------------- trigger volumes

TEST_F(WorldTest, TriggerVolumesTakeBodiesOnlyWhileActive) {
    // One physics step a frame at this rate, so ten frames give exactly ten stays.
    world.setFps(50);
    GameObject v = world.createObject("volume");
    Volume& vol = v.add<Volume>();
    GameObject body = world.createObject("body");
    body.add<RigidBody>();

    // The contacts are handed to the world directly, so no collision shapes are needed.
    world.triggerEnter(v, body);
    world.triggerEnter(v, body);  // entered twice: still one stay a step
    EXPECT_EQ(vol.enters, 2);
    frames(10);
    EXPECT_EQ(vol.stays, 10);
    v.setActive(false);  // drops the body without a leave
    EXPECT_FALSE(world.isInside(v, body));
    world.triggerEnter(v, body);  // inactive: takes nothing in
    // Coming back does not take the body in again by itself. It has to enter anew, so five more
    // frames add no stays.
    v.setActive(true);
    frames(5);
    EXPECT_EQ(vol.enters, 2);
    EXPECT_EQ(vol.stays, 10);
    EXPECT_EQ(vol.exits, 0);
    world.triggerExit(v, body);  // not inside: nothing
    EXPECT_EQ(vol.exits, 0);
    world.triggerEnter(v, body);
    // This body was properly inside, so leaving is reported, unlike the leave above that had no
    // matching enter.
    world.triggerExit(v, body);
    EXPECT_EQ(vol.exits, 1);
}

// ---------------------------------------------------------------- reflection

struct Stage {
    float time = 0;
    GameObject LevelObject;
    // A plain record, not a behaviour: the reflector calls this method when it goes into a field
    // of this type.
    void reflect(Reflector& r) {
        r.field("time", time);
        r.field("LevelObject", LevelObject);
    }
};

// Looks like an int to its user but keeps the value elsewhere, so reflection has to read and write
// it through functions instead of a plain int pointer.
struct Stored {
    using ReflectsAsInt = int;
    // Not owned. The int it points to must live at least as long as this object.
    int* cell;
    operator int() const { return *cell; }  // NOLINT
    Stored& operator=(int v) {
        *cell = v;
        return *this;
    }
};

class Table final : public Behaviour {
    PILLION_BEHAVIOUR(Table)
public:
    float speed = 1.5f;
    int laps = 3;
    bool ready = true;
    std::string title = "x";
    GameObject target;
    Ref<Slider> bar;
    std::vector<Stage> levels;
    Stage single;
    int cell = 7;
    Stored counter{&cell};
    // Left without elements on purpose, to show that the element type can be learned from an empty
    // array.
    std::vector<int> empty;
    void reflect(Reflector& r) override {
        r.field("speed", speed);
        r.field("laps", laps);
        r.field("ready", ready);
        r.field("title", title);
        r.field("target", target);
        r.field("bar", bar);
        r.field("levels", levels);
        r.field("single", single);
        r.field("counter", counter);
        r.field("empty", empty);
    }
};

FieldRef findIn(Behaviour& b, const std::string& name) {
    // The finder is passed to reflect in place of a normal reflector and keeps the field whose
    // name matches. It is told the owner first.
    FieldFinder f(name);
    f.self = &b;
    b.reflect(f);
    // Records a failure but does not stop, so a missing name still returns the finder's result and
    // the caller's checks go on.
    EXPECT_TRUE(f.found) << name;
    return f.result;
}

TEST(Reflection, FieldsArraysRecordsAndStoredValuesByName) {
    Table t;
    // Sized before the fields are looked up, because the references found point into the vector
    // and a later resize could move its elements.
    t.levels.resize(2);
    t.levels[1].time = 120;
    struct Case {
        const char* name;
        FieldRef::Kind kind;
    };
    const Case cases[] = {
        {"speed", FieldRef::Kind::Float},         {"laps", FieldRef::Kind::Int},
        {"ready", FieldRef::Kind::Bool},          {"title", FieldRef::Kind::String},
        {"target", FieldRef::Kind::Object},       {"bar", FieldRef::Kind::Part},
        {"levels", FieldRef::Kind::Array},        {"single", FieldRef::Kind::Record},
        {"counter", FieldRef::Kind::IntProperty},
    };
    for (const Case& c : cases) EXPECT_EQ(findIn(t, c.name).kind, c.kind) << c.name;

    FieldRef bar = findIn(t, "bar");
    EXPECT_STREQ(bar.partType, "Slider");
    FieldRef levels = findIn(t, "levels");
    // The field reference carries no static type, so its functions are handed the pointer they
    // should work on.
    ASSERT_EQ(levels.size(levels.ptr), 2u);
    FieldRef second = levels.element(levels.ptr, 1);
    ASSERT_EQ(second.kind, FieldRef::Kind::Record);
    FieldFinder time("time");
    // A record's fields are found with a second finder, one level at a time, instead of by a
    // dotted name.
    second.reflect(second.ptr, time);
    ASSERT_TRUE(time.found);
    EXPECT_EQ(*static_cast<float*>(time.result.ptr), 120);

    // An array's element names can be read before it has any element.
    FieldRef sample = findIn(t, "empty").sampleElement();
    EXPECT_EQ(sample.kind, FieldRef::Kind::Int);
    ASSERT_NE(levels.sampleElement, nullptr);
    FieldFinder object("LevelObject");
    // Made from the element type and not from the vector's contents, so it serves to list names,
    // not to read values of the table.
    FieldRef stage = levels.sampleElement();
    stage.reflect(stage.ptr, object);
    EXPECT_TRUE(object.found);

    FieldRef counter = findIn(t, "counter");
    EXPECT_EQ(counter.getInt(counter.ptr), 7);
    // The write goes through the property to the int behind it, which is why the table's own cell
    // is checked afterwards.
    counter.setInt(counter.ptr, 9);
    EXPECT_EQ(t.cell, 9);

    // Used directly and not through findIn, which would count the missing name as a failure.
    FieldFinder missing("nope");
    t.reflect(missing);
    EXPECT_FALSE(missing.found);
}

TEST_F(WorldTest, OperationsRunByNameWithTheirArguments) {
    Recorder& r = recorder("ops");
    std::string error;
    EXPECT_TRUE(world.callOperation(r, "Ping", {}, &error));
    EXPECT_TRUE(world.callOperation(r, "TakeInt", {Arg(4)}, &error));
    EXPECT_TRUE(world.callOperation(r, "TakeFloat", {Arg(2.5f)}, &error));
    EXPECT_EQ(r.lastFloat, 2.5f);
    EXPECT_TRUE(world.callOperation(r, "TakeFloat", {Arg(3)}, &error));  // int widens
    EXPECT_EQ(r.lastFloat, 3.0f);
    EXPECT_TRUE(world.callOperation(r, "TakeBool", {Arg(true)}, &error));
    EXPECT_TRUE(world.callOperation(r, "TakeText", {Arg(std::string("hi"))}, &error));
    EXPECT_EQ(r.lastText, "hi");
    // One from Ping, four from TakeInt and one from TakeBool. The float and text operations do not
    // touch this counter.
    EXPECT_EQ(r.calls, 6);

    EXPECT_FALSE(world.callOperation(r, "Missing", {}, &error));
    EXPECT_EQ(error, "Recorder has no operation Missing");
    // The number of arguments is checked before the call, so the operation does not run and the
    // count stays at 6.
    EXPECT_FALSE(world.callOperation(r, "Ping", {Arg(1)}, &error));
    EXPECT_EQ(error, "Recorder.Ping takes 0 argument(s)");
    EXPECT_EQ(r.calls, 6);
}

TEST_F(WorldTest, HandlesAreNamedAfterTheirPlaceInTheTable) {
    GameObject o = world.createObject("table");
    Table& t = o.add<Table>();
    // The levels must exist before the names are stamped, as the stamping goes through the
    // elements present and puts each index into the name.
    t.levels.resize(3);
    stampSites("Table", t);
    EXPECT_EQ(siteName(t.target.site()), "Table.target");
    EXPECT_EQ(siteName(t.bar.site()), "Table.bar");
    EXPECT_EQ(siteName(t.levels[2].LevelObject.site()), "Table.levels[2].LevelObject");
    // The handle is empty, so using it raises the fault, and the line names the exact element and
    // field to look at.
    t.levels[2].LevelObject.setActive(true);
    EXPECT_EQ(count("fault Table.levels[2].LevelObject: empty reference used"), 1);
}

}  // namespace
