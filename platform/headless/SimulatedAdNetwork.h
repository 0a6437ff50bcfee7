#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/AdSdk.h"
#include "platform/Trace.h"

namespace engine {

/// `value` for every format.
constexpr std::array<bool, kAdFormatCount> everyFormat(bool value) {
    std::array<bool, kAdFormatCount> a{};
    a.fill(value);
    return a;
}

/// What a script (or a test) can set about the simulated network. It lives with the
/// runner, not with the network, so it carries on across relaunches.
struct SimulatedAdSettings {
    double latencySeconds = 1.0;
    // By AdFormat.
    std::array<bool, kAdFormatCount> fill = everyFormat(true);
    std::array<int, kAdFormatCount> failNext{};         // next N loads fail
    std::array<int, kAdFormatCount> displayFailNext{};  // next show fails to display

    bool autoClose = true;
    bool autoInitialise = true;
    /// Frequency capping, as an ad account sets it: interstitial and app-open shows are held
    /// back within `capInterval` seconds of the last such ad shown and within `capStart`
    /// seconds of the app's start (0 caps nothing). Rewarded ads are never held back.
    double capInterval = 0;
    double capStart = 0;
};

/// The real clock of the simulation: frames counted from 1, `fps` frames a second.
struct FrameClock {
    std::function<int64_t()> currentFrame;  // the frame being run, or the next one between frames
    std::function<double()> fps;
};

/// A deterministic ad network behind the SDK interface, on real (frame) time:
/// - initialise: reports initialised in the frame after the one in which it was asked;
/// - a load asked in frame k answers in frame k + ceil(latency * fps) (1e-6 tolerance),
///   loaded unless fill is off or a failure was set when it was asked; an answer replaces
///   any ad already held for that unit; loads asked before initialised get no answer;
/// - a shown full-screen ad is displayed in the next frame and, with autoclose, hidden in
///   the frame after (a rewarded ad grants its reward just before); showing uses it up;
/// - an interstitial or app-open show within the frequency cap is held back: answered as a
///   unit with nothing to show, the loaded ad left in place;
/// - banner and medium rectangle exist once created; show/hide before that are traced
///   and change nothing.
/// Every call is traced ("sdk load interstitial UNIT", "sdk create banner UNIT top-right",
/// "sdk initialise"); every delivered event is traced ("ad loaded interstitial",
/// "sdk initialised") just before its handlers run. The key is never traced.
class SimulatedAdNetwork final : public AdSdk {
public:
    SimulatedAdNetwork(Trace& trace, FrameClock clock, SimulatedAdSettings& settings);

    void addInitializedHandler(SdkInitializedHandler handler) override;
    void setSdkKey(std::string key) override;
    void setUserId(std::string userId) override;
    void initialize() override;
    void subscribe(AdFormat format, AdEvent event, AdEventHandler handler) override;
    void load(AdFormat format, const std::string& adUnitId) override;
    bool isReady(AdFormat format, const std::string& adUnitId) override;
    void show(AdFormat format, const std::string& adUnitId) override;
    void createView(AdFormat format, const std::string& adUnitId, AdViewPosition position) override;
    void showView(AdFormat format, const std::string& adUnitId) override;
    void hideView(AdFormat format, const std::string& adUnitId) override;
    void deliverDueEvents() override;

    // Script controls (the "sdk ..." commands); their events are due in the current frame
    // when asked during a frame, else in the next frame.
    /// The user closes the full-screen ad of `format` that is on screen (no-op if none).
    void close(AdFormat format);
    /// The rewarded ad last shown grants its reward (also after it was closed).
    void grantReward();
    /// Reports initialised now (for "sdk init off" scripts); no-op unless asked to start.
    void reportInitialised();

    // Queries for expectations.
    bool holdsLoaded(AdFormat format) const;  // any unit of that format loaded
    bool viewVisible(AdFormat format) const;  // banner / mrec on screen
    /// A full-screen ad of `format` is on screen: shown and its hidden event not yet delivered.
    bool showing(AdFormat format) const;
    bool initialised() const { return initialised_; }
    const std::string& sdkKeyForTesting() const { return sdkKey_; }

private:
    struct Pending {
        int64_t dueFrame;
        uint64_t order;
        std::function<void()> deliver;
    };
    /// A full-screen ad between its show and its hidden event.
    struct Showing {
        std::string adUnitId;
        uint64_t showId = 0;
        int64_t displayFrame = 0;  // the frame its displayed event is due
        bool closing = false;      // a hidden event is already on its way
    };
    void schedule(int64_t dueFrame, std::function<void()> deliver);
    void emit(AdFormat format, AdEvent event, const std::string& adUnitId, AdError error = {});
    void deliverInitialised();
    void scheduleHidden(AdFormat format, int64_t dueFrame);
    int64_t now() const;
    int64_t loadLatencyFrames() const;

    Trace& trace_;
    FrameClock clock_;
    SimulatedAdSettings& settings_;
    std::vector<SdkInitializedHandler> initHandlers_;
    std::map<std::pair<int, int>, std::vector<AdEventHandler>> handlers_;  // (format, event)
    std::vector<Pending> pending_;
    uint64_t nextOrder_ = 0;
    std::string sdkKey_;
    std::string userId_;
    bool initialiseAsked_ = false;
    bool initialised_ = false;
    std::map<std::pair<int, std::string>, bool> loaded_;  // (format, unit) -> loaded
    std::map<int, bool> viewCreated_;                     // by format
    std::map<int, std::string> viewUnit_;
    std::map<int, bool> viewVisible_;
    std::map<int, Showing> onScreen_;  // full-screen format -> the ad shown
    uint64_t nextShowId_ = 0;
    std::optional<std::string> lastRewardedUnit_;
    int64_t lastRewardedDisplayFrame_ = 0;
    int64_t startFrame_ = 0;                      // the app's start, for the frequency cap
    std::optional<int64_t> lastFullScreenShown_;  // the last interstitial or app-open shown
    bool heldBack(AdFormat format, int64_t frame) const;
};

}  // namespace engine
