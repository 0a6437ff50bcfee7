#pragma once
#include <functional>
#include <string>

namespace engine {

/// The ad-mediation SDK as the game's ad service sees it: exactly the calls it makes.
/// Implemented by the simulated network (headless) and by the client's test-ad overlay.
enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, Mrec };
enum class AdEvent {
    Loaded,
    LoadFailed,
    Displayed,
    Clicked,
    Hidden,
    DisplayFailed,
    Reward,
    RevenuePaid,
    Expanded,
    Collapsed
};
enum class AdViewPosition { TopRight, BottomLeft };

/// Trace spellings: "interstitial", "rewarded", "appopen", "banner", "mrec".
const char* toString(AdFormat format);
/// Trace spellings: "loaded", "loadfailed", "displayed", "clicked", "hidden", "displayfailed",
/// "reward", "revenuepaid", "expanded", "collapsed".
const char* toString(AdEvent event);
/// Trace spellings: "top-right", "bottom-left".
const char* toString(AdViewPosition position);
bool parseAdFormat(std::string_view text, AdFormat& out);

struct AdInfo {
    std::string adUnitId;
    std::string networkName;
};
struct AdError {
    int code = 0;
    std::string message;
};
struct AdReward {
    std::string label;
    int amount = 0;
};
/// The records an event carries; which of them mean anything depends on the event.
struct AdEventArgs {
    AdInfo info;
    AdError error;
    AdReward reward;
};
struct SdkConfiguration {
    bool testMode = true;
};

using AdEventHandler = std::function<void(const std::string& adUnitId, const AdEventArgs& args)>;
using SdkInitializedHandler = std::function<void(const SdkConfiguration&)>;

class AdSdk {
public:
    virtual ~AdSdk() = default;

    /// Adds a handler for the SDK-initialised event (each registration is called).
    virtual void addInitializedHandler(SdkInitializedHandler handler) = 0;
    /// The key is secret: implementations never log, trace or show it.
    virtual void setSdkKey(std::string key) = 0;
    virtual void setUserId(std::string userId) = 0;
    /// Starts the SDK in the background; it reports through the initialised event.
    virtual void initialize() = 0;

    /// Adds a handler for one event of one format; handlers run on the main thread.
    virtual void subscribe(AdFormat format, AdEvent event, AdEventHandler handler) = 0;

    /// Full-screen formats (interstitial, rewarded, app-open).
    virtual void load(AdFormat format, const std::string& adUnitId) = 0;
    virtual bool isReady(AdFormat format, const std::string& adUnitId) = 0;
    virtual void show(AdFormat format, const std::string& adUnitId) = 0;

    /// View formats (banner, medium rectangle).
    virtual void createView(AdFormat format, const std::string& adUnitId,
                            AdViewPosition position) = 0;
    virtual void showView(AdFormat format, const std::string& adUnitId) = 0;
    virtual void hideView(AdFormat format, const std::string& adUnitId) = 0;

    /// Delivers the events that are due, on the main thread, at the start of a frame.
    virtual void deliverDueEvents() = 0;
};

}  // namespace engine
