/*
 * Drives a simulated ad network frame by frame and checks which events it delivers, in which frame
 * and in what order. The fixture owns the clock, the settings and the trace, and the network reads
 * the first two while it runs, so a test can change them between calls. Requests such as
 * initialize(), load() and show() are traced at once, while their results arrive later through
 * deliverDueEvents(). A load is answered only if the SDK has already reported itself initialised,
 * so most tests call startSdk() first.
 */
#include "platform/headless/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace engine {
namespace {

const std::string kUnit = "unit-a";
const std::string kOther = "unit-b";

/// A network on a hand-driven clock. Calls made by a test between runFrame()s act as the
/// game's code would inside the frame last run (after that frame's deliveries).
class SimulatedAdNetworkTest : public ::testing::Test {
protected:
    SimulatedAdNetworkTest() {
        // Stamps each trace line with the frame it was written in, which the trace lines alone do
        // not tell. The text is copied into a string because the view need not outlive the
        // callback.
        trace_.setListener([this](std::string_view text) {
            stamped_.push_back({frame_, std::string(text)});
        });
    }

    SimulatedAdNetwork& net() { return net_; }

    void runFrame() {
        // The frame number moves on before delivery, so events are stamped with the new frame and
        // anything due in it is delivered now.
        ++frame_;
        net_.deliverDueEvents();
    }
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) runFrame();
    }
    /// Initialises the SDK and runs frames until it has reported.
    void startSdk() {
        net_.initialize();
        runFrame();
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(net_.initialised());
    }
    void loadNow(AdFormat format, const std::string& unit) {
        const double saved = settings_.latencySeconds;
        // Latency is read at the moment of the load, so it can be zero for this one call and
        // restored straight after without changing the answer. The SDK must be initialised and the
        // load must not be set to fail, or the check below does not hold.
        settings_.latencySeconds = 0;
        net_.load(format, unit);
        settings_.latencySeconds = saved;
        runFrame();
        ASSERT_TRUE(net_.isReady(format, unit));
    }

    /// The frame in which `line` was first traced, or -1.
    int64_t frameOf(const std::string& line) const {
        for (const auto& [frame, text] : stamped_) {
            if (text == line) return frame;
        }
        return -1;
    }
    int count(const std::string& line) const {
        return static_cast<int>(std::count_if(stamped_.begin(), stamped_.end(),
                                              [&](const auto& s) { return s.second == line; }));
    }
    /// The trace lines from the ad network's events ("ad ...") and "sdk initialised".
    std::vector<std::string> events() const {
        std::vector<std::string> out;
        for (const std::string& text : trace_.lines()) {
            // rfind with position 0 tests for a prefix. The space after "ad" is part of it, and
            // request lines such as "sdk load ..." are left out.
            if (text.rfind("ad ", 0) == 0 || text == "sdk initialised") out.push_back(text);
        }
        return out;
    }
    /// Events with the frame they were delivered in.
    std::vector<std::pair<int64_t, std::string>> stampedEvents() const {
        std::vector<std::pair<int64_t, std::string>> out;
        for (const auto& entry : stamped_) {
            // Unlike events(), this leaves out "sdk initialised".
            if (entry.second.rfind("ad ", 0) == 0) out.push_back(entry);
        }
        return out;
    }

    // Tests start inside frame 1, so an SDK started there reports in frame 2.
    int64_t frame_ = 1;
    double fps_ = 60.0;
    Trace trace_;
    SimulatedAdSettings settings_;
    std::vector<std::pair<int64_t, std::string>> stamped_;
    // Declared last because members are built in order of declaration, and the network is handed
    // trace_ and settings_. The clock's lambdas read frame_ and fps_ on each call, so later
    // changes to either are seen.
    SimulatedAdNetwork net_{trace_, FrameClock{[this] { return frame_; }, [this] { return fps_; }},
                            settings_};
};

// --- initialisation ---------------------------------------------------------------------

