#include "ride/Ghost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <vector>

#include "app/Scenario.h"
#include "platform/World.h"
#include "ride/RideKeeper.h"
#include "stunt/StuntController.h"

namespace {

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

struct Pose {
    Vec3 position;
    Quat rotation;
};

/// A headless game in a stunt course, ridden by scenario lines as a player would.
struct Course {
    std::ostringstream trace;
    app::ScenarioSession session{"ghost.scn", {}, trace};

    void run(const std::string& line) { ASSERT_TRUE(session.run(line)) << session.message(); }
    GameObject bike() { return StuntController::instance->playerBike; }
    Ghost& ghost() {
        auto found = session.world().behavioursOfType("Ghost");
        EXPECT_EQ(found.size(), 1u);
        return *static_cast<Ghost*>(found.front());
    }
    /// Rides from the level's start: `delay` frames at rest, then the throttle held until
    /// the complete panel shows; the bike's pose after every frame.
    std::vector<Pose> ride(int delay, const std::function<void(int)>& eachFrame = {}) {
        std::vector<Pose> poses;
        auto frame = [&] {
            run("frame");
            poses.push_back({bike().position(), bike().rotation()});
            if (eachFrame) eachFrame(int(poses.size()));
        };
        for (int i = 0; i < delay; ++i) frame();
        run("pointer down /Canvas/PlayerUI/Accelerate");
        while (!StuntController::instance->levelComplete.activeSelf() && poses.size() < 3000)
            frame();
        frame();  // the keeper sees the panel at the next frame's update
        return poses;
    }
    void restart() {
        run("press /Canvas/LevelComplete/Restart");
        run("frame");  // the reload happens at the end of this frame
    }
};

void expectSamePose(const Vec3& a, const Vec3& b, int frame) {
    EXPECT_EQ(a.x, b.x) << "frame " << frame;
    EXPECT_EQ(a.y, b.y) << "frame " << frame;
    EXPECT_EQ(a.z, b.z) << "frame " << frame;
}

TEST(Ghost, FollowsTheKeptRideStepForStepAndStandsStillWhilePaused) {
    Course c;
    c.run("fps 50");
    c.run("physics on");
    c.run("start StuntMode");
    const std::vector<Pose> kept = c.ride(0);
    ASSERT_TRUE(StuntController::instance->levelComplete.activeSelf());
    EXPECT_EQ(RideKeeper::instance->kept, 1);
    EXPECT_FALSE(c.ghost().shown) << "nothing was kept before the first ride";

    // A slower ride: the ghost of the kept one leaves the grid at once, and at every frame
    // stands where the kept ride's bike stood after as many steps.
    c.restart();
    int pausedAt = 0;
    const std::vector<Pose> second = c.ride(50, [&](int frame) {
        Ghost& g = c.ghost();
        ASSERT_TRUE(g.shown) << g.why;
        size_t at = std::min(size_t(frame), kept.size()) - 1;
        expectSamePose(g.looks.position(), kept[at].position, frame);
        EXPECT_NEAR(g.looks.rotation().w, kept[at].rotation.w, 1e-6) << "frame " << frame;
        if (frame == 200) {
            // Paused: the ghost holds its pose for as long as the game is paused.
            c.run("call StuntController.timestop");
            const Vec3 held = g.looks.position();
            const int step = g.step;
            for (int i = 0; i < 30; ++i) c.run("frame");
            EXPECT_EQ(g.step, step);
            expectSamePose(g.looks.position(), held, frame);
            c.run("call StuntController.timeresume");
            pausedAt = frame;
        }
    });
    EXPECT_EQ(pausedAt, 200);
    EXPECT_GT(second.size(), kept.size());
    EXPECT_EQ(RideKeeper::instance->kept, 1) << "a slower ride replaces nothing";
    EXPECT_FLOAT_EQ(c.ghost().bestTime, float(kept.size()) * 0.02f);
    // The finish says how far behind the kept ride this one came in, in game time: the
    // paused frames do not count.
    auto delta = c.ghost().delta;
    ASSERT_TRUE(delta.gameObject().activeSelf());
    char behind[32];
    std::snprintf(behind, sizeof behind, "+%.1f s", double(second.size() - kept.size()) * 0.02);
    EXPECT_EQ(delta->text, behind);
}

TEST(Ghost, TheSameRideAgainRidesAlongsideIt) {
    Course c;
    c.run("fps 50");
    c.run("physics on");
    c.run("start StuntMode");
    c.ride(0);
    c.restart();
    // The player's own bike and the ghost share every pose: the ride is deterministic across
    // the scene's reload and in the ghost's world of its own.
    c.ride(0, [&](int frame) {
        expectSamePose(c.ghost().looks.position(), c.bike().position(), frame);
    });
    EXPECT_EQ(c.ghost().delta->text, "+0.0 s");
}

TEST(Ghost, AFasterRideLeadsItsGhostAndBecomesTheBest) {
    Course c;
    c.run("fps 50");
    c.run("physics on");
    c.run("start StuntMode");
    const std::vector<Pose> slow = c.ride(50);
    c.restart();
    const std::vector<Pose> fast = c.ride(0);
    ASSERT_LT(fast.size(), slow.size());
    char ahead[32];
    std::snprintf(ahead, sizeof ahead, "-%.1f s", double(slow.size() - fast.size()) * 0.02);
    EXPECT_EQ(c.ghost().delta->text, ahead);
    EXPECT_EQ(RideKeeper::instance->kept, 2) << "the faster ride is the new best";
    // The next ride's ghost is the faster one.
    c.restart();
    c.run("frame");
    EXPECT_TRUE(c.ghost().shown);
    EXPECT_FLOAT_EQ(c.ghost().bestTime, float(fast.size()) * 0.02f);
}

TEST(Ghost, ShowsOnlyWhereAKeptRideCanRide) {
    struct Case {
        const char* what;
        std::vector<std::string> setUp;
        const char* why;
    };
    const Case cases[] = {
        {"no ride kept", {}, "no ride kept for this level"},
        {"the setting off", {"store int ghosts 0"}, "ghosts are off"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Course c;
        c.run("fps 50");
        c.run("physics on");
        for (const std::string& line : k.setUp) c.run(line);
        c.run("start StuntMode");
        c.run("frame");
        EXPECT_FALSE(c.ghost().shown);
        EXPECT_EQ(c.ghost().why, k.why);
        EXPECT_FALSE(c.ghost().looks.activeSelf());
    }
}

}  // namespace
