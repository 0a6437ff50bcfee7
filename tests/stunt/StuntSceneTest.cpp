// The "StuntMode" scene as built, before its first frame: wiring, start states and courses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "stunt/BikeChange.h"
#include "stunt/Finish.h"
#include "stunt/LevelFailedTrigger.h"
#include "stunt/StuntController.h"
#include "stunt/StuntModetrigger1.h"
#include "tests/support/TestWorld.h"
#include "tests/support/UnwiredFields.h"

using engine::GameObject;
using engine::Vec3;

namespace {

// Launches the StuntMode scene for each test and checks what was built without running a frame.
// The StuntScene fixture reads the controller from its static instance after launch, and the tests
// follow its handles to courses, vehicles and panels. Parent walks tell which course an object
// belongs to; position checks cover volumes that must stand on a course without being its
// children. Course geometry is judged on world-space boxes taken from the colliders, with z
// running along the ride and y up.
bool isUnder(GameObject o, GameObject ancestor) {
    for (GameObject at = o; at.exists(); at = at.parent())
        if (at == ancestor) return true;
    return false;
}

/// World-space bounds of an object's box collider, its rotation included.
struct Box {
    Vec3 lo, hi;
};
// The object must have a collider, since the handle is dereferenced unchecked. A tilted ramp
// yields the upright box around it, so its top is the height of its highest corner.
Box boundsOf(GameObject o) {
    const engine::Collider& c = *o.get<engine::Collider>();
    // Starts inside out, so the first corner replaces both limits whatever its coordinates are.
    Box b{{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
           std::numeric_limits<float>::max()},
          {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
           std::numeric_limits<float>::lowest()}};
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the corner number choose the sign on x, y and z. Corner 5 is binary
        // 101, so a size of (2, 1, 4) gives the local point (1, -0.5, 2).
        Vec3 local{(corner & 1 ? 0.5f : -0.5f) * c.size.x, (corner & 2 ? 0.5f : -0.5f) * c.size.y,
                   (corner & 4 ? 0.5f : -0.5f) * c.size.z};
        // The collider's centre offset is added before the rotation, so an off-centre box swings
        // round the object's origin with it.
        Vec3 p = o.position() + o.rotation().rotate(local + c.center);
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

template <class T>
std::vector<T*> under(engine::World& w, GameObject root) {
    // The root's own components count too, because isUnder accepts the object itself. Courses are
    // still inactive in these tests, so this relies on the world's lookup covering inactive
    // objects.
    std::vector<T*> out;
    for (T* t : w.componentsOfType<T>())
        if (isUnder(t->gameObject(), root)) out.push_back(t);
    return out;
}

class StuntScene : public ::testing::Test {
protected:
    void SetUp() override {
        game.launch("StuntMode");
        sc = StuntController::instance.get();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use sc
        // without a null check.
        ASSERT_NE(sc, nullptr);
    }
    TestWorld game;
    StuntController* sc = nullptr;
};

TEST_F(StuntScene, EveryFieldIsWired) {
    std::vector<std::string> empty = unwiredFields(*sc);
    // Prints every missing path at once instead of stopping at the first.
    EXPECT_TRUE(empty.empty()) << "empty: " << ::testing::PrintToString(empty);
    // The wiring check only catches empty arrays; the exact counts are held here, and later tests
    // index levels up to 3.
    EXPECT_EQ(sc->levels.size(), 6u);
    EXPECT_EQ(sc->Bikes.size(), 3u);
}

TEST_F(StuntScene, StartStatesBeforeTheFirstFrame) {
    EXPECT_FALSE(sc->isStop);
    // activeSelf reads an object's own flag, not its parents'. That is how stand1 can be on below
    // while the course it belongs to is off.
    for (const Level_Att& level : sc->levels) EXPECT_FALSE(level.LevelObject.activeSelf());
    for (GameObject bike : sc->Bikes) EXPECT_FALSE(bike.activeSelf());
    for (GameObject v : {sc->bike1, sc->bike2, sc->bike3}) EXPECT_FALSE(v.activeSelf());
    for (GameObject off : {sc->Slider1, sc->img, sc->bikermodel, sc->sitting1, sc->dropplayer,
                           sc->levelComplete, sc->levelFailed})
        EXPECT_FALSE(off.activeSelf()) << off.name();
    for (GameObject on : {sc->biker, sc->player, sc->playerUI, sc->stand1})
        EXPECT_TRUE(on.activeSelf()) << on.name();
    for (GameObject sound : {sc->hightsound, sc->lowsound, sc->idlesound}) {
        EXPECT_TRUE(sound.activeSelf());
        // Fatal, because the next line dereferences the audio source.
        ASSERT_TRUE(sound.get<engine::AudioSource>().exists());
        EXPECT_TRUE(sound.get<engine::AudioSource>()->enabled);
    }
    EXPECT_FALSE(sc->gate->enabled);
    EXPECT_TRUE(sc->img.get<engine::Animator>()->hasParameter("Fade"));
    EXPECT_TRUE(sc->stand1.get<engine::Animator>()->hasParameter("Walking"));
    EXPECT_FLOAT_EQ(sc->Slider->minValue(), 0);
    EXPECT_FLOAT_EQ(sc->Slider->maxValue(), 200);
    EXPECT_FLOAT_EQ(sc->Slider->value(), 0);
    EXPECT_GT(sc->value, 0);
    // The alternative vehicles and the seat ride along with the bike body.
    for (GameObject o : {sc->bike1, sc->bike2, sc->bike3, sc->sitting1, sc->Bikes[0]})
        EXPECT_TRUE(isUnder(o, sc->playerBike));

    EXPECT_EQ(sc->playerBike.tag(), "Player");
    ASSERT_TRUE(sc->playerBike.get<engine::RigidBody>().exists());
    EXPECT_FALSE(sc->playerBike.get<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(sc->playerBike.get<engine::Collider>().exists());
}

TEST_F(StuntScene, ThePanelButtonsCallTheController) {
    // A multiset keeps one entry per binding, so an operation bound on three buttons counts as
    // three.
    std::multiset<std::string> ops;
    // Scans every button in the world and keeps only bindings aimed at this controller; a button
    // calling another object with the same operation name is not counted.
    for (engine::Button* b : game.world().componentsOfType<engine::Button>())
        for (const engine::Binding& binding : b->onClick)
            if (binding.target == sc->serial()) ops.insert(binding.op);
    for (const char* op : {"timestop", "timeresume", "next", "restart", "Home"})
        EXPECT_GE(ops.count(op), 1u) << op;
    // Restart and Home sit on the pause, complete and failed panels.
    EXPECT_EQ(ops.count("restart"), 3u);
    EXPECT_EQ(ops.count("Home"), 3u);
}

TEST_F(StuntScene, EveryCourseIsARideableCourse) {
    engine::World& w = game.world();
    // The trace adds the course number to any failure below. An ASSERT that fails ends the whole
    // test, so later courses then go unchecked.
    for (size_t i = 0; i < sc->levels.size(); ++i) {
        SCOPED_TRACE("course " + std::to_string(i));
        const Level_Att& level = sc->levels[i];
        GameObject course = level.LevelObject;
        EXPECT_GE(level.time, 60);
        EXPECT_LE(level.time, 180);
        ASSERT_TRUE(isUnder(level.spawnpoints, course));

        auto finishes = under<Finish>(w, course);
        // Exactly one finish is needed before finishes[0] can stand for the course.
        ASSERT_EQ(finishes.size(), 1u);
        GameObject finish = finishes[0]->gameObject();
        ASSERT_TRUE(finish.get<engine::Collider>().exists());
        // The finish is a solid body, not a trigger, so the surface list below has to leave it out
        // by name.
        EXPECT_FALSE(finish.get<engine::Collider>()->isTrigger);
        EXPECT_FALSE(finishes[0]->particleeffect.activeSelf());
        EXPECT_TRUE(isUnder(finishes[0]->particleeffect, course));

        std::vector<Box> solids;
        for (engine::Collider* c : under<engine::Collider>(w, course))
            if (!c->isTrigger && c->gameObject() != finish)
                solids.push_back(boundsOf(c->gameObject()));
        ASSERT_GE(solids.size(), 3u);

        // The bike starts right above a solid surface.
        Vec3 spawn = level.spawnpoints.position();
        // Some solid must have the spawn strictly inside its x and z extent and its top at most 2
        // units below. With a top at y 3, spawn heights from 3 up to just under 5 pass.
        bool supported = std::any_of(solids.begin(), solids.end(), [&](const Box& b) {
            return spawn.x > b.lo.x && spawn.x < b.hi.x && spawn.z > b.lo.z && spawn.z < b.hi.z &&
                   spawn.y >= b.hi.y && spawn.y - b.hi.y < 2;
        });
        EXPECT_TRUE(supported);
        EXPECT_GT(finish.position().z, spawn.z + 100);

        // The course has jumps: somewhere along its line there is no surface under the rider.
        float zMin = std::numeric_limits<float>::max(), zMax = std::numeric_limits<float>::lowest();
        // The lowest underside of all surfaces, which every failure volume has to stay beneath.
        float lowest = std::numeric_limits<float>::max();
        for (const Box& b : solids) {
            zMin = std::min(zMin, b.lo.z);
            zMax = std::max(zMax, b.hi.z);
            lowest = std::min(lowest, b.lo.y);
        }
        int gaps = 0;
        bool inGap = false;
        // Samples the line at the spawn's x every half unit, so a gap narrower than that can slip
        // through. Height is ignored: a surface at any y counts as cover.
        for (float z = zMin; z < zMax; z += 0.5f) {
            bool covered = std::any_of(solids.begin(), solids.end(), [&](const Box& b) {
                return spawn.x > b.lo.x && spawn.x < b.hi.x && z >= b.lo.z && z <= b.hi.z;
            });
            // Counts only the step from covered to uncovered. Decks at z 0 to 10 and 14 to 30
            // leave samples 10.5 to 13.5 bare, which is one gap and not seven.
            if (!covered && !inGap) ++gaps;
            inGap = !covered;
        }
        EXPECT_GE(gaps, 1);

        // A failure volume lies under the whole course, below every surface.
        auto failures = under<LevelFailedTrigger>(w, course);
        ASSERT_GE(failures.size(), 1u);
        bool underAll = false;
        // Every volume must be a trigger below the surfaces, but just one of them needs to span
        // the full length. Several partial volumes that only cover it together do not satisfy
        // underAll.
        for (LevelFailedTrigger* f : failures) {
            GameObject v = f->gameObject();
            ASSERT_TRUE(v.get<engine::Collider>().exists());
            EXPECT_TRUE(v.get<engine::Collider>()->isTrigger);
            Box b = boundsOf(v);
            EXPECT_LT(b.hi.y, lowest);
            // The bike must not begin at a height inside the volume; x and z are left out of this
            // test.
            EXPECT_FALSE(spawn.y < b.hi.y && spawn.y > b.lo.y);
            if (b.lo.z <= zMin && b.hi.z >= zMax) underAll = true;
        }
        EXPECT_TRUE(underAll);
    }
}

/// True when the volume stands over the course's lane, within the length of its decks.
bool standsOnCourse(engine::World& w, GameObject volume, GameObject course) {
    // All solid colliders set the far end here, the finish among them, unlike the surface list in
    // the course test.
    float zMax = std::numeric_limits<float>::lowest();
    for (engine::Collider* c : under<engine::Collider>(w, course))
        if (!c->isTrigger) zMax = std::max(zMax, boundsOf(c->gameObject()).hi.z);
    Vec3 at = volume.position() - course.position();
    // The lane reaches 6 units to either side of the course's origin, so an x offset of -5 passes
    // and 6 does not. Height is not compared.
    return std::abs(at.x) < 6 && at.z > 0 && at.z < zMax;
}

TEST_F(StuntScene, CourseOneSwapsVehiclesAndCourseThreeCarriesThePassenger) {
    engine::World& w = game.world();
    // Indices count from zero, so course 1 is the second entry of levels and course 3 the fourth.
    GameObject swaps = sc->levels[1].LevelObject;
    GameObject passenger = sc->levels[3].LevelObject;
    std::vector<GameObject> volumes;
    for (const char* type : {"bikechange", "bikechange2", "bikechange3", "bikechange4"}) {
        SCOPED_TRACE(type);
        std::vector<engine::Behaviour*> found = w.behavioursOfType(type);
        // Fatal, since found[0] is read next; it also rules out a duplicate volume of the same
        // type.
        ASSERT_EQ(found.size(), 1u);
        volumes.push_back(found[0]->gameObject());
        EXPECT_TRUE(standsOnCourse(w, found[0]->gameObject(), swaps));
    }

    // The swaps are armed whichever course is played (none is shown yet here).
    for (GameObject v : volumes) {
        SCOPED_TRACE(v.name());
        EXPECT_TRUE(v.get<engine::Collider>()->isTrigger);
        // All courses are switched off at this point, so being active in the hierarchy means the
        // volume cannot hang under any course object. This is why standsOnCourse goes by position.
        EXPECT_TRUE(v.activeInHierarchy());
    }

    // The pick-up zone stands on course 3 and, like the swaps, is armed on every course.
    auto zones = w.componentsOfType<StuntModetrigger1>();
    ASSERT_EQ(zones.size(), 1u);
    GameObject zone = zones[0]->gameObject();
    EXPECT_TRUE(zone.get<engine::Collider>()->isTrigger);
    EXPECT_TRUE(zone.activeInHierarchy());
    EXPECT_TRUE(standsOnCourse(w, zone, passenger));
    // Unlike the zone, the waiting figure, the drop point and the gate are children of the course
    // and are hidden along with it.
    EXPECT_TRUE(isUnder(sc->stand1, passenger));
    EXPECT_TRUE(isUnder(sc->dropplayer, passenger));
    EXPECT_TRUE(isUnder(sc->gate.gameObject(), passenger));
    // The passenger waits beside the zone and is dropped beside the finish.
    GameObject finish = under<Finish>(w, passenger)[0]->gameObject();
    Vec3 d = sc->dropplayer.position() - finish.position();
    // Only the distance along the ride is limited here, while the waiting spot below is held to a
    // straight-line distance of 10.
    EXPECT_LT(std::abs(d.z), 20);
    Vec3 s = sc->stand1.position() - zone.position();
    EXPECT_LT(s.length(), 10);
}

}  // namespace
