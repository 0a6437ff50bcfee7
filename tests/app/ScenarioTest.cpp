/*
 * Runs small scenario scripts through the runner and checks what it answers: passed or failed, the
 * message, the printed trace and the exit status. Single scripts go in as text through one helper,
 * while the tests of closing lines, isolation between scripts and trace printing write files to a
 * temporary directory and run them as a batch. Messages are mostly compared whole, so wording and
 * line numbers are part of what is fixed here. The scripts name objects of the game's own scenes,
 * so a change to those scenes can break a test without any change to the runner.
 */
#include "app/Scenario.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The script gets the file name t.scn, which is why expected messages begin with "t.scn:LINE:".
// Passing a trace pointer does two jobs: it turns on trace printing and receives everything the
// runner wrote. With null the option stays off and the stream's content is dropped, so the
// returned result is all a test sees.
app::ScenarioResult run(const std::string& text, std::string* trace = nullptr) {
    std::ostringstream out;
    app::ScenarioOptions options;
    options.printTrace = trace != nullptr;
    app::ScenarioResult r = app::runScenarioText("t.scn", text, options, out);
    if (trace) *trace = out.str();
    return r;
}

// ---------------------------------------------------------------- script errors

TEST(ScenarioRunner, BadScriptsStopAtTheirLineWithAReason) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Numbers are plain decimals: hexadecimal and infinity are refused, although the C library's
    // strtod would take both. Integers must be whole and in range, so 3000000000 fails for a store
    // int, being above 2147483647. A wait is measured in frames against a limit, so 1e12 seconds
    // is refused. Names in data lines are checked where they stand, with no scene started yet.
    const Case cases[] = {
        {"frobnicate", "t.scn:1: unknown command frobnicate"},
        {"\n# a comment\nframe x", "t.scn:3: bad number \"x\""},
        {"frame 0x10", "t.scn:1: bad number \"0x10\""},
        {"wait inf", "t.scn:1: bad number \"inf\""},
        {"frame 2.5", "t.scn:1: bad integer \"2.5\""},
        {"frame -1", "t.scn:1: frame count must not be negative"},
        {"frame 1 2", "t.scn:1: frame: wrong number of arguments"},
        {"wait 1e12", "t.scn:1: at most 10000000 frames at once"},
        {"fps 0", "t.scn:1: fps must be between 1 and 10000"},
        {"start Nowhere", "t.scn:1: unknown scene Nowhere"},
        {"expect Nobody active true", "t.scn:1: unknown target Nobody"},
        {"expect Gamecontroller.nofield exists false",
         "t.scn:1: Gamecontroller has no field nofield"},
        {"data Gamecontroller.nofield 3", "t.scn:1: Gamecontroller has no field nofield"},
        {"data Gamecontroller.levels[0].tiime 3", "t.scn:1: the record has no field tiime"},
        {"data NoType.x 1", "t.scn:1: unknown type NoType"},
        {"data Gamecontroller.Slider maxx 200", "t.scn:1: unknown property maxx"},
        {"data Gamecontroller.Slider max", "t.scn:1: max takes 1 value(s)"},
        {"data Gamecontroller.levels[0].time abc", "t.scn:1: bad number \"abc\""},
        {"data Gamecontroller.isStop maybe", "t.scn:1: bad boolean \"maybe\""},
        {"data Gamecontroller.levels 3",
         "t.scn:1: Gamecontroller.levels is not a scene object, a part or a plain field"},
        {"data Gamecontroller.time[2] 3",
         "t.scn:1: Gamecontroller.time[2]: [2] on something that is not an array"},
        {"data Gamecontroller.levels[x].time 3",
         "t.scn:1: bad index in Gamecontroller.levels[x].time"},
        {"data Gamecontroller.levels[1e30].time 3",
         "t.scn:1: bad index in Gamecontroller.levels[1e30].time"},
        {"expect Gamecontroller.timerTxT text \"open", "t.scn:1: unterminated quote"},
        {"touch began 1 10 10\ntouch moved 1 12 12",
         "t.scn:2: finger 1 already has a touch for this frame"},
        {"touch sideways 1 10 10", "t.scn:1: unknown touch phase sideways"},
        {"start GamePlay\ncall Gamecontroller.nosuchop",
         "t.scn:2: Gamecontroller has no operation nosuchop"},
        {"start GamePlay\ncall Gamecontroller.timeresume 3",
         "t.scn:2: timeresume takes 0 argument(s)"},
        {"start GamePlay\ncall Gamecontroller", "t.scn:2: call TARGET.OP"},
        {"start GamePlay\nset Gamecontroller.time", "t.scn:2: set TARGET VALUE..."},
        {"start GamePlay\nset Gamecontroller.playerBike spin 3", "t.scn:2: unknown property spin"},
        {"start GamePlay\nset Gamecontroller.timerTxT enabled wheel true",
         "t.scn:2: unknown part kind wheel"},
        {"start GamePlay\nexpect Gamecontroller.img anim Nope true",
         "t.scn:2: Gamecontroller.img animator has no parameter Nope"},
        {"start GamePlay\nexpect AdManager active maybe", "t.scn:2: bad boolean \"maybe\""},
        {"start GamePlay\nexpect Gamecontroller.time text \"x\"",
         "t.scn:2: Gamecontroller.time has no text label"},
        {"start GamePlay\nexpect Gamecontroller.isStop value 1",
         "t.scn:2: Gamecontroller.isStop is not a number"},
        {"start GamePlay\nexpect Gamecontroller frobs 1", "t.scn:2: unknown expectation frobs"},
        {"expect sdk banner shown true", "t.scn:1: expect sdk: ready or visible"},
        {"sdk fail nosuch 3", "t.scn:1: unknown ad format nosuch"},
        {"sdk dance", "t.scn:1: unknown sdk command dance"},
        {"store int K 1.5", "t.scn:1: bad integer \"1.5\""},
        {"store int K 3000000000", "t.scn:1: bad integer \"3000000000\""},
        {"store double K 1", "t.scn:1: store int|float|clear"},
        {"enter", "t.scn:1: enter: wrong number of arguments"},
        {"start GamePlay\nenter NoVolume", "t.scn:2: unknown target NoVolume"},
        {"body p Player 0 0 0\nbody p Player 1 1 1", "t.scn:2: probe p exists already"},
        {"expect", "t.scn:1: expect what?"},
        {"expect count \"x\" many", "t.scn:1: bad number \"many\""},
        {"/", "t.scn:1: unknown command /"},
        {"start GamePlay\nexpect /// exists true", "t.scn:2: bad target path ///"},
        {"start GamePlay\nexpect Gamecontroller..time is 1",
         "t.scn:2: bad target Gamecontroller..time"},
    };
    for (const Case& c : cases) {
        app::ScenarioResult r = run(c.script);
        EXPECT_FALSE(r.passed) << c.script;
        EXPECT_EQ(r.message, c.message) << c.script;
    }
}

