// The SDK start-up and the preparation of every format, checked call by call against an SDK
// that records what it is asked: the order of registrations is invisible in the trace.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "platform/AdSdk.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "scenes/Scenes.h"

namespace {

using engine::AdEvent;
using engine::AdFormat;

/// Records every call as one line, keeps the handlers so a test can raise the events, and
/// holds one ready full-screen ad per format when the test says so.
class RecordingSdk final : public engine::AdSdk {
public:
    std::vector<std::string> calls;
    std::vector<engine::SdkInitializedHandler> initialised;
    struct Subscription {
        AdFormat format;
        AdEvent event;
        engine::AdEventHandler handler;
    };
    std::vector<Subscription> subscriptions;
    bool ready = false;

    void addInitializedHandler(engine::SdkInitializedHandler handler) override {
        calls.push_back("on initialised");
        initialised.push_back(std::move(handler));
    }
    void setSdkKey(std::string key) override { calls.push_back("key " + key); }
    void setUserId(std::string userId) override { calls.push_back("user " + userId); }
    void initialize() override { calls.push_back("initialise"); }
    void subscribe(AdFormat format, AdEvent event, engine::AdEventHandler handler) override {
        calls.push_back(std::string("subscribe ") + toString(format) + " " + toString(event));
        subscriptions.push_back({format, event, std::move(handler)});
    }
    void load(AdFormat format, const std::string& unit) override {
        calls.push_back(std::string("load ") + toString(format) + " " + unit);
    }
    bool isReady(AdFormat, const std::string&) override { return ready; }
    void show(AdFormat format, const std::string& unit) override {
        calls.push_back(std::string("show ") + toString(format) + " " + unit);
    }
    void createView(AdFormat format, const std::string& unit,
                    engine::AdViewPosition position) override {
        calls.push_back(std::string("create ") + toString(format) + " " + unit + " " +
                        toString(position));
    }
    void showView(AdFormat format, const std::string& unit) override {
        calls.push_back(std::string("show ") + toString(format) + " " + unit);
    }
    void hideView(AdFormat format, const std::string& unit) override {
        calls.push_back(std::string("hide ") + toString(format) + " " + unit);
    }
    void deliverDueEvents() override {}

    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call;
        return n;
    }

    /// Raises one event on every handler subscribed to it.
    void raise(AdFormat format, AdEvent event) {
        for (const Subscription& s : subscriptions)
            if (s.format == format && s.event == event) s.handler("unit", {});
    }
};