TEST_F(SimulatedAdNetworkTest, ReportsInitialisedInTheNextFrameAndCallsEveryHandlerOnce) {
    std::vector<std::string> calls;
    net().addInitializedHandler([&](const SdkConfiguration&) { calls.push_back("first"); });
    net().addInitializedHandler([&](const SdkConfiguration&) { calls.push_back("second"); });

    net().initialize();
    EXPECT_EQ(trace_.lines().back(), "sdk initialise");
    net().deliverDueEvents();  // a second delivery in the asking frame changes nothing
    EXPECT_FALSE(net().initialised());

    // The first of these frames delivers the report; the other two show that it is not repeated.
    runFrames(3);
    EXPECT_EQ(frameOf("sdk initialised"), 2);
    EXPECT_EQ(count("sdk initialised"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SimulatedAdNetworkTest, InitialisedHandlerCanLoadAtOnce) {
    settings_.latencySeconds = 0;
    net().addInitializedHandler([&](const SdkConfiguration& configuration) {
        EXPECT_TRUE(configuration.testMode);
        EXPECT_TRUE(net().initialised());
        net().load(AdFormat::Interstitial, kUnit);
    });
    net().initialize();
    runFrame();
    EXPECT_EQ(events(), (std::vector<std::string>{"sdk initialised", "ad loaded interstitial"}));
    // The handler runs during delivery in frame 2, and with no latency its load is due in that
    // same frame. The answer therefore comes in the same pass, not one frame later.
    EXPECT_EQ(frameOf("ad loaded interstitial"), 2);
}

TEST_F(SimulatedAdNetworkTest, WithInitOffOnlyAScriptedReportInitialises) {
    settings_.autoInitialise = false;
    net().reportInitialised();  // never asked to start: nothing
    runFrame();
    net().initialize();
    // One frame has already run, so these ten end in frame 12, and the report asked for below
    // arrives in 13.
    runFrames(10);
    EXPECT_FALSE(net().initialised());
    EXPECT_EQ(count("sdk initialised"), 0);

    net().reportInitialised();  // inside frame 12: delivered at the start of the next one
    net().reportInitialised();
    EXPECT_FALSE(net().initialised());
    runFrame();
    EXPECT_EQ(frameOf("sdk initialised"), 13);
    // Once the SDK is initialised, a further report adds nothing.
    net().reportInitialised();
    runFrame();
    EXPECT_EQ(count("sdk initialised"), 1);
}

TEST_F(SimulatedAdNetworkTest, ScriptedReportBeforeTheAutomaticOneReportsOnce) {
    net().initialize();
    net().reportInitialised();
    // The scripted report needs no new frame and is delivered while still in frame 1. The
    // automatic one falls due in frame 2 and must then stay silent, which the count below
    // confirms.
    net().deliverDueEvents();
    EXPECT_TRUE(net().initialised());
    runFrames(2);
    EXPECT_EQ(count("sdk initialised"), 1);
}

// --- loading ----------------------------------------------------------------------------

TEST_F(SimulatedAdNetworkTest, LoadAnswersAfterLatencyTimesFpsRoundedUp) {
    struct Case {
        double fps;
        double latency;
        int64_t frames;
    };
    // Latency times fps is rounded up: 0.01 * 60 = 0.6 gives 1 frame, and 0.021 * 50 = 1.05 gives
    // 2. In doubles 1.1 * 50 comes out slightly above 55, so a plain ceil would give 56; the
    // expected 55 needs a rounding that tolerates such an error.
    const Case cases[] = {
        {60, 1.0, 60}, {50, 1.0, 50}, {60, 0.5, 30}, {50, 0.5, 25}, {50, 1.1, 55},  {60, 1.1, 66},
        {30, 0.1, 3},  {60, 0.3, 18}, {60, 0.01, 1}, {60, 0.0, 0},  {50, 0.021, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fps " + std::to_string(c.fps) + " latency " + std::to_string(c.latency));
        SimulatedAdSettings settings;
        settings.latencySeconds = c.latency;
        // Each case has its own trace, clock and network, so neither a frame number nor an
        // initialised state carries over from the case before.
        Trace trace;
        int64_t frame = 1;
        int64_t answeredIn = -1;
        SimulatedAdNetwork network(trace, FrameClock{[&] { return frame; }, [&] { return c.fps; }},
                                   settings);
        network.subscribe(AdFormat::Rewarded, AdEvent::Loaded,
                          [&](const std::string&, const AdEventArgs&) { answeredIn = frame; });
        network.initialize();
        // Initialisation is reported in this frame. Without it the load below would never be
        // answered.
        ++frame;
        network.deliverDueEvents();

        const int64_t asked = frame;
        network.load(AdFormat::Rewarded, kUnit);
        network.deliverDueEvents();  // latency 0 is answered by the very next delivery
        // The limit ends the loop if no answer comes. answeredIn then stays -1 and the comparison
        // below fails instead of the test hanging.
        while (answeredIn < 0 && frame < asked + 1000) {
            ++frame;
            network.deliverDueEvents();
        }
        EXPECT_EQ(answeredIn - asked, c.frames);
    }
}

TEST_F(SimulatedAdNetworkTest, LatencyIsReadWhenTheLoadIsAsked) {
    startSdk();
    net().load(AdFormat::Interstitial, kUnit);  // frame 2, 60 frames
    settings_.latencySeconds = 0.5;
    net().load(AdFormat::Rewarded, kUnit);  // frame 2, 30 frames
    settings_.latencySeconds = 0;
    // Jumps straight past both due frames, 62 for the interstitial and 32 for the rewarded ad, so
    // one delivery finds both waiting. They come out by due frame and not in the order they were
    // asked.
    frame_ = 100;
    net().deliverDueEvents();
    EXPECT_EQ(events(), (std::vector<std::string>{"sdk initialised", "ad loaded rewarded",
                                                  "ad loaded interstitial"}));
}

TEST_F(SimulatedAdNetworkTest, LoadsAskedBeforeInitialisedAreTracedButNeverAnswered) {
    settings_.latencySeconds = 0;
    net().load(AdFormat::Interstitial, kUnit);
    net().initialize();
    net().load(AdFormat::Rewarded, kUnit);  // asked to start, not reported yet
    // With no latency an answer would come almost at once, so the long wait shows that early loads
    // are dropped and not kept until the SDK is ready.
    runFrames(100);
    EXPECT_EQ(count("sdk load interstitial " + kUnit), 1);
    EXPECT_EQ(count("sdk load rewarded " + kUnit), 1);
    EXPECT_EQ(events(), std::vector<std::string>{"sdk initialised"});
    EXPECT_FALSE(net().isReady(AdFormat::Rewarded, kUnit));
}

TEST_F(SimulatedAdNetworkTest, FailuresFollowFillAndFailNextAsSetWhenAsked) {
    struct Case {
        const char* name;
        bool fill;
        int failNext;
        std::vector<bool> outcomes;  // loaded? for successive loads
        // What remains of failNext after all the loads; it stops at 0 and does not go negative.
        int failNextLeft;
    };
    // In the last row the first load fails and uses up failNext, and the second fails because fill
    // is off. A failure forced by failNext counts down even when fill alone would have caused it.
    const Case cases[] = {
        {"defaults", true, 0, {true, true}, 0},
        {"fail 2", true, 2, {false, false, true}, 0},
        {"fill off", false, 0, {false, false, false}, 0},
        {"fill off with fail 1", false, 1, {false, false}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedAdSettings settings;
        settings.latencySeconds = 0;
        settings.fill[static_cast<int>(AdFormat::AppOpen)] = c.fill;
        settings.failNext[static_cast<int>(AdFormat::AppOpen)] = c.failNext;
        Trace trace;
        int64_t frame = 1;
        SimulatedAdNetwork network(trace, FrameClock{[&] { return frame; }, [] { return 60.0; }},
                                   settings);
        network.initialize();
        ++frame;
        network.deliverDueEvents();
        for (bool expected : c.outcomes) {
            network.load(AdFormat::AppOpen, kUnit);
            network.load(AdFormat::Interstitial, kUnit);  // other formats are unaffected
            ++frame;
            network.deliverDueEvents();
            EXPECT_EQ(network.isReady(AdFormat::AppOpen, kUnit), expected);
            // Both loads are answered in the same frame in the order they were asked, so the
            // app-open result is the second to last line and the interstitial the last.
            EXPECT_EQ(trace.lines()[trace.lines().size() - 2],
                      expected ? "ad loaded appopen" : "ad loadfailed appopen");
            EXPECT_EQ(trace.lines().back(), "ad loaded interstitial");
        }
        // The network counts down in the settings object it was given, so the remainder can be
        // read here.
        EXPECT_EQ(settings.failNext[static_cast<int>(AdFormat::AppOpen)], c.failNextLeft);
    }
}

TEST_F(SimulatedAdNetworkTest, OutcomeIsDecidedWhenAskedNotWhenAnswered) {
    startSdk();
    // The first load fails through failNext and the second through fill. Both settings are back to
    // normal before the answers are due, so the two failures can only come from what was decided
    // when the loads were asked.
    settings_.failNext[static_cast<int>(AdFormat::Interstitial)] = 1;
    net().load(AdFormat::Interstitial, kUnit);
    settings_.fill[static_cast<int>(AdFormat::Interstitial)] = false;
    net().load(AdFormat::Interstitial, kOther);
    settings_.fill[static_cast<int>(AdFormat::Interstitial)] = true;
    settings_.failNext[static_cast<int>(AdFormat::Interstitial)] = 0;
    runFrames(60);
    EXPECT_EQ(count("ad loadfailed interstitial"), 2);
    EXPECT_FALSE(net().holdsLoaded(AdFormat::Interstitial));
}

TEST_F(SimulatedAdNetworkTest, AnAnswerReplacesTheAdHeldForThatUnitOnly) {
    startSdk();
    loadNow(AdFormat::Interstitial, kUnit);
    loadNow(AdFormat::Interstitial, kOther);

    settings_.failNext[static_cast<int>(AdFormat::Interstitial)] = 1;
    net().load(AdFormat::Interstitial, kUnit);
    // With 60 frames of latency, 59 frames stop just short of the answer, and the single frame
    // after the next check delivers it.
    runFrames(59);
    EXPECT_TRUE(net().isReady(AdFormat::Interstitial, kUnit));  // still held until answered
    runFrame();
    EXPECT_EQ(trace_.lines().back(), "ad loadfailed interstitial");
    EXPECT_FALSE(net().isReady(AdFormat::Interstitial, kUnit));
    EXPECT_TRUE(net().isReady(AdFormat::Interstitial, kOther));
    // holdsLoaded() looks at the whole format, so the ad held for the other unit is enough.
    EXPECT_TRUE(net().holdsLoaded(AdFormat::Interstitial));
    EXPECT_FALSE(net().holdsLoaded(AdFormat::Rewarded));
}

// --- showing ----------------------------------------------------------------------------

TEST_F(SimulatedAdNetworkTest, ShowingUsesTheAdUpAndAShowWithoutAnAdDoesNothing) {
    startSdk();
    net().show(AdFormat::Interstitial, kUnit);  // nothing loaded
    loadNow(AdFormat::Interstitial, kUnit);
    net().show(AdFormat::Interstitial, kUnit);
    // The ad is used up by the call itself, before any frame delivers the displayed event.
    EXPECT_FALSE(net().isReady(AdFormat::Interstitial, kUnit));
    EXPECT_FALSE(net().holdsLoaded(AdFormat::Interstitial));
    net().show(AdFormat::Interstitial, kUnit);  // used up
    runFrames(5);
    // Every show is traced, even one with no ad to present, so three requests stand against a
    // single displayed event.
    EXPECT_EQ(count("sdk show interstitial " + kUnit), 3);
    EXPECT_EQ(count("ad displayed interstitial"), 1);
    EXPECT_EQ(count("ad hidden interstitial"), 1);
}

TEST_F(SimulatedAdNetworkTest, AutoClosedAdsAreDisplayedThenHiddenOneFrameApart) {
    struct Case {
        AdFormat format;
        std::vector<std::pair<int64_t, std::string>> expected;  // frames after the show
    };
    const Case cases[] = {
        {AdFormat::Interstitial, {{1, "ad displayed interstitial"}, {2, "ad hidden interstitial"}}},
        {AdFormat::AppOpen, {{1, "ad displayed appopen"}, {2, "ad hidden appopen"}}},
        {AdFormat::Rewarded,
         {{1, "ad displayed rewarded"}, {2, "ad reward rewarded"}, {2, "ad hidden rewarded"}}},
    };
    startSdk();
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.format));
        loadNow(c.format, kUnit);
        // Drops the load's stamps so that only events after the show are compared. The trace keeps
        // its own lines.
        stamped_.clear();
        const int64_t shown = frame_;
        net().show(c.format, kUnit);
        runFrames(5);
        std::vector<std::pair<int64_t, std::string>> got;
        // Frames are counted from the show, so the expected values do not depend on how many
        // frames the earlier formats took. A reward comes in the same frame as the hidden event,
        // just before it.
        for (auto [frame, text] : stampedEvents()) got.push_back({frame - shown, text});
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SimulatedAdNetworkTest, WithoutAutoCloseTheAdStaysUpUntilClosed) {
    settings_.autoClose = false;
    startSdk();
    loadNow(AdFormat::Rewarded, kUnit);
    net().close(AdFormat::Rewarded);  // nothing on screen yet
    net().show(AdFormat::Rewarded, kUnit);
    runFrames(20);
    EXPECT_EQ(events().back(), "ad displayed rewarded");

    net().close(AdFormat::Interstitial);  // another format: nothing on screen
    net().close(AdFormat::Rewarded);
    // The first close already stands for this ad, so a second one in the same frame must not
    // produce another hidden event.
    net().close(AdFormat::Rewarded);
    runFrames(3);
    // If the show is in frame s, the ad is displayed in s + 1 and the 20 frames end in s + 20. The
    // close asked there is delivered in s + 21, which is 20 frames after the display.
    EXPECT_EQ(frameOf("ad hidden rewarded"), frameOf("ad displayed rewarded") + 20);
    EXPECT_EQ(count("ad hidden rewarded"), 1);
    EXPECT_EQ(count("ad reward rewarded"), 0);  // only a scripted grant rewards now
    EXPECT_EQ(count("ad hidden interstitial"), 0);
}

TEST_F(SimulatedAdNetworkTest, CloseBeforeDisplayedStillHidesAfterIt) {
    settings_.autoClose = false;
    startSdk();
    loadNow(AdFormat::Interstitial, kUnit);
    net().show(AdFormat::Interstitial, kUnit);
    // Closed in the very frame of the show, before the ad is displayed. The close is not lost, and
    // the displayed event still comes first.
    net().close(AdFormat::Interstitial);
    runFrames(3);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"sdk initialised", "ad loaded interstitial",
                                        "ad displayed interstitial", "ad hidden interstitial"}));
}

