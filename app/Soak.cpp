/*
 * Rides three scenes of six levels with random input and counts what goes wrong. runSoak shares
 * the minutes out over the levels, cuts each share into rides and builds a RandomRide, with its
 * own session and random generator, for each one. The rides add to one Tally, from which the
 * closing line and the exit status come. Within a ride, run() alternates random holds with
 * check(); both let time pass through frames(), which is also where set-backs of the bike are
 * noticed. runSoak does not check its options, so parseSoak's limits have to hold before it is
 * called.
 */
#include "app/Soak.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>

#include "app/Riders.h"
#include "app/Scenario.h"
#include "platform/Control.h"
#include "platform/Physics.h"
#include "riding/Motorbike.h"

namespace app {

using namespace engine;

namespace {

// Goes into the session's `fps` line and also turns seconds into frames and back, so both uses
// must keep sharing this constant or time() drifts from the session's clock.
constexpr int kFps = 50;
// The longest single ride. With the default 36 minutes a level's share is 120 s, which makes three
// rides of this length.
constexpr double kRideSeconds = 40;
/// After every control is let go, the bike must stand on its wheels within this long.
constexpr double kBackOnWheels = 8;

struct LevelScene {
    const char* name;
    const char* scene;
    const char* selectedKey;
    const char* unlockedKey;
    // When false, the lean control is given a probability of 0 in run() and is never pressed.
    bool lean;
};
constexpr LevelScene kScenes[] = {
    {"career", "GamePlay", "Selectedlevel", "UnlockedLevel", false},
    {"stunt", "StuntMode", "StuntSelectedlevel", "StuntUnlocked", true},
    {"race", "RaceMode", "RaceSelectedlevel", "RaceUnlockedlevel", false},
};
// Levels are numbered 0 to 5. The closing line in runSoak spells out "18 levels", so a change here
// or in kScenes needs that text changed too.
constexpr int kLevelsPerScene = 6;

// Shared by reference between the rides. A soft-lock or a set-back onto a slope raises its counter
// and also adds a line to `problems`.
struct Tally {
    int rides = 0;
    double seconds = 0;
    int checks = 0;
    int softLocks = 0;
    int recoveries = 0;
    int rescues = 0;
    int onSlope = 0;
    std::vector<std::string> problems;
};

// The y of the rotated up axis is the cosine of the tilt: 0.5 means 60 degrees. Rounding can push
// it just past 1, where acos gives NaN, hence the clamp.
float tiltOf(GameObject o) {
    float up = o.rotation().rotate({0, 1, 0}).y;
    return engine::degrees(std::acos(std::fmax(-1.0f, std::fmin(1.0f, up))));
}

bool onItsWheels(const Motorbike& bike) {
    return bike.grounded && !bike.crashed && tiltOf(bike.gameObject()) < 20;
}

/// One random ride of one level.
class RandomRide {
public:
    // Members are initialised in the order they are declared: session_ takes quiet_ and hands_
    // takes the session's world, so quiet_, session_ and hands_ must stay declared in that order.
    RandomRide(const LevelScene& scene, int level, uint32_t seed, Tally& tally)
        : scene_(scene),
          level_(level),
          rng_(seed),
          tally_(tally),
          session_(std::string(scene.name) + "-" + std::to_string(level) + ".soak", {}, quiet_),
          hands_(session_.world()) {}