TEST(ScenarioRunner, SceneDataErrorsAtLoadNameTheirOwnLine) {
    // The names are right, but the object the data names has no slider: found at the load.
    app::ScenarioResult r = run("data Gamecontroller.playerBike max 3\n\nstart GamePlay");
    EXPECT_FALSE(r.passed);
    EXPECT_EQ(r.message, "t.scn:3: Gamecontroller.playerBike has no slider (scene data of line 1)");
}

// ---------------------------------------------------------------- expectations

TEST(ScenarioRunner, AFailedExpectationSaysWhatWasExpectedAndWhatWasFound) {
    // A message has the place, the expectation in its own words, a long dash (U+2014) and then
    // what was found. The found part follows the kind of thing asked for: a number stands bare, a
    // label text or scene name is quoted, and a missing store key reads "absent".
    struct Case {
        const char* script;
        const char* message;
    };
    // The first case follows a value through the game: scene data sets the level time to 29, and
    // after one frame the label reads "00: 30". An index past the end is treated unlike a misspelt
    // field: levels[9] of 6 entries gives a failed expectation with the reason after the dash,
    // where a wrong field name stops the script as an error. Among the trace checks, none reports
    // the line it met and count reports its tally.
    const Case cases[] = {
        {"data Gamecontroller.levels[0].time 29\nstart GamePlay\nframe\n"
         "expect Gamecontroller.timerTxT text \"nope\"",
         "t.scn:4: Gamecontroller.timerTxT text \"nope\" \u2014 \"00: 30\""},
        {"expect timescale 0.5", "t.scn:1: timescale 0.5 \u2014 1"},
        {"start GamePlay\nexpect scene MainMenu", "t.scn:2: scene MainMenu \u2014 \"GamePlay\""},
        {"expect store Selectedlevel 2", "t.scn:1: store Selectedlevel 2 \u2014 absent"},
        {"store int Selectedlevel 3\nexpect store Selectedlevel absent",
         "t.scn:2: store Selectedlevel absent \u2014 3"},
        {"store float musicVolume 0.25\nexpect store musicVolume 0.5",
         "t.scn:2: store musicVolume 0.5 \u2014 0.25"},
        {"start GamePlay\nexpect Gamecontroller.levelFailed active true",
         "t.scn:2: Gamecontroller.levelFailed active true \u2014 false"},
        {"start GamePlay\nexpect trace \"log nothing like it\"",
         "t.scn:2: trace \"log nothing like it\" \u2014 no such line after the cursor"},
        {"start GamePlay\nexpect none \"scene *\"",
         "t.scn:2: none \"scene *\" \u2014 \"scene GamePlay\""},
        {"start GamePlay\nexpect count \"scene *\" 2", "t.scn:2: count \"scene *\" 2 \u2014 1"},
        {"start GamePlay\nexpect Gamecontroller exists false",
         "t.scn:2: Gamecontroller exists false \u2014 true"},
        {"start GamePlay\nexpect Gamemanager.UnlockedLevel is 2",
         "t.scn:2: Gamemanager.UnlockedLevel is 2 \u2014 1"},
        {"start GamePlay\nexpect Gamecontroller.levels[9].time is 3",
         "t.scn:2: Gamecontroller.levels[9].time is 3 \u2014 Gamecontroller.levels[9].time: index "
         "9 past the 6 entries"},
        {"start GamePlay\nexpect sdk interstitial ready true",
         "t.scn:2: sdk interstitial ready true \u2014 false"},
    };
    for (const Case& c : cases) {
        app::ScenarioResult r = run(c.script);
        EXPECT_FALSE(r.passed) << c.script;
        EXPECT_EQ(r.message, c.message) << c.script;
    }
}