TEST_F(SimulatedAdNetworkTest, GrantRewardRewardsTheLastRewardedAdEvenAfterItClosed) {
    settings_.autoClose = false;
    std::vector<std::string> rewardedUnits;
    net().subscribe(AdFormat::Rewarded, AdEvent::Reward,
                    [&](const std::string& unit, const AdEventArgs& args) {
                        EXPECT_EQ(args.info.adUnitId, unit);
                        rewardedUnits.push_back(unit);
                    });
    startSdk();
    // With no rewarded ad shown so far there is no unit to reward, so the request is dropped and
    // not saved for the next ad.
    net().grantReward();  // none shown yet
    runFrame();
    EXPECT_TRUE(rewardedUnits.empty());

    loadNow(AdFormat::Rewarded, kOther);
    net().show(AdFormat::Rewarded, kOther);
    runFrame();
    net().close(AdFormat::Rewarded);
    runFrame();
    // The ad is already hidden, so the network has to remember the unit of the last rewarded show
    // beyond its closing.
    net().grantReward();
    runFrame();
    EXPECT_EQ(events().back(), "ad reward rewarded");
    EXPECT_EQ(rewardedUnits, std::vector<std::string>{kOther});
}

TEST_F(SimulatedAdNetworkTest, DisplayFailUsesTheAdUpAndReportsInTheNextFrame) {
    startSdk();
    // Applies to the show and not to the load, so the ad set up next still becomes ready.
    settings_.displayFailNext[static_cast<int>(AdFormat::Interstitial)] = 1;
    loadNow(AdFormat::Interstitial, kUnit);
    const int64_t shown = frame_;
    net().show(AdFormat::Interstitial, kUnit);
    EXPECT_FALSE(net().isReady(AdFormat::Interstitial, kUnit));
    runFrames(4);
    EXPECT_EQ(frameOf("ad displayfailed interstitial"), shown + 1);
    EXPECT_EQ(count("ad displayed interstitial"), 0);
    EXPECT_EQ(count("ad hidden interstitial"), 0);
    EXPECT_EQ(settings_.displayFailNext[static_cast<int>(AdFormat::Interstitial)], 0);

    // The failed show used up both the ad and the counter, so a new load is needed and the next
    // show succeeds.
    loadNow(AdFormat::Interstitial, kUnit);
    net().show(AdFormat::Interstitial, kUnit);
    runFrames(2);
    EXPECT_EQ(count("ad displayed interstitial"), 1);
}

