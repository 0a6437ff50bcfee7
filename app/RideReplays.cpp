#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "app/GameWorld.h"
#include "app/Scenario.h"
#include "platform/Handle.h"

namespace app {

namespace {

/// A kept ride replayed by the scenario runner: a fresh game with a store of its own in a
/// private temporary folder (removed after), the simulated ad network at its defaults, and
/// no trace kept.
class ScenarioRideRunner final : public engine::RideRunner {
public:
    bool run(std::string_view script, const std::function<void(engine::World&)>& watch,
             std::string* problem) override {
        // A ride replayed from inside a ride replayed is never asked for; refusing it keeps
        // a damaged file from nesting worlds without end.
        if (running_) return fail(problem, "a ride is already being replayed");
        running_ = true;
        bool ok = replay(script, watch, problem);
        running_ = false;
        return ok;
    }

private:
    static bool fail(std::string* problem, std::string why) {
        if (problem) *problem = std::move(why);
        return false;
    }

    /// The frames a `frame N` or `wait S` line runs; -1 for any other line.
    static std::int64_t framesOf(const std::string& line, double fps) {
        std::istringstream in(line.substr(0, line.find('#')));
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty() || words.size() > 2) return -1;
        char* end = nullptr;
        if (words[0] == "frame") {
            if (words.size() == 1) return 1;
            long long n = std::strtoll(words[1].c_str(), &end, 10);
            return *end == 0 && n >= 0 && n <= (1LL << 40) ? n : -1;
        }
        if (words[0] == "wait" && words.size() == 2) {
            double seconds = std::strtod(words[1].c_str(), &end);
            if (*end != 0 || !(seconds >= 0) || seconds > 1e6) return -1;
            double product = seconds * fps;
            double whole = std::round(product);
            return std::int64_t(std::abs(product - whole) <= 1e-6 ? whole : std::ceil(product));
        }
        return -1;
    }

    bool replay(std::string_view script, const std::function<void(engine::World&)>& watch,
                std::string* problem) {
        engine::SetAsideStatics aside;
        std::ostringstream quiet;
        ScenarioSession session("ride.scn", {}, quiet);
        bool launched = false;
        std::size_t at = 0;
        while (at < script.size()) {
            std::size_t end = script.find('\n', at);
            if (end == std::string_view::npos) end = script.size();
            std::string line(script.substr(at, end - at));
            at = end + 1;
            // A run of frames is run one frame at a time, so the watcher sees every one.
            std::int64_t frames = framesOf(line, session.world().fps());
            if (frames < 0 || !launched) {
                if (!session.run(line)) return fail(problem, session.message());
                if (!launched && session.world().sceneLoads() > 0) {
                    launched = true;
                    watch(session.world());
                }
                continue;
            }
            for (std::int64_t f = 0; f < frames; ++f) {
                if (!session.run("frame")) return fail(problem, session.message());
                watch(session.world());
            }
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
