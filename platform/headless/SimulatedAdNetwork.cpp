/*
 * Imitates an ad network on the game's frame clock, with outcomes steered by the settings.
 * Requests such as load and show write a trace line and queue their results as closures with a due
 * frame; nothing reaches the handlers until deliverDueEvents runs them. A full-screen ad goes from
 * loaded_ to onScreen_ when shown and leaves again with its hidden event. Views are simpler: they
 * have just a created, unit and visible state per format, and send no events.
 */
#include "platform/headless/SimulatedAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Slack for latencies that are a whole number of frames except for rounding.
constexpr double kFrameEpsilon = 1e-6;
constexpr double kDefaultFps = 60.0;
// Far beyond any session; keeps a silly latency from overflowing the frame counter.
constexpr double kMaxLatencyFrames = 1e12;

int index(AdFormat format) {
    return static_cast<int>(format);
}

bool isFullScreen(AdFormat format) {
    return !rowOf(format).view;
}

bool isView(AdFormat format) {
    return rowOf(format).view;
}

std::string callLine(const char* kind, AdFormat format, const std::string& adUnitId) {
    std::string text = "sdk ";
    text += kind;
    text += ' ';
    text += toString(format);
    text += ' ';
    text += adUnitId;
    return text;
}

}  // namespace

// startFrame_ is read through now(), which uses clock_, so the class must declare clock_ before
// startFrame_: members are initialised in declaration order.
SimulatedAdNetwork::SimulatedAdNetwork(Trace& trace, FrameClock clock,
                                       SimulatedAdSettings& settings)
    : trace_(trace), clock_(std::move(clock)), settings_(settings), startFrame_(now()) {}

// Applies the start and interval caps to interstitial and app-open ads, which share one last-shown
// frame, so either holds back the other. At 60 fps with an interval of 30 s, an ad shown at frame
// 600 blocks both until frame 2400. The small tolerance keeps rounding from costing an extra
// frame.
bool SimulatedAdNetwork::heldBack(AdFormat format, int64_t frame) const {
    if (format != AdFormat::Interstitial && format != AdFormat::AppOpen) return false;
    double fps = clock_.fps ? clock_.fps() : 60;
    auto since = [&](int64_t from) { return double(frame - from) / fps; };
    if (since(startFrame_) < settings_.capStart - 1e-6) return true;
    return lastFullScreenShown_ && since(*lastFullScreenShown_) < settings_.capInterval - 1e-6;
}

void SimulatedAdNetwork::addInitializedHandler(SdkInitializedHandler handler) {
    initHandlers_.push_back(std::move(handler));
}

void SimulatedAdNetwork::setSdkKey(std::string key) {
    sdkKey_ = std::move(key);
}

void SimulatedAdNetwork::setUserId(std::string userId) {
    userId_ = std::move(userId);
}

void SimulatedAdNetwork::initialize() {
    trace_.line("sdk initialise");
    initialiseAsked_ = true;
    // Without the automatic report, initialisation stays open until reportInitialised is called.
    if (settings_.autoInitialise) schedule(now() + 1, [this] { deliverInitialised(); });
}

void SimulatedAdNetwork::reportInitialised() {
    if (!initialiseAsked_ || initialised_) return;
    schedule(now(), [this] { deliverInitialised(); });
}

void SimulatedAdNetwork::deliverInitialised() {
    // Both the automatic report and a scripted one may be on their way; only the first counts.
    if (initialised_) return;
    initialised_ = true;
    trace_.line("sdk initialised");
    const SdkConfiguration configuration{};
    // A handler may register another one; it is kept for the record but this report is over.
    const size_t count = initHandlers_.size();
    for (size_t i = 0; i < count; ++i) {
        // Copied because a handler that registers another may reallocate the vector while it is
        // running.
        SdkInitializedHandler handler = initHandlers_[i];
        if (handler) handler(configuration);
    }
}

void SimulatedAdNetwork::subscribe(AdFormat format, AdEvent event, AdEventHandler handler) {
    handlers_[{index(format), static_cast<int>(event)}].push_back(std::move(handler));
}