// --- views ------------------------------------------------------------------------------

TEST_F(SimulatedAdNetworkTest, ViewsChangeOnlyOnceCreatedForThatUnit) {
    net().showView(AdFormat::Banner, kUnit);
    EXPECT_FALSE(net().viewVisible(AdFormat::Banner));

    // Creating a view leaves it hidden until showView() names the same format and unit. The
    // earlier showView() is not remembered.
    net().createView(AdFormat::Banner, kUnit, AdViewPosition::BottomLeft);
    net().createView(AdFormat::Mrec, kOther, AdViewPosition::TopRight);
    EXPECT_FALSE(net().viewVisible(AdFormat::Banner));
    net().showView(AdFormat::Banner, kOther);  // not the unit it was created for
    EXPECT_FALSE(net().viewVisible(AdFormat::Banner));
    net().showView(AdFormat::Banner, kUnit);
    EXPECT_TRUE(net().viewVisible(AdFormat::Banner));
    EXPECT_FALSE(net().viewVisible(AdFormat::Mrec));
    net().showView(AdFormat::Mrec, kOther);
    net().hideView(AdFormat::Banner, kUnit);
    EXPECT_FALSE(net().viewVisible(AdFormat::Banner));
    EXPECT_TRUE(net().viewVisible(AdFormat::Mrec));
    runFrames(3);

    // Calls that changed nothing are traced as well, so the seven calls give seven lines. The SDK
    // is never started here, and the three frames add no lines, so view calls neither wait for
    // initialisation nor raise events.
    EXPECT_EQ(trace_.lines(), (std::vector<std::string>{
                                  "sdk show banner " + kUnit,
                                  "sdk create banner " + kUnit + " bottom-left",
                                  "sdk create mrec " + kOther + " top-right",
                                  "sdk show banner " + kOther,
                                  "sdk show banner " + kUnit,
                                  "sdk show mrec " + kOther,
                                  "sdk hide banner " + kUnit,
                              }));
}