TEST(ScenarioRunner, LexicalRulesCommentsQuotesEscapesAndBooleans) {
    std::string trace;
    app::ScenarioResult r =
        run("# a comment line\n"
            "data Ids.Intertial_adUnitId \"x \\\"y\\\" \\\\z #1\"  # a trailing comment\n"
            "start GamePlay# glued comment\n"
            "frame 2#glued\n"
            "expect trace \"sdk load interstitial x \\\"y\\\" \\\\z #1\"\n"
            "expect AdManager.Skip is true\n"
            "expect AdManager.Skip is yes\n"
            "expect AdManager.Skip is on\n"
            "set AdManager.Skip off\n"
            "expect AdManager.Skip is no\n"
            "expect AdManager.Skip is false\n"
            "\t expect   timescale\t1  \r\n",
            &trace);
    EXPECT_TRUE(r.passed) << r.message;
    // The script's own trace check sends its pattern through the same quoting rules as the id, so
    // a shared mistake could cancel out there. This looks for the finished text in the printed
    // trace instead.
    EXPECT_NE(trace.find("sdk load interstitial x \"y\" \\z #1\n"), std::string::npos) << trace;
}

// A matched expect trace moves the cursor just past that line, while count and none look from the
// cursor on and leave it in place: after count has seen 7 sdk lines, the interstitial load among
// them can still be matched. Once the rewarded load is matched, the create line of the
// interstitial lies behind, so one create is left. After mark, even the pattern "*" finds nothing.
TEST(ScenarioRunner, TheTraceCursorMovesPastEachMatchAndMarkSkipsToTheEnd) {
    app::ScenarioResult r =
        run("start GamePlay\n"
            "frame 3\n"
            "expect count \"sdk *\" 7\n"  // initialise, hide mrec, load, create, load, create ...
            "expect trace \"sdk load interstitial *\"\n"
            "expect none \"sdk initialise\"\n"  // before the cursor now
            "expect trace \"sdk load rewarded *\"\n"
            "expect count \"sdk create *\" 1\n"
            "mark\n"
            "expect none \"*\"\n"
            "expect count \"*\" 0\n");
    EXPECT_TRUE(r.passed) << r.message;
}