    void run(double seconds) {
        // The store values go in ahead of `start`, which must stay last so that they are there
        // when the scene starts. Stunt level 3 stores 3 as selected and 4 as unlocked.
        const std::string header[] = {
            "fps " + std::to_string(kFps),
            "physics on",
            std::string("store int ") + scene_.selectedKey + " " + std::to_string(level_),
            std::string("store int ") + scene_.unlockedKey + " " + std::to_string(level_ + 1),
            std::string("start ") + scene_.scene,
        };
        for (const std::string& line : header)
            if (!session_.run(line)) return problem("cannot start: " + session_.message());
        World& w = session_.world();
        auto bikes = w.componentsOfType<Motorbike>();
        if (bikes.empty()) return problem("no bike");
        bike_ = bikes.front();
        for (Control* c : w.componentsOfType<Control>()) controls_.push_back(c->gameObject());
        ++tally_.rides;
        std::uniform_real_distribution<double> hold(0.3, 2.0), gap(8, 15), chance(0, 1);
        double nextCheck = gap(rng_);
        // Both conditions are tested between holds, so a ride can run past `seconds` by the rest
        // of a hold or a check.
        while (time() < seconds && !over()) {
            tap(w, hands_, "timeresume");  // the level's instruction, as a player closes it
            if (time() >= nextCheck) {
                check();
                // The gap is counted from the end of the check, so the time spent braking and
                // waiting does not shorten the riding before the next one.
                nextCheck = time() + gap(rng_);
                continue;
            }
            // A careless thumb: each control on or off at random, for a random while.
            for (GameObject c : controls_) {
                const Control& control = *c.get<Control>();
                // The chance that this control is down for the coming hold. Each control is drawn
                // separately, so throttle and brake can be held together.
                double p = control.axis == engine::Axis::Throttle ? 0.65
                           : control.axis == engine::Axis::Brake  ? 0.2
                           : control.axis == engine::Axis::Lean   ? (scene_.lean ? 0.3 : 0)
                                                                  : 0.35;
                // A number is drawn even when p is 0, so a scene without lean uses up as many
                // random numbers per round as one with it.
                press(c, chance(rng_) < p);
            }
            frames(hold(rng_));
        }
        tally_.seconds += time();
    }

private:
    double time() const { return double(frame_) / kFps; }
    bool over() const {
        for (const GameObject& p : bike_->endPanels)
            if (p.exists() && p.activeInHierarchy()) return true;
        return false;
    }
    // Sends a pointer event only when the state changes, so callers may ask for the same state
    // again and again.
    void press(GameObject control, bool down) {
        Control& c = *control.get<Control>();
        if (down == c.held()) return;
        hands_.pointer(control, down);
    }
    void letGoOfAll() {
        for (GameObject c : controls_) press(c, false);
    }
    /// Runs frames, watching every set-back of the bike land on level ground.
    void frames(double seconds) {
        // Rounds to the nearest frame: 0.1 s becomes int(5.5), which is 5 frames.
        int n = int(seconds * kFps + 0.5);
        for (int i = 0; i < n && !over(); ++i) {
            if (!session_.run("frame")) return problem(session_.message());
            ++frame_;
            // The counter is compared after each frame, not once per hold, because the bike must
            // be judged where it was put, before it rolls on.
            int recoveries = bike_->recoveries;
            if (recoveries != seenRecoveries_) {
                tally_.recoveries += recoveries - seenRecoveries_;
                seenRecoveries_ = recoveries;
                if (!onLevelGround()) {
                    ++tally_.onSlope;
                    problem("set back onto a slope");
                }
            }
        }
        // Rescues are only counted, with no look at the ground, so one comparison at the end of
        // the hold is enough.
        tally_.rescues += bike_->rescues - seenRescues_;
        seenRescues_ = bike_->rescues;
    }
    /// Upright, over level ground under both wheels and the bike's sides.
    bool onLevelGround() {
        const PhysicsQueries* physics = session_.world().physics();
        GameObject o = bike_->gameObject();
        if (!physics || tiltOf(o) > 1) return false;
        Quat q = o.rotation();
        // Points 0.7 ahead and behind on the bike's z axis and 0.5 to each side on its x axis;
        // they are turned with the bike so that they follow its heading.
        const Vec3 offsets[] = {{0, 0, 0.7f}, {0, 0, -0.7f}, {0.5f, 0, 0}, {-0.5f, 0, 0}};
        float height = 0;
        for (size_t i = 0; i < std::size(offsets); ++i) {
            RayHit hit;
            // Starting 1.5 above the point with a length of 4, the ray reaches 2.5 below it. The
            // normal's limit of 0.985 allows a surface about 10 degrees off level.
            Vec3 from = o.position() + q.rotate(offsets[i]) + Vec3{0, 1.5f, 0};
            if (!physics->raycast(from, {0, -1, 0}, 4, o, hit) || hit.normal.y < 0.985f)
                return false;
            if (i == 0) height = hit.point.y;
            // Stricter than the normals: 0.03 of height over the 1.4 between front and back is a
            // slope of little more than one degree, and a step between the points is caught too.
            if (std::abs(hit.point.y - height) > 0.03f) return false;
        }
        return true;
    }
    /// Brakes, lets go, and waits for the bike to stand on its wheels.
    void check() {
        // Starts from nothing held, so that the brake is the only control down during the three
        // seconds that follow.
        letGoOfAll();
        for (GameObject c : controls_)
            if (c.get<Control>()->axis == engine::Axis::Brake) press(c, true);
        frames(3);
        letGoOfAll();
        // The wait is counted from the moment the brake is let go. A bike already standing passes
        // without another frame; otherwise it is looked at again every 5 frames until the limit.
        double from = time();
        while (!over() && !onItsWheels(*bike_) && time() - from < kBackOnWheels) frames(0.1);
        // When the level has ended, the bike's state proves nothing, so this does not count as a
        // check.
        if (over()) return;
        ++tally_.checks;
        if (!onItsWheels(*bike_)) {
            ++tally_.softLocks;
            problem("not back on its wheels");
        }
    }
    // Also called before a bike is found, when bike_ is still null; the position then reads 0.0
    // 0.0 0.0.
    void problem(const std::string& what) {
        Vec3 at = bike_ ? bike_->gameObject().position() : Vec3{};
        char where[96];
        std::snprintf(where, sizeof where, " at %.1f s, bike at %.1f %.1f %.1f", time(), at.x, at.y,
                      at.z);
        tally_.problems.push_back(std::string(scene_.name) + "-" + std::to_string(level_) + ": " +
                                  what + where);
    }