// --- the key, handlers and delivery -----------------------------------------------------

TEST_F(SimulatedAdNetworkTest, TheSdkKeyIsNeverTraced) {
    const std::string key = "k3y-SECRET-0042";
    net().setSdkKey(key);
    net().setUserId("player-1");
    startSdk();
    loadNow(AdFormat::Rewarded, kUnit);
    net().show(AdFormat::Rewarded, kUnit);
    net().createView(AdFormat::Banner, kUnit, AdViewPosition::TopRight);
    net().showView(AdFormat::Banner, kUnit);
    runFrames(3);
    // Proves that the key was stored, so its absence from the trace is not simply because it was
    // thrown away.
    EXPECT_EQ(net().sdkKeyForTesting(), key);
    for (const std::string& text : trace_.lines()) EXPECT_EQ(text.find(key), std::string::npos);
}

TEST_F(SimulatedAdNetworkTest, HandlersRunInSubscriptionOrderAfterTheEventIsTraced) {
    std::vector<std::string> calls;
    auto record = [&](std::string name) {
        // name is copied because the parameter is gone once record() returns, while calls lives as
        // long as the test and is captured by reference. The last trace line is read as the
        // handler runs, which shows that the event was traced first.
        return [&, name](const std::string& unit, const AdEventArgs& args) {
            calls.push_back(name + " " + unit + " " + args.info.adUnitId + " after \"" +
                            trace_.lines().back() + "\"");
        };
    };
    net().subscribe(AdFormat::Interstitial, AdEvent::Loaded, record("first"));
    net().subscribe(AdFormat::Rewarded, AdEvent::Loaded, record("rewarded"));
    net().subscribe(AdFormat::Interstitial, AdEvent::LoadFailed, record("failed"));
    net().subscribe(AdFormat::Interstitial, AdEvent::Loaded, record("second"));
    startSdk();
    loadNow(AdFormat::Interstitial, kUnit);
    // The handlers for the other format and for the failed load stay silent, and the two that
    // match run in the order they subscribed.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "first unit-a unit-a after \"ad loaded interstitial\"",
                         "second unit-a unit-a after \"ad loaded interstitial\"",
                     }));
}