void SimulatedAdNetwork::load(AdFormat format, const std::string& adUnitId) {
    trace_.line(callLine("load", format, adUnitId));
    // Views and loads made before initialisation leave just the trace line: no event follows, not
    // even a failure.
    if (!isFullScreen(format) || !initialised_) return;

    const int f = index(format);
    bool fails = !settings_.fill[f];
    // The outcome is settled at the request, so settings changed during the latency don't affect
    // it. A scripted failure is used up even when fill is off, and the error then still reads as
    // no fill.
    if (settings_.failNext[f] > 0) {
        --settings_.failNext[f];
        fails = true;
    }
    const bool noFill = !settings_.fill[f];
    schedule(now() + loadLatencyFrames(), [this, format, adUnitId, fails, noFill] {
        const std::pair<int, std::string> key{index(format), adUnitId};
        if (fails) {
            // A failed load also discards an ad that was already loaded for this unit.
            loaded_.erase(key);
            emit(format, AdEvent::LoadFailed, adUnitId,
                 noFill ? AdError{204, "no fill"} : AdError{-1, "load failed"});
            return;
        }
        loaded_[key] = true;
        emit(format, AdEvent::Loaded, adUnitId);
    });
}

bool SimulatedAdNetwork::isReady(AdFormat format, const std::string& adUnitId) {
    auto it = loaded_.find({index(format), adUnitId});
    return it != loaded_.end() && it->second;
}

void SimulatedAdNetwork::show(AdFormat format, const std::string& adUnitId) {
    trace_.line(callLine("show", format, adUnitId));
    if (!isFullScreen(format) || !isReady(format, adUnitId)) return;
    const int64_t current = now();
    // Capped: as a unit with nothing to show, and the loaded ad stays.
    if (heldBack(format, current)) return;

    const int f = index(format);
    // The loaded ad is spent from here on, even if displaying it fails, so the unit needs a new
    // load before it can show again.
    loaded_.erase({f, adUnitId});
    if (settings_.displayFailNext[f] > 0) {
        --settings_.displayFailNext[f];
        schedule(current + 1, [this, format, adUnitId] {
            emit(format, AdEvent::DisplayFailed, adUnitId, AdError{-1, "display failed"});
        });
        return;
    }

    // Set after the failure branch, so a failed display doesn't start the cap interval.
    if (format == AdFormat::Interstitial || format == AdFormat::AppOpen)
        lastFullScreenShown_ = current;
    Showing& showing = onScreen_[f];
    // The fresh show id lets a late hidden event tell this showing from an earlier one of the same
    // format.
    showing = Showing{adUnitId, ++nextShowId_, current + 1, false};
    if (format == AdFormat::Rewarded) {
        lastRewardedUnit_ = adUnitId;
        lastRewardedDisplayFrame_ = current + 1;
    }
    schedule(current + 1, [this, format, adUnitId] { emit(format, AdEvent::Displayed, adUnitId); });
    if (!settings_.autoClose) return;
    if (format == AdFormat::Rewarded) {
        // Queued before the hidden event for the same frame, so the reward arrives first. A
        // rewarded ad shown at frame 100 is displayed at 101, then rewarded and hidden at 102.
        schedule(current + 2,
                 [this, format, adUnitId] { emit(format, AdEvent::Reward, adUnitId); });
    }
    scheduleHidden(format, current + 2);
}

void SimulatedAdNetwork::close(AdFormat format) {
    auto it = onScreen_.find(index(format));
    // The closing flag stops a second close, or one after an automatic close, from queuing another
    // hidden event.
    if (it == onScreen_.end() || it->second.closing) return;
    // Closed before its displayed event was delivered: it still hides only after it showed.
    scheduleHidden(format, std::max(now(), it->second.displayFrame));
}

// Expects an entry in onScreen_ for the format; the lookup would otherwise create an empty one.
void SimulatedAdNetwork::scheduleHidden(AdFormat format, int64_t dueFrame) {
    Showing& showing = onScreen_[index(format)];
    showing.closing = true;
    schedule(dueFrame, [this, format, unit = showing.adUnitId, showId = showing.showId] {
        auto it = onScreen_.find(index(format));
        // If a newer ad of this format has replaced the closing one, it stays on screen, while the
        // hidden event still goes out for the old unit.
        if (it != onScreen_.end() && it->second.showId == showId) onScreen_.erase(it);
        emit(format, AdEvent::Hidden, unit);
    });
}

// Pays out for the rewarded unit shown last, but not before its displayed event is due. The unit
// isn't forgotten, so each further call queues another reward, even after the ad has closed.
void SimulatedAdNetwork::grantReward() {
    if (!lastRewardedUnit_) return;
    schedule(std::max(now(), lastRewardedDisplayFrame_), [this, unit = *lastRewardedUnit_] {
        emit(AdFormat::Rewarded, AdEvent::Reward, unit);
    });
}