// A star stands for a run of characters, here "scene " and "Play" around Game, and the rest must
// match from the first character to the last. "scene Game" is a mere beginning of the line and
// "cene GamePlay" a mere end, so both fail. A script that looks for part of a line needs stars at
// the open ends.
TEST(ScenarioRunner, PatternsMatchTheWholeLine) {
    EXPECT_TRUE(run("start GamePlay\nexpect trace \"scene GamePlay\"").passed);
    EXPECT_TRUE(run("start GamePlay\nexpect trace \"*Game*\"").passed);
    EXPECT_TRUE(run("start GamePlay\nexpect trace \"scene G*y\"").passed);
    EXPECT_FALSE(run("start GamePlay\nexpect trace \"scene Game\"").passed);
    EXPECT_FALSE(run("start GamePlay\nexpect trace \"cene GamePlay\"").passed);
}

// The status is 0 when the whole batch passes and 1 otherwise; it is not the number of failures,
// as two files fail below and it is still 1. A file listed twice is run and counted twice. The
// process id in the directory name keeps test processes running at the same time out of each
// other's files.
TEST(ScenarioRunner, ClosingLineAndExitStatus) {
    auto dir = std::filesystem::temp_directory_path() /
               ("pillion-scenario-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
    // closed before its path goes back to the caller.
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string good = write("good.scn", "start GamePlay\nexpect scene GamePlay\n");
    std::string bad = write("bad.scn", "start GamePlay\n\nexpect scene Splash\n");
    std::string missing = (dir / "missing.scn").string();

    std::ostringstream out;
    EXPECT_EQ(app::runScenarios({good, good}, {}, out), 0);
    EXPECT_EQ(out.str(), "2 passed, 0 failed\n");

    std::ostringstream mixed;
    EXPECT_EQ(app::runScenarios({good, bad, missing}, {}, mixed), 1);
    EXPECT_EQ(mixed.str(), bad + ":3: scene Splash \u2014 \"GamePlay\"\n" + missing +
                               ":0: cannot read the file\n1 passed, 2 failed\n");
    std::filesystem::remove_all(dir);
}

// A probe belongs to the running app rather than to a scene, so one made before the start is still
// there after the scene is loaded and after the restart. stop removes it, which frees the name:
// the second body p would otherwise be refused as a duplicate. The probe answers to its bare name
// and to the root path /p. Physics is off unless asked for, so 50 frames leave it at height 5.
TEST(ScenarioRunner, ProbeBodiesLiveUntilTheAppEndsAndMoveOnlyWithPhysicsOn) {
    EXPECT_TRUE(run("body p Player 0 5 0\n"
                    "start GamePlay\n"
                    "expect p exists true\n"
                    "expect /p exists true\n"
                    "frame 50\n"
                    "expect p position 0 5 0\n"
                    "call Gamecontroller.restart\n"
                    "frame\n"
                    "expect p exists true\n"
                    "stop\n"
                    "expect p exists false\n"
                    "body p Enemy 1 2 3\n"
                    "expect p position 1 2 3\n")
                    .passed);
    app::ScenarioResult falling =
        run("physics on\nbody p Player 0 5 0\nstart GamePlay\nframe 50\nexpect p position 0 5 0");
    EXPECT_FALSE(falling.passed);
    // Finding the text at position 0 makes this a test for a prefix. It ends after the found x of
    // 0, so the height the probe has reached stays open and the test does not depend on the exact
    // fall.
    EXPECT_EQ(falling.message.rfind("t.scn:5: p position 0 5 0 \u2014 0 ", 0), 0u)
        << falling.message;
    EXPECT_TRUE(run("physics on\nphysics off\nbody p Player 0 5 0\nstart GamePlay\nframe 50\n"
                    "expect p position 0 5 0")
                    .passed);
}

// ---------------------------------------------------------------- targets of several instances

TEST(ScenarioRunner, ATypeOfSeveralInstancesNeedsExactlyOneActive) {
    // Both messages below list the barrels in full, active or not, so adding or renaming one in
    // the scene changes this string as well as the number 6.
    const std::string barrels =
        "/CareerLevels/Level1/Barrel, /CareerLevels/Level2/Barrel, /CareerLevels/Level3/Barrel, "
        "/CareerLevels/Level4/Barrel, /CareerLevels/Level5/Barrel, /CareerLevels/Level6/Barrel";
    // Before the first frame no level content is active: none of the six barrels is.
    app::ScenarioResult none = run("start GamePlay\nexpect hitobjects active true");
    EXPECT_EQ(none.message, "t.scn:2: hitobjects: none of the 6 hitobjects is active: " + barrels);
    // Two levels' content active at once: ambiguous, for every command but `data`.
    app::ScenarioResult two =
        run("start GamePlay\nframe\nset Gamecontroller.levels[3].LevelObject active true\n"
            "set hitobjects force 2");
    EXPECT_EQ(two.message, "t.scn:4: hitobjects is ambiguous: " + barrels);
    // Data applies to the type, so it needs no single active instance and reaches barrels of
    // levels that are not showing: with the content of entry 0 switched off and that of entry 3
    // on, the one active barrel has the force of 4. Without the switching off, two would be active
    // and the expect would be ambiguous.
    EXPECT_TRUE(run("data hitobjects.force 4\nstart GamePlay\nframe\n"
                    "set Gamecontroller.levels[0].LevelObject active false\n"
                    "set Gamecontroller.levels[3].LevelObject active true\n"
                    "expect hitobjects.force is 4\n")
                    .passed);
    // `exists` asks whether the target names one: with none active it names none.
    EXPECT_TRUE(run("start GamePlay\nexpect hitobjects exists false").passed);
    // With a field behind the type name the lookup fails in the same way, and its reason is added
    // in brackets after the found false. This is a failed expectation, not a script error.
    app::ScenarioResult absent = run("start GamePlay\nexpect hitobjects.force exists true");
    EXPECT_EQ(absent.message,
              "t.scn:2: hitobjects.force exists true \u2014 false (none of the 6 "
              "hitobjects is active: " +
                  barrels + ")");
    EXPECT_FALSE(run("start GamePlay\nframe\nset Gamecontroller.levels[3].LevelObject active "
                     "true\nexpect hitobjects exists true")
                     .passed);
}

// ---------------------------------------------------------------- tolerances

TEST(ScenarioRunner, EachExpectationHoldsWithinItsOwnTolerance) {
    const std::string setUp =
        "start GamePlay\nframe\nset Gamecontroller.playerBike position 1 2 3\n"
        "set Gamecontroller.playerBike rotation 10 20 30\n"
        "set Gamecontroller.img value 0.5\nstore float musicVolume 0.5\n"
        "body p Player 0 0 -3\nset hitobjects position 0 0 0\ncollide hitobjects p\n";
    struct Case {
        const char* line;
        bool holds;
    };
    // Positions allow 0.001 per axis, not as a distance: being off by 0.0009 in both x and z is
    // about 0.00127 away and still holds. Plain values, colours, forces and stored floats allow
    // 0.0001. For near, the offsets 0.6 and 0.8 from the bike to 1.6 2.8 3 make a distance of 1,
    // which a radius of 1 accepts. For upright, angles of 10 and 30 degrees combine to the arc
    // cosine of cos 10 times cos 30, about 31.47 degrees, which lies between the two limits tried.
    const Case cases[] = {
        {"expect Gamecontroller.playerBike position 1.0009 2 2.9991", true},
        {"expect Gamecontroller.playerBike position 1.0011 2 3", false},
        {"expect Gamecontroller.playerBike position 1 2 2.9989", false},
        // Orientations within a thousandth of a degree, however the angles are written.
        {"expect Gamecontroller.playerBike rotation 10.0005 20 30", true},
        {"expect Gamecontroller.playerBike rotation 10 20.002 30", false},
        {"expect Gamecontroller.playerBike rotation 370 -340 390", true},
        {"expect Gamecontroller.img value 0.50009", true},
        {"expect Gamecontroller.img value 0.50011", false},
        {"expect Gamecontroller.value is 2.00009", true},
        {"expect Gamecontroller.value is 1.99989", false},
        {"expect Gamecontroller.timerTxT color 0.99991 1 1 1", true},
        {"expect Gamecontroller.timerTxT color 1 1 0.99989 1", false},
        {"expect p force 0 0 10.00009", true},
        {"expect p force 0 0 10.00011", false},
        {"expect store musicVolume 0.50009", true},
        {"expect store musicVolume 0.49989", false},
        {"expect timescale 1.00009", true},
        {"expect volume 0.9998", false},
        // Ranges are closed; a radius is a distance in metres; uprightness ignores heading.
        {"expect Gamecontroller.img between 0.5 0.6", true},
        {"expect Gamecontroller.img between 0.51 1", false},
        {"expect Gamecontroller.value between 1 2", true},
        {"expect Gamecontroller.value between 2.01 3", false},
        {"expect Gamecontroller.playerBike near 1 2 4 1.0001", true},
        {"expect Gamecontroller.playerBike near 1 2 4 0.999", false},
        {"expect Gamecontroller.playerBike near 1.6 2.8 3 1", true},
        {"expect Gamecontroller.playerBike upright 31.5", true},
        {"expect Gamecontroller.playerBike upright 31.4", false},
    };
    for (const Case& c : cases) {
        app::ScenarioResult r = run(setUp + c.line);
        // A row meant to fail would also do so if its script broke off earlier. The rows that hold
        // run the same set-up, so a fault there shows up in them.
        EXPECT_EQ(r.passed, c.holds) << c.line << ": " << r.message;
    }
}

// The order matters: the file that leaves things behind runs first, and the three go through one
// call of runScenarios, since it is the change from file to file that is tested. The second file
// finds the value at 2 rather than the 9 given as scene data. In the third, the reward stores
// level 2, starting from an empty store and not from the 4 of the first.
TEST(ScenarioRunner, EveryFileRunsInAFreshGame) {
    auto dir = std::filesystem::temp_directory_path() /
               ("pillion-fresh-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    // The first file leaves a store, scene data, network settings, the device offline and
    // a time scale of 0 behind; the next ones see none of it.
    std::string first = write("first.scn",
                              "store int UnlockedLevel 4\noffline\nsdk latency 5\nsdk init off\n"
                              "data Gamecontroller.value 9\nstart GamePlay\n"
                              "call Gamecontroller.timestop\n");
    std::string second = write("second.scn",
                               "expect store UnlockedLevel absent\nexpect timescale 1\n"
                               "start GamePlay\nexpect Gamecontroller.value is 2\nframe 62\n"
                               "expect sdk interstitial ready true\n");
    std::string third = write("third.scn",
                              "start LevelSelection\nframe\ncall levelSelection.rewardunlock 1\n"
                              "expect store UnlockedLevel 2\n");
    std::ostringstream out;
    EXPECT_EQ(app::runScenarios({first, second, third}, {}, out), 0);
    EXPECT_EQ(out.str(), "3 passed, 0 failed\n");
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- --trace

TEST(ScenarioRunner, TraceOptionPrintsEveryLineAsItHappensThenTheFailure) {
    auto dir = std::filesystem::temp_directory_path() /
               ("pillion-trace-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string file = (dir / "t.scn").string();
    std::ofstream(file) << "start MainMenu\nframe 2\ncall mainmenu.Exit\nstop\nstart GamePlay\n"
                           "expect scene MainMenu\n";
    std::ostringstream out;
    app::ScenarioOptions options;
    options.printTrace = true;
    EXPECT_EQ(app::runScenarios({file}, options, out), 1);
    const std::string expected =
        "scene MainMenu\nsdk initialise\nsdk show banner YOUR_BANNER_AD_UNIT_ID\n"
        "sdk hide mrec YOUR_MREC_AD_UNIT_ID\nsdk initialised\n";
    EXPECT_EQ(out.str().rfind(expected, 0), 0u) << out.str();
    // Every line once, in order, the failure after the lines that came before it.
    const std::string tail = "quit\nscene GamePlay\n" + file +
                             ":6: scene MainMenu \u2014 \"GamePlay\"\n0 passed, 1 failed\n";
    // This has to end the test on failure: sizes are unsigned, so with a shorter output the
    // subtraction below would wrap to a huge start and substr would throw out_of_range.
    ASSERT_GE(out.str().size(), tail.size());
    EXPECT_EQ(out.str().substr(out.str().size() - tail.size()), tail) << out.str();
    // Without the option only the failure and the closing line are printed.
    std::ostringstream quiet;
    EXPECT_EQ(app::runScenarios({file}, {}, quiet), 1);
    EXPECT_EQ(quiet.str(), file + ":6: scene MainMenu \u2014 \"GamePlay\"\n0 passed, 1 failed\n");
    std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- robustness

/// Random soup of the format's own words, numbers, targets and broken pieces: whatever it
/// makes, the runner answers passed or FILE:LINE: and never crashes or hangs.
TEST(ScenarioRunner, RandomTokenSoupNeverCrashesTheRunner) {
    // Some entries are whole phrases, such as "start GamePlay" or "frame 3", which lets lines get
    // past the argument checks and into a running game. Others are broken pieces: a lone quote, an
    // open index, a bare dot or slash. Names of real objects, fields and operations take the soup
    // into the lookups too. A new command word is tried here only once it is added to this list.
    const std::vector<std::string> words = {"start",
                                            "start GamePlay",
                                            "start Splash",
                                            "stop",
                                            "crash",
                                            "frame",
                                            "frame 3",
                                            "wait",
                                            "wait 0.5",
                                            "wait 1.1",
                                            "pause",
                                            "resume",
                                            "call",
                                            "press",
                                            "slide",
                                            "pointer",
                                            "down",
                                            "up",
                                            "touch",
                                            "began",
                                            "moved",
                                            "ended",
                                            "canceled",
                                            "stationary",
                                            "enter",
                                            "exit",
                                            "collide",
                                            "expect",
                                            "mark",
                                            "set",
                                            "data",
                                            "body",
                                            "physics",
                                            "store",
                                            "int",
                                            "float",
                                            "clear",
                                            "online",
                                            "offline",
                                            "fps",
                                            "sdk",
                                            "fail",
                                            "fill",
                                            "latency",
                                            "autoclose",
                                            "close",
                                            "reward",
                                            "displayfail",
                                            "init",
                                            "initialised",
                                            "ready",
                                            "visible",
                                            "interstitial",
                                            "rewarded",
                                            "appopen",
                                            "banner",
                                            "mrec",
                                            "active",
                                            "text",
                                            "value",
                                            "is",
                                            "interactable",
                                            "enabled",
                                            "label",
                                            "animator",
                                            "audio",
                                            "spline",
                                            "anim",
                                            "Fade",
                                            "kinematic",
                                            "color",
                                            "position",
                                            "rotation",
                                            "force",
                                            "exists",
                                            "scene",
                                            "timescale",
                                            "volume",
                                            "trace",
                                            "none",
                                            "count",
                                            "absent",
                                            "true",
                                            "false",
                                            "yes",
                                            "no",
                                            "on",
                                            "off",
                                            "0",
                                            "1",
                                            "-1",
                                            "2",
                                            "0.25",
                                            "1e3",
                                            "-0",
                                            "999999",
                                            "1e308",
                                            "-1e308",
                                            "nan",
                                            "0x1f",
                                            "\"quoted text\"",
                                            "\"",
                                            "\"\\\"\"",
                                            "\\",
                                            "#",
                                            "*",
                                            "[",
                                            "]",
                                            "[0]",
                                            "[-1]",
                                            ".",
                                            "/",
                                            "//",
                                            "Gamecontroller",
                                            "Gamecontroller.timerTxT",
                                            "Gamecontroller.levels[0].time",
                                            "Gamecontroller.levels[7].LevelObject",
                                            "Gamecontroller.levels[",
                                            "Gamecontroller.Slider",
                                            "Gamecontroller.Bikes[1]",
                                            "Gamecontroller.playerBike",
                                            "Gamecontroller.timeresume",
                                            "Gamecontroller.timestop",
                                            "Gamecontroller.next",
                                            "Gamecontroller.restart",
                                            "Gamecontroller.Home",
                                            "Gamecontroller.instance",
                                            "Gamecontroller.img",
                                            "AdManager",
                                            "AdManager.ShowIntertitialAd",
                                            "AdManager.ShowRewardedAd",
                                            "AdManager.Skip",
                                            "AdManager.Intertial_retryAttempt",
                                            "AdManager.Instance",
                                            "Gamemanager.Selectedlevel",
                                            "Gamemanager.instance",
                                            "Ids",
                                            "Initilize",
                                            "/Canvas",
                                            "/Canvas/Timer",
                                            "/AdManager",
                                            "Player",
                                            "Enemy",
                                            "Untagged",
                                            "probe",
                                            "Selectedlevel",
                                            "UnlockedLevel",
                                            "StuntUnlocked",
                                            "Gamecontroller.levels[0]/Spawn",
                                            "Gamecontroller.playerBike/Nothing"};
    // The seed is fixed, so a failure comes back on the next run with the same standard library.
    // mt19937 gives the same numbers everywhere, but the standard leaves open how distributions
    // map them, so another library may build other scripts.
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> lineLength(1, 6);
    std::uniform_int_distribution<int> scriptLength(1, 25);
    int passed = 0;
    for (int script = 0; script < 250; ++script) {
        // Odd numbers, 125 of the 250 scripts, begin with a running game; the even ones meet their
        // commands before a start unless the soup makes one.
        std::string text = script % 2 ? "start GamePlay\n" : "";
        int lines = scriptLength(rng);
        for (int l = 0; l < lines; ++l) {
            int n = lineLength(rng);
            for (int t = 0; t < n; ++t) text += (t ? " " : "") + words[pick(rng)];
            text += "\n";
        }
        app::ScenarioResult r = run(text);
        if (r.passed) {
            ++passed;
        } else {
            // A failure must be a single report in the usual form: the prefix shows that it came
            // with a place, and no line break may slip in from script text it quotes. The script
            // is added so that the case can be rerun alone.
            EXPECT_EQ(r.message.rfind("t.scn:", 0), 0u) << text;
            EXPECT_EQ(r.message.find('\n'), std::string::npos) << text;
        }
    }
    EXPECT_LT(passed, 250);  // the soup does reach the error paths
}

// Works below the level of words: 200 raw bytes, which may include zero bytes, control characters
// and invalid UTF-8. The script is a std::string, so a zero byte does not cut it short on the way
// in. A line feed has a chance of 1 in 256 per byte, so many scripts are one or two long lines.
// Passing is allowed, as when a lone line happens to begin with #; a failure must still name its
// file.
TEST(ScenarioRunner, RandomBytesNeverCrashTheRunner) {
    std::mt19937 rng(7);
    // The distribution is over int because the standard does not allow char types there; the cast
    // below then narrows each number to one byte.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int script = 0; script < 100; ++script) {
        std::string text;
        for (int i = 0; i < 200; ++i) text += char(byte(rng));
        app::ScenarioResult r = run(text);
        if (!r.passed) {
            EXPECT_EQ(r.message.rfind("t.scn:", 0), 0u);
        }
    }
}

}  // namespace