TEST_F(SimulatedAdNetworkTest, ALoadFromAHandlerIsAnsweredInTheSamePassAfterEventsAlreadyDue) {
    settings_.latencySeconds = 0;
    startSdk();
    int retries = 0;
    net().subscribe(AdFormat::Interstitial, AdEvent::LoadFailed,
                    [&](const std::string& unit, const AdEventArgs& args) {
                        EXPECT_NE(args.error.code, 0);
                        ++retries;
                        net().load(AdFormat::Interstitial, unit);
                    });
    // Only one load fails, so the retry made by the handler succeeds and the chain ends there.
    settings_.failNext[static_cast<int>(AdFormat::Interstitial)] = 1;
    net().load(AdFormat::Interstitial, kUnit);
    net().load(AdFormat::Rewarded, kUnit);
    const int64_t asked = frame_;
    runFrame();
    EXPECT_EQ(retries, 1);
    // Both first loads were due in the asking frame, while the retry only falls due in the frame
    // being delivered. It therefore comes after the rewarded answer, yet still within the same
    // pass.
    EXPECT_EQ(stampedEvents(), (std::vector<std::pair<int64_t, std::string>>{
                                   {asked + 1, "ad loadfailed interstitial"},
                                   {asked + 1, "ad loaded rewarded"},
                                   {asked + 1, "ad loaded interstitial"},
                               }));
    EXPECT_TRUE(net().isReady(AdFormat::Interstitial, kUnit));
}

}  // namespace
}  // namespace engine