void SimulatedAdNetwork::createView(AdFormat format, const std::string& adUnitId,
                                    AdViewPosition position) {
    std::string text = callLine("create", format, adUnitId);
    text += ' ';
    text += toString(position);
    trace_.line(std::move(text));
    if (!isView(format)) return;
    const int f = index(format);
    // A format has one view at a time: creating another replaces the unit, and it starts hidden
    // until showView.
    viewCreated_[f] = true;
    viewUnit_[f] = adUnitId;
    viewVisible_[f] = false;
}

void SimulatedAdNetwork::showView(AdFormat format, const std::string& adUnitId) {
    trace_.line(callLine("show", format, adUnitId));
    const int f = index(format);
    // A unit other than the one the view was created with changes nothing beyond the trace.
    if (!isView(format) || !viewCreated_[f] || viewUnit_[f] != adUnitId) return;
    viewVisible_[f] = true;
}

void SimulatedAdNetwork::hideView(AdFormat format, const std::string& adUnitId) {
    trace_.line(callLine("hide", format, adUnitId));
    const int f = index(format);
    if (!isView(format) || !viewCreated_[f] || viewUnit_[f] != adUnitId) return;
    viewVisible_[f] = false;
}

void SimulatedAdNetwork::deliverDueEvents() {
    // One at a time, so that whatever a handler schedules for now joins this same pass.
    for (;;) {
        const int64_t current = now();
        auto next = pending_.end();
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->dueFrame > current) continue;
            // Picks the lowest due frame, then the lowest order, so events for the same frame
            // arrive as they were scheduled. With (frame 12, order 5), (frame 11, order 9) and
            // (frame 11, order 7) waiting, order 7 goes first.
            if (next == pending_.end() || it->dueFrame < next->dueFrame ||
                (it->dueFrame == next->dueFrame && it->order < next->order)) {
                next = it;
            }
        }
        if (next == pending_.end()) return;
        // Moved out and erased before the call, because the closure may schedule more and
        // invalidate the iterator.
        std::function<void()> deliver = std::move(next->deliver);
        pending_.erase(next);
        if (deliver) deliver();
    }
}

bool SimulatedAdNetwork::holdsLoaded(AdFormat format) const {
    const int f = index(format);
    return std::any_of(loaded_.begin(), loaded_.end(),
                       [f](const auto& entry) { return entry.first.first == f && entry.second; });
}

bool SimulatedAdNetwork::viewVisible(AdFormat format) const {
    auto it = viewVisible_.find(index(format));
    return it != viewVisible_.end() && it->second;
}

bool SimulatedAdNetwork::showing(AdFormat format) const {
    return onScreen_.find(index(format)) != onScreen_.end();
}

void SimulatedAdNetwork::schedule(int64_t dueFrame, std::function<void()> deliver) {
    pending_.push_back(Pending{dueFrame, nextOrder_++, std::move(deliver)});
}

void SimulatedAdNetwork::emit(AdFormat format, AdEvent event, const std::string& adUnitId,
                              AdError error) {
    // Traced ahead of the handler lookup, so events without a subscriber show up too.
    trace_.line(std::string("ad ") + toString(event) + ' ' + toString(format));
    auto it = handlers_.find({index(format), static_cast<int>(event)});
    if (it == handlers_.end()) return;
    AdEventArgs args;
    args.info.adUnitId = adUnitId;
    args.info.networkName = "simulated";
    if (event == AdEvent::Reward) args.reward = AdReward{"reward", 1};
    args.error = std::move(error);
    // Copied: a handler may subscribe another handler while this one runs.
    const std::vector<AdEventHandler> handlers = it->second;
    for (const AdEventHandler& handler : handlers) {
        if (handler) handler(adUnitId, args);
    }
}

int64_t SimulatedAdNetwork::now() const {
    // Without a frame source the clock stands at 1, so events scheduled for a later frame never
    // come due.
    return clock_.currentFrame ? clock_.currentFrame() : 1;
}

// Converts the latency to whole frames, rounding up so that an ad never arrives early: 0.51 s at
// 60 fps is 30.6 frames and becomes 31.
int64_t SimulatedAdNetwork::loadLatencyFrames() const {
    const double fps = clock_.fps ? clock_.fps() : kDefaultFps;
    const double frames = settings_.latencySeconds * fps;
    if (!(frames > 0.0)) return 0;  // also NaN
    if (frames >= kMaxLatencyFrames) return static_cast<int64_t>(kMaxLatencyFrames);
    const double nearest = std::round(frames);
    // A product such as 30.0000001 counts as 30; rounding it up would add a frame for mere
    // floating-point noise.
    if (std::abs(frames - nearest) <= kFrameEpsilon) return static_cast<int64_t>(nearest);
    return static_cast<int64_t>(std::ceil(frames));
}

}  // namespace engine