    const LevelScene& scene_;
    int level_;
    std::mt19937 rng_;
    Tally& tally_;
    std::ostringstream quiet_;
    ScenarioSession session_;
    DirectHands hands_;
    Motorbike* bike_ = nullptr;
    std::vector<GameObject> controls_;
    // Frames run so far, and the sole source of time(): 125 frames are 2.5 s, however long they
    // took to compute.
    int64_t frame_ = 0;
    int seenRecoveries_ = 0;
    int seenRescues_ = 0;
};

}  // namespace

// Flags not given leave the caller's values alone, and a repeated flag keeps its last value. On a
// false return `options` may already be partly changed. The comma in `return error = ..., false`
// stores the reason and then yields false.
bool parseSoak(const std::vector<std::string>& args, SoakOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag != "--minutes" && flag != "--seed") return error = "unknown flag " + flag, false;
        if (i + 1 >= args.size()) return error = flag + " needs a value", false;
        const std::string& value = args[++i];
        const char* end = value.data() + value.size();
        if (flag == "--minutes") {
            // strtod, not from_chars: the browser build's library has no floating-point one.
            char* stop = nullptr;
            options.minutes = value.empty() ? 0 : std::strtod(value.c_str(), &stop);
            // Written as !(x > 0) so that "nan", which strtod accepts, is refused as well. "inf"
            // fails the upper bound, "12x" leaves `stop` short of the end, and an empty value
            // leaves it null.
            if (stop != end || !(options.minutes > 0) || options.minutes > 1e5)
                return error = "--minutes wants a number of minutes above 0", false;
        } else {
            auto [ptr, ec] = std::from_chars(value.data(), end, options.seed);
            // "7x" stops before the end, "-1" does not parse as an unsigned number, and a value
            // too big for 32 bits comes back as an error.
            if (ec != std::errc() || ptr != end)
                return error = "--seed wants a whole number", false;
        }
    }
    return true;
}

int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err) {
    (void)err;
    Tally tally;
    double perLevel = options.minutes * 60 / (std::size(kScenes) * kLevelsPerScene);
    uint32_t ride = 0;
    for (const LevelScene& scene : kScenes) {
        for (int level = 0; level < kLevelsPerScene; ++level) {
            // A share of 100 s gives rides of 40, 40 and 20 s. The small threshold keeps a
            // rounding remainder from starting one more ride of no length.
            for (double left = perLevel; left > 1e-6; left -= kRideSeconds) {
                // `ride` counts on across levels and scenes, so each ride gets its own seed and
                // the same --seed repeats the whole run. With seed 1 the rides use 7919, 7920 and
                // so on; unsigned arithmetic wraps on overflow.
                RandomRide r(scene, level, options.seed * 7919u + ride++, tally);
                r.run(std::fmin(left, kRideSeconds));
            }
        }
    }
    for (const std::string& p : tally.problems) out << p << "\n";
    char line[256];
    std::snprintf(line, sizeof line,
                  "%d rides, %.1f ride-minutes over 18 levels (seed %u): %d checks, %d soft-locks, "
                  "%d set-backs (%d rescues), %d onto a slope\n",
                  tally.rides, tally.seconds / 60, options.seed, tally.checks, tally.softLocks,
                  tally.recoveries, tally.rescues, tally.onSlope);
    out << line;
    // The list of problems also holds rides that could not start or had no bike, which neither
    // counter shows.
    return tally.softLocks == 0 && tally.onSlope == 0 && tally.problems.empty() ? 0 : 1;
}

}  // namespace app
