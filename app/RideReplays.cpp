/*
 * Plays a script one frame at a time, so that a caller can look at the world between frames. Lines
 * that pass time become a count held in pending_, which is spent one "frame" command per call;
 * other lines go to the scenario session unchanged. The ride runner at the end drives such a
 * playback for the engine: open once, then frame until it returns false.
 */
#include "app/RideReplays.h"

#include <cmath>
#include <cstdlib>

#include "platform/Handle.h"
#include "platform/World.h"

namespace app {

// A malformed count also gives -1, so the line goes to the session as an ordinary command.
std::int64_t framesOfLine(const std::string& line, double fps) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty() || words.size() > 2) return -1;
    char* end = nullptr;
    if (words[0] == "frame") {
        if (words.size() == 1) return 1;
        long long n = std::strtoll(words[1].c_str(), &end, 10);
        // The end check refuses "3x", and the upper bound refuses a count so large that strtoll
        // clamps it.
        return *end == 0 && n >= 0 && n <= (1LL << 40) ? n : -1;
    }
    if (words[0] == "wait" && words.size() == 2) {
        double seconds = std::strtod(words[1].c_str(), &end);
        // Written as a negation so that NaN is refused too.
        if (*end != 0 || !(seconds >= 0) || seconds > 1e6) return -1;
        // As the runner counts them: a product within 1e-6 of a whole number is that number.
        double product = seconds * fps;
        // At 60 fps, "wait 0.11" is 6.6 frames and rounds up to 7, while a product of 6.0000001
        // stays 6.
        double whole = std::round(product);
        return std::int64_t(std::abs(product - whole) <= 1e-6 ? whole : std::ceil(product));
    }
    return -1;
}

Playback::Playback() : session_("ride.scn", {}, quiet_) {}
Playback::~Playback() = default;

bool Playback::open(std::string_view script, std::string* problem) {
    lines_.clear();
    for (std::size_t at = 0; at < script.size();) {
        std::size_t end = script.find('\n', at);
        if (end == std::string_view::npos) end = script.size();
        lines_.emplace_back(script.substr(at, end - at));
        // Steps over the newline, so one at the very end adds no empty line.
        at = end + 1;
    }
    next_ = 0;
    pending_ = 0;
    ran_ = 0;
    return runUpToAFrame(problem);
}

bool Playback::runUpToAFrame(std::string* problem) {
    // "frame 0" leaves pending_ at 0, so the loop simply goes on to the next line.
    while (pending_ == 0 && next_ < lines_.size()) {
        const std::string& line = lines_[next_++];
        std::int64_t frames = framesOfLine(line, session_.world().fps());
        if (frames >= 0) {
            pending_ = frames;
            continue;
        }
        if (!session_.run(line)) {
            if (problem) *problem = session_.message();
            // Skipping to the end keeps later calls from resuming after the failed line.
            next_ = lines_.size();
            return false;
        }
    }
    return true;
}

bool Playback::frame(std::string* problem) {
    if (!runUpToAFrame(problem) || pending_ == 0) return false;
    // Counted before it runs: frame 72000 still plays and the next is refused.
    if (++ran_ > kMaxFrames) {
        if (problem) *problem = "the ride goes on longer than any level lasts";
        next_ = lines_.size();
        pending_ = 0;
        return false;
    }
    --pending_;
    if (!session_.run("frame")) {
        if (problem) *problem = session_.message();
        next_ = lines_.size();
        pending_ = 0;
        return false;
    }
    // The lines after the last frame (its expectations) run with it.
    if (pending_ == 0 && !runUpToAFrame(problem)) return false;
    return true;
}

namespace {

/// Kept rides replayed headless, in a world of their own beside the live game.
class ScenarioRideRunner final : public engine::RideRunner {
public:
    bool run(std::string_view script, const std::function<void(engine::World&)>& watch,
             std::string* problem) override {
        // A ride replayed from inside a ride replayed is never asked for; refusing it keeps a
        // damaged file from nesting worlds without end.
        if (running_) {
            if (problem) *problem = "a ride is already being replayed";
            return false;
        }
        running_ = true;
        bool ok = replay(script, watch, problem);
        running_ = false;
        return ok;
    }

private:
    static bool replay(std::string_view script, const std::function<void(engine::World&)>& watch,
                       std::string* problem) {
        // Declared before the playback, so it is destroyed only after the playback's world has
        // gone.
        engine::SetAsideStatics aside;
        Playback playback;
        std::string why;
        if (!playback.open(script, &why)) {
            if (problem) *problem = why;
            return false;
        }
        if (playback.world().sceneLoads() == 0) {
            if (problem) *problem = "the ride starts no scene";
            return false;
        }
        // The watcher also sees the state after set-up, so a lone "frame 3" in a script that
        // succeeds gives four calls.
        watch(playback.world());
        while (playback.frame(&why)) watch(playback.world());
        // frame returns false both at the end and on failure; only a filled message tells them
        // apart.
        if (!why.empty()) {
            if (problem) *problem = why;
            return false;
        }
        return true;
    }

    bool running_ = false;
};

}  // namespace

std::unique_ptr<engine::RideRunner> makeRideRunner() {
    return std::make_unique<ScenarioRideRunner>();
}

}  // namespace app
