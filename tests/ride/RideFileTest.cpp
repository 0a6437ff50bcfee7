/*
 * Checks the text form of a ride, the files kept after a ride ends, and playing a ride back. The
 * first tests work on strings alone: a ride is written and parsed again, recordings with no mode
 * line are parsed, and unusable texts are refused with a reason. The later tests drive a headless
 * scenario session one line at a time, then look at the session's store and at
 * RideKeeper::instance to see what the ride left behind.
 */
#include "ride/RideFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "app/Scenario.h"
#include "platform/World.h"
#include "ride/RideKeeper.h"

namespace {

TEST(RideFile, ReadsBackWhatItWrites) {
    RideFile ride;
    ride.mode = "race";
    ride.level = 5;
    ride.bike = 2;
    ride.complete = true;
    ride.time = 356.32;
    ride.script = "fps 50\nphysics on\nstore int RaceSelectedlevel 5\nstart RaceMode\nframe 3\n";
    std::string problem;
    std::optional<RideFile> back = RideFile::parse(ride.text(), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(back->mode, "race");
    EXPECT_EQ(back->level, 5);
    EXPECT_EQ(back->bike, 2);
    EXPECT_TRUE(back->complete);
    EXPECT_DOUBLE_EQ(back->time, 356.32);
    EXPECT_EQ(back->script, ride.script);
    EXPECT_TRUE(back->replays());
    // The comments are a scenario script's own: the file is a script from its first line.
    EXPECT_EQ(ride.text().rfind("# Pillion ride: race level 5, complete in 356.32 s\n", 0), 0u);

    // Parsing still succeeds for a different riding model; only replays() turns false. A caller
    // therefore has to ask replays() before running the script, as a successful parse does not
    // promise it.
    ride.ridingModel = RideFile::kRidingModel + 1;
    back = RideFile::parse(ride.text(), &problem);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->replays()) << "a ride of another riding model keeps only its time";
}

// With no mode line, the mode comes from the scene that is started and the level from that mode's
// own key. In the second text RaceSelectedlevel is 2 and StuntSelectedlevel is 4, and StuntMode
// starts, so the result is stunt level 4. The third text stores no level and gives 0. None of them
// names a riding model, yet all must count as replayable.
TEST(RideFile, ReadsTheRecordingsOfTheOtherPrograms) {
    struct Case {
        const char* text;
        const char* mode;
        int level;
    };
    const Case cases[] = {
        // autoplay --record
        {"# stunt level 3, ridden by the built-in rider\nfps 50\nphysics on\n"
         "store int StuntSelectedlevel 3\nstore int StuntUnlocked 4\nstart StuntMode\nframe 9\n",
         "stunt", 3},
        // play --record: every key of the store, the started mode's level counts
        {"# A window session\nfps 50\nphysics on\nstore int RaceSelectedlevel 2\n"
         "store int StuntSelectedlevel 4\nstart StuntMode\nframe 1\n",
         "stunt", 4},
        {"fps 50\nstart RaceMode\nframe 1\n", "race", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        std::optional<RideFile> ride = RideFile::parse(c.text, &problem);
        ASSERT_TRUE(ride) << problem;
        EXPECT_EQ(ride->mode, c.mode);
        EXPECT_EQ(ride->level, c.level);
        EXPECT_TRUE(ride->replays());
    }
}

TEST(RideFile, RefusesWhatIsNoRide) {
    // The texts are std::string and not char pointers because the last one holds a zero byte. Its
    // explicit length of 18 is 16 characters up to the newline plus two control bytes; without it
    // the string would end at the zero and read as a plain StuntMode start.
    const std::pair<std::string, std::string> cases[] = {
        {"", "starts no level"},
        {"start MainMenu\nframe 3\n", "starts no level"},
        {"# mode race\nstart StuntMode\n", "says race but starts StuntMode"},
        {"store int StuntSelectedlevel -2\nstart StuntMode\n", "is no level"},
        {std::string("start StuntMode\n\0\x01", 18), "not a text file"},
    };
    for (const auto& [text, why] : cases) {
        SCOPED_TRACE(text);
        std::string problem;
        EXPECT_FALSE(RideFile::parse(text, &problem));
        EXPECT_NE(problem.find(why), std::string::npos) << problem;
    }
}

/// A headless game whose kept files can be read after the ride.
struct Game {
    // Declared before the session, which is given this stream when it is constructed; members are
    // built in this order and destroyed in reverse, so the stream outlives the session.
    std::ostringstream trace;
    app::ScenarioSession session{"keeper.scn", {}, trace};
    // A failed ASSERT leaves only this function, so the calling test goes on with its next line.
    void run(const std::string& line) { ASSERT_TRUE(session.run(line)) << session.message(); }
    std::optional<std::string> file(const std::string& name) {
        return session.store()->readFile(name);
    }
};

TEST(RideKeeper, KeepsACareerLevelsBestTimeLeftAndNoFailedRide) {
    Game g;
    g.run("fps 50");
    g.run("physics on");
    g.run("start StuntMode");
    g.run("data StuntController.levels[0].time 2");  // runs out before the finish
    // The ride starts over after the limit is set to two seconds, and no throttle is pressed, so
    // the three-second wait outlasts it.
    g.run("call StuntController.restart");
    g.run("wait 3");
    g.run("expect StuntController.levelFailed active true");
    // A failed ride is still held as the last ride, marked not complete; it just gets no file in
    // the store.
    EXPECT_TRUE(RideKeeper::instance->lastRideEnded());
    EXPECT_FALSE(RideKeeper::instance->lastRide().complete);
    EXPECT_FALSE(g.file("ride-stunt-0.scn")) << "a failed ride is no best";

    g.run("store int Selectedlevel 4");
    g.run("start GamePlay");
    g.run("frame");
    g.run("press Gamecontroller.Instructionpanel/Ok");
    g.run("wait 2");
    // Enters the finish trigger directly, so the level completes without being ridden to its end.
    g.run("enter lvlcompletetrigger");
    g.run("wait 6");
    g.run("expect Gamecontroller.levelComplete active true");
    std::optional<std::string> kept = g.file("ride-career-4.scn");
    ASSERT_TRUE(kept);
    std::optional<RideFile> ride = RideFile::parse(*kept, nullptr);
    ASSERT_TRUE(ride);
    EXPECT_EQ(ride->mode, "career");
    EXPECT_EQ(ride->level, 4);
    EXPECT_GT(ride->timeLeft, 100);
    EXPECT_EQ(ride->script, "") << "a career level keeps its time alone";
}

}  // namespace

namespace {

TEST(RideReplay, ReplaysTheRideJustMadeAndTouchesNothingOfTheLiveLevel) {
    struct Case {
        const char* what;
        std::vector<std::string> ride;
        const char* button;
    };
    const Case cases[] = {
        {"a completed course",
         {"pointer down /Canvas/PlayerUI/Accelerate", "wait 22",
          "expect StuntController.levelComplete active true", "frame"},
         "/Canvas/LevelComplete/Replay"},
        {"a ride off the course into the sea",
         {"pointer down /Canvas/PlayerUI/Accelerate", "pointer down /Canvas/PlayerUI/Left",
          "wait 8", "expect StuntController.levelFailed active true", "frame"},
         "/Canvas/LevelFailed/Replay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.run("fps 50");
        g.run("physics on");
        g.run("start StuntMode");
        for (const std::string& line : c.ride) g.run(line);
        // Read after the ride and before the replay, so that what the ride itself saved is already
        // counted and a difference later can only come from the replay.
        const std::uint64_t commits = g.session.store()->commitCount();
        const std::vector<std::string> keys = g.session.store()->keys();
        const double time = RideKeeper::instance->lastRideTime();
        g.run("mark");
        g.run(std::string("press ") + c.button);
        g.run("expect RideReplay.replays is 1");
        g.run("expect RideReplay.lastReplayed is true");
        // Nothing of the live game moved: no store write, no ad call, no scene, no trace.
        EXPECT_EQ(g.session.store()->commitCount(), commits);
        EXPECT_EQ(g.session.store()->keys(), keys);
        // This has to come before the buttons below are pressed, since the interstitial they lead
        // to is itself a trace line.
        g.run("expect none \"*\"");
        g.run("expect scene StuntMode");
        EXPECT_DOUBLE_EQ(RideKeeper::instance->lastRideTime(), time);
        // The panel's other buttons keep their rules.
        g.run("press /Canvas/LevelComplete/Next");
        g.run("press /Canvas/LevelFailed/Restart");
        g.run("expect trace \"sdk show interstitial *\"");
    }
}

}  // namespace
