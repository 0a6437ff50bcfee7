#pragma once
#include <cstddef>
#include <functional>
#include <iterator>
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

/// Every ad format as data, one row a format: its trace spelling; whether it is a view that
/// stands on screen beside the game (created, shown and hidden) rather than a full-screen ad
/// (loaded, asked whether ready, shown); a view's standard size in dp and the corner of the
/// safe area it stands in; and the title of the test creative the client draws for a view.
/// The simulated network, the screen's placements, the layout check, the clients and the
/// scenario runner read this list: a new format is a row here plus the calls that show it.
struct AdFormatRow {
    AdFormat format;
    const char* name;
    bool view = false;
    float width = 0, height = 0;  ///< a view's size in dp
    AdViewPosition corner = AdViewPosition::TopRight;
    const char* title = nullptr;  ///< a view's test creative: its title, and a line under it
    const char* line = nullptr;
};
inline constexpr AdFormatRow kAdFormats[] = {
    {AdFormat::Interstitial, "interstitial"},
    {AdFormat::Rewarded, "rewarded"},
    {AdFormat::AppOpen, "appopen"},
    {AdFormat::Banner, "banner", true, 320, 50, AdViewPosition::TopRight, "Pillion test banner"},
    {AdFormat::Mrec, "mrec", true, 300, 250, AdViewPosition::BottomLeft, "Medium rectangle",
     "A simulated ad network shows this placeholder in place of a real ad."},
};
inline constexpr size_t kAdFormatCount = std::size(kAdFormats);
static_assert(
    [] {
        for (size_t i = 0; i < kAdFormatCount; ++i)
            if (size_t(kAdFormats[i].format) != i) return false;
        return true;
    }(),
    "one row a format, in the order AdFormat lists them");
/// The row of a format.
const AdFormatRow& rowOf(AdFormat format);

/// Trace spellings, from the format's row: "interstitial", "rewarded", "appopen", "banner",
/// "mrec".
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