class AdStartup : public ::testing::Test {
protected:
    AdStartup() {
        static int counter = 0;
        folder_ =
            std::filesystem::temp_directory_path() /
            ("pillion-adstartup-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder_);
        store_ = engine::KeyValueStore::open(folder_, {}, nullptr);
        app_ = std::make_unique<engine::HeadlessApp>(world_.trace(), online_);
        world_.setServices({store_.get(), &sdk_, app_.get()});
        scenes::registerScenes(world_.scenes());
    }
    ~AdStartup() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    /// Launches into the splash screen with these SDK settings and runs the first frame,
    /// in which the start-up object asks the SDK to start.
    void launch(const std::string& key, const std::string& user) {
        scenes::AdSettings settings;
        settings.Ads_SDKKey = key;
        settings.Ads_UserId = user;
        world_.launch([&](engine::World& w) { scenes::makeLaunchObjects(w, settings); }, "Splash");
        world_.runFrame();
    }
    /// The SDK reports that it has started; returns the calls that this caused.
    std::vector<std::string> reportInitialised() {
        size_t before = sdk_.calls.size();
        for (auto& handler : sdk_.initialised) handler({});
        return {sdk_.calls.begin() + long(before), sdk_.calls.end()};
    }

    RecordingSdk sdk_;
    engine::World world_;

private:
    bool online_ = true;
    std::filesystem::path folder_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::HeadlessApp> app_;
};

TEST_F(AdStartup, StartsTheSdkOnceWithKeyAndUserBeforeInitialising) {
    launch("the-key", "the-user");
    const std::vector<std::string> expected{"on initialised", "key the-key", "user the-user",
                                            "initialise"};
    EXPECT_EQ(sdk_.calls, expected);
    // Later frames and scene loads (the main menu comes after 8 seconds) do not start it
    // again.
    for (int i = 0; i < 600; ++i) world_.runFrame();
    EXPECT_EQ(sdk_.count("initialise"), 1);
    EXPECT_EQ(sdk_.count("on initialised"), 1);
    EXPECT_EQ(sdk_.initialised.size(), 1u);
}

TEST_F(AdStartup, EmptySettingsArePassedUnchanged) {
    launch("", "");
    const std::vector<std::string> expected{"on initialised", "key ", "user ", "initialise"};
    EXPECT_EQ(sdk_.calls, expected);
}

TEST_F(AdStartup, PreparesEveryFormatInItsOrder) {
    launch("k", "u");
    const std::vector<std::string> expected{
        "subscribe interstitial loaded",
        "subscribe interstitial loadfailed",
        "subscribe interstitial displayed",
        "subscribe interstitial clicked",
        "subscribe interstitial hidden",
        "subscribe interstitial displayfailed",
        "load interstitial YOUR_INT_AD_UNIT_ID",
        "create banner YOUR_BANNER_AD_UNIT_ID top-right",
        "subscribe banner loaded",
        "subscribe banner loadfailed",
        "subscribe banner clicked",
        "subscribe banner revenuepaid",
        "subscribe banner expanded",
        "subscribe banner collapsed",
        "subscribe rewarded loaded",
        "subscribe rewarded loadfailed",
        "subscribe rewarded displayed",
        "subscribe rewarded clicked",
        "subscribe rewarded revenuepaid",
        "subscribe rewarded hidden",
        "subscribe rewarded displayfailed",
        "subscribe rewarded reward",
        "load rewarded YOUR_REWADED_AD_UNIT_ID",
        "create mrec YOUR_MREC_AD_UNIT_ID bottom-left",
        "subscribe mrec loaded",
        "subscribe mrec loadfailed",
        "subscribe mrec clicked",
        "subscribe mrec revenuepaid",
        "subscribe mrec expanded",
        "subscribe mrec collapsed",
        // The app-open ad: only its close, and no load until it is first asked for.
        "subscribe appopen hidden",
    };
    EXPECT_EQ(reportInitialised(), expected);
}

TEST_F(AdStartup, HandlersReloadAndKeepTheirCounters) {
    launch("k", "u");
    reportInitialised();
    AdManager& ads = *AdManager::Instance;
    struct Case {
        AdFormat format;
        AdEvent event;
        const char* load;  // the load asked for at once, or null
        int interstitialAttempts;
        int rewardedAttempts;
    };
    // One run of events in order; the counters carry from one row to the next.
    const Case cases[] = {
        {AdFormat::Interstitial, AdEvent::LoadFailed, nullptr, 1, 0},
        {AdFormat::Interstitial, AdEvent::LoadFailed, nullptr, 2, 0},
        {AdFormat::Interstitial, AdEvent::DisplayFailed, "load interstitial YOUR_INT_AD_UNIT_ID", 2,
         0},
        {AdFormat::Interstitial, AdEvent::Hidden, "load interstitial YOUR_INT_AD_UNIT_ID", 2, 0},
        {AdFormat::Rewarded, AdEvent::LoadFailed, nullptr, 2, 1},
        {AdFormat::Rewarded, AdEvent::DisplayFailed, "load rewarded YOUR_REWADED_AD_UNIT_ID", 2, 1},
        {AdFormat::Interstitial, AdEvent::Loaded, nullptr, 0, 1},
        {AdFormat::Rewarded, AdEvent::Hidden, "load rewarded YOUR_REWADED_AD_UNIT_ID", 0, 1},
        {AdFormat::Rewarded, AdEvent::Loaded, nullptr, 0, 0},
        {AdFormat::AppOpen, AdEvent::Hidden, "load appopen YOUR_AppOpen_AD_UNIT_ID", 0, 0},
        // Handlers that do nothing.
        {AdFormat::Interstitial, AdEvent::Displayed, nullptr, 0, 0},
        {AdFormat::Banner, AdEvent::LoadFailed, nullptr, 0, 0},
        {AdFormat::Mrec, AdEvent::LoadFailed, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        size_t before = sdk_.calls.size();
        sdk_.raise(c.format, c.event);
        std::vector<std::string> made(sdk_.calls.begin() + long(before), sdk_.calls.end());
        std::vector<std::string> expected;
        if (c.load) expected.push_back(c.load);
        EXPECT_EQ(made, expected) << toString(c.format) << " " << toString(c.event);
        EXPECT_EQ(ads.Intertial_retryAttempt, c.interstitialAttempts)
            << toString(c.format) << " " << toString(c.event);
        EXPECT_EQ(ads.Rewarded_retryAttempt, c.rewardedAttempts)
            << toString(c.format) << " " << toString(c.event);
    }
}

TEST_F(AdStartup, FailedLoadsAreRetriedAfterTheirBackOff) {
    launch("k", "u");
    reportInitialised();
    world_.setFps(50);
    const std::string load = "load interstitial YOUR_INT_AD_UNIT_ID";
    // Failure n waits 2^min(n, 6) seconds of scaled time before the next load.
    const int delays[] = {2, 4, 8, 16, 32, 64, 64};
    for (int delay : delays) {
        sdk_.raise(AdFormat::Interstitial, AdEvent::LoadFailed);
        int before = sdk_.count(load);
        for (int f = 0; f < delay * 50 - 1; ++f) world_.runFrame();
        EXPECT_EQ(sdk_.count(load), before) << delay;
        world_.runFrame();
        EXPECT_EQ(sdk_.count(load), before + 1) << delay;
    }
    // A successful load resets the next failure's wait to 2 seconds.
    sdk_.raise(AdFormat::Interstitial, AdEvent::Loaded);
    sdk_.raise(AdFormat::Interstitial, AdEvent::LoadFailed);
    int before = sdk_.count(load);
    for (int f = 0; f < 100; ++f) world_.runFrame();
    EXPECT_EQ(sdk_.count(load), before + 1);
    EXPECT_EQ(sdk_.count("load rewarded YOUR_REWADED_AD_UNIT_ID"), 1);
}

}  // namespace
