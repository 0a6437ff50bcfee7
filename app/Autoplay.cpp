#include "app/Autoplay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "app/Recorder.h"
#include "app/Riders.h"
#include "app/Scenario.h"
#include "career/Gamecontroller.h"
#include "race/RaceController.h"
#include "riding/Motorbike.h"
#include "stunt/StuntController.h"

namespace app {

using namespace engine;

namespace {

// Frames per simulated second. The script header sets the same rate, so frame counts divided by
// this give ride time.
constexpr int kFps = 50;
/// A ride that has not ended after this long is stuck.
constexpr int kMaxFrames = 20 * 60 * kFps;

struct Mode {
    const char* name;
    const char* scene;
    const char* controller;  // the level controller's type
    const char* selectedKey;
    const char* unlockedKey;
    Rider::Mode rider;
};
constexpr Mode kModes[] = {
    {"career", "GamePlay", "Gamecontroller", "Selectedlevel", "UnlockedLevel", Rider::Mode::Career},
    {"stunt", "StuntMode", "StuntController", "StuntSelectedlevel", "StuntUnlocked",
     Rider::Mode::Stunt},
    {"race", "RaceMode", "RaceController", "RaceSelectedlevel", "RaceUnlockedlevel",
     Rider::Mode::Race},
};

/// The running level's end panels and the player's bike, as the screen shows them.
struct Level {
    GameObject complete, failed, bike;
};
// Finds the controller by scene name and copies its handles. The result is empty handles when the
// controller does not exist, so callers test exists() before use. The race takes the parent of the
// first bike, or an empty handle when the list has none.
Level levelOf(const Mode& mode) {
    std::string scene = mode.scene;
    if (scene == "GamePlay")
        if (auto* c = Gamecontroller::instance.get())
            return {c->levelComplete, c->levelFailed, c->playerBike};
    if (scene == "StuntMode")
        if (auto* c = StuntController::instance.get())
            return {c->levelComplete, c->levelFailed, c->playerBike};
    if (scene == "RaceMode")
        if (auto* c = RaceController::instance.get())
            return {c->levelComplete, c->levelFailed,
                    c->Bikes.empty() ? GameObject() : c->Bikes[0].parent()};
    return {};
}

/// Hands that act by running script lines, so that the ride is the script it records.
class ScriptHands final : public Hands {
public:
    explicit ScriptHands(ScenarioSession& session) : session_(session) {}
    // Returns nothing, so a failure is only visible through ok(), which the ride loop tests after
    // each action.
    void pointer(GameObject control, bool down) override {
        run(std::string("pointer ") + (down ? "down " : "up "), control);
    }
    bool press(GameObject button) override { return run("press ", button); }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    // Records the failure in error_, which is not cleared again: after one failed command, ok()
    // stays false for the rest of the ride.
    bool run(const std::string& command, GameObject target) {
        // Scripts address objects by text, so an object without a script name cannot be touched in
        // a replay, and the ride has to stop.
        std::string name = scriptTarget(session_.world(), target);
        if (name.empty()) {
            error_ = "no script target for " + (target.exists() ? target.name() : "nothing");
            return false;
        }
        if (!session_.run(command + name)) error_ = session_.message();
        return ok();
    }
    ScenarioSession& session_;
    std::string error_;
};

struct Ride {
    bool complete = false;
    double seconds = 0;
    std::string script;
    std::string problem;
    bool unsaved = false;  // the store could not keep what the ride reached
    int setBacks = 0;      // crashes and rescues that set the bike back on the course
};

std::string fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

/// The launch state of a ride: the level selected and open, as the level selection leaves it,
/// over what the `kept` store holds (its every key, so that the recording starts from the
/// same progress; a level opened further stays open).
std::vector<std::string> launchOf(const Mode& mode, int level, const KeyValueStore* kept) {
    std::vector<std::string> lines{"fps " + std::to_string(kFps), "physics on"};
    int unlocked = level + 1;
    if (kept) {
        lines = launchLines(*kept, kFps, mode.scene, false);
        lines.pop_back();  // its start: the launch goes on below
        unlocked = std::max(unlocked, kept->getInt(mode.unlockedKey, 1));
    }
    lines.push_back(std::string("store int ") + mode.selectedKey + " " + std::to_string(level));
    lines.push_back(std::string("store int ") + mode.unlockedKey + " " + std::to_string(unlocked));
    lines.push_back(std::string("start ") + mode.scene);
    return lines;
}

/// When a race's rivals win it against a player who never leaves the grid: the time the
/// rider must beat, in seconds from the launch; nothing when they never do.
std::optional<double> rivalsFinish(const Mode& mode, int level) {
    std::ostringstream quiet;
    ScenarioSession session(std::string(mode.name) + "-" + std::to_string(level) + "-rivals.scn",
                            {}, quiet);
    for (const std::string& line : launchOf(mode, level, nullptr))
        if (!session.run(line)) return std::nullopt;
    Level screen = levelOf(mode);
    for (int frames = 1; frames <= kMaxFrames; ++frames) {
        if (!session.run("frame")) return std::nullopt;
        if (screen.failed.exists() && screen.failed.activeSelf()) return double(frames) / kFps;
    }
    return std::nullopt;
}

Ride ride(const Mode& mode, int level, int lagFrames, bool coarse,
          const std::filesystem::path& saveFolder) {
    Ride result;
    std::ostringstream quiet;  // the trace of a ride is too long to read
    std::string name = std::string(mode.name) + "-" + std::to_string(level);
    ScenarioSession session(name + ".scn", {}, quiet, saveFolder);
    // Without a store, or with one that cannot save, nothing this ride or a later one
    // reaches can be kept.
    auto stopped = [&](const std::string& problem) {
        result.problem = problem;
        result.unsaved = !session.store() || session.store()->hasUnsavedChanges();
        return result;
    };
    std::vector<std::string> header =
        launchOf(mode, level, saveFolder.empty() ? nullptr : session.store());
    for (const std::string& line : header)
        if (!session.run(line)) return stopped(session.message());
    World& world = session.world();
    Recorder recorder(world, header);
    Rider rider(mode.rider, lagFrames, coarse);
    ScriptHands hands(session);

    Level screen = levelOf(mode);
    int frames = 0;
    for (; frames < kMaxFrames; ++frames) {
        rider.act(world, hands);
        if (!hands.ok()) return stopped(hands.error());
        if (!session.run("frame")) return stopped(session.message());
        if (screen.complete.exists() && screen.complete.activeSelf()) {
            result.complete = true;
            break;
        }
        if (screen.failed.exists() && screen.failed.activeSelf()) break;
    }
    result.seconds = double(frames + 1) / kFps;
    if (const Motorbike* bike = screen.bike.exists() ? screen.bike.get<Motorbike>().get() : nullptr)
        result.setBacks = bike->recoveries;
    if (!result.complete) {
        result.problem = frames >= kMaxFrames ? "stuck" : "failed";
        return result;
    }

    // The panel's NEXT, as a player goes on; then what the ride reached.
    tap(world, hands, "next");
    Vec3 at = screen.bike.exists() ? screen.bike.position() : Vec3{};
    std::string ctl = mode.controller;
    std::vector<std::string> expectations{
        "expect scene " + std::string(mode.scene),
        "expect " + ctl + ".levelComplete active true",
        "expect " + ctl + ".levelFailed active false",
        "expect store " + std::string(mode.unlockedKey) + " " +
            std::to_string(world.store().getInt(mode.unlockedKey, 1)),
    };
    if (std::string target = scriptTarget(world, screen.bike); !target.empty())
        expectations.push_back("expect " + target + " near " + fixed(at.x, 3) + " " +
                               fixed(at.y, 3) + " " + fixed(at.z, 3) + " 0.01");
    for (const std::string& e : expectations) {
        recorder.line(e);
        if (!session.run(e)) {
            result.complete = false;
            result.problem = session.message();
            return result;
        }
    }
    if (!recorder.complete()) result.problem = "an input without a script target";
    world.store().waitForFiles();  // the ride kept as the level's best, if it was
    if (world.store().hasUnsavedChanges()) {
        result.unsaved = true;
        result.problem = "cannot save the progress: " + world.store().saveFailure();
    }
    result.script = recorder.text();
    return result;
}

}  // namespace

int runAutoplay(const AutoplayOptions& options, std::ostream& out, std::ostream& err) {
    namespace fs = std::filesystem;
    std::unique_ptr<SaveFolderLock> lock;
    fs::path saveFolder;
    if (options.dataDir) {
        saveFolder = *options.dataDir;
        std::string failure;
        lock = SaveFolderLock::acquire(saveFolder, &failure);
        if (!lock) return err << "pillion: " << failure << "\n", 1;
    }
    if (options.recordDir) {
        std::error_code ec;
        fs::create_directories(*options.recordDir, ec);
        if (ec || !fs::is_directory(*options.recordDir)) {
            err << "pillion: cannot create " << *options.recordDir << ": " << ec.message() << "\n";
            return 1;
        }
    }
    out << "Pillion autoplay (headless): a built-in rider plays every level of every mode "
           "with the player's controls";
    if (options.lagMs > 0) out << ", seeing the HUD " << options.lagMs << " ms late";
    out << ".\n";
    // The reading due is the one of as many whole frames ago as come nearest the lag.
    const int lagFrames = int(std::lround(double(options.lagMs) * kFps / 1000));
    // The levels to ride: all, or the ones named.
    std::set<std::string> wanted;
    for (size_t at = 0; !options.only.empty() && at <= options.only.size();) {
        size_t comma = std::min(options.only.find(',', at), options.only.size());
        wanted.insert(options.only.substr(at, comma - at));
        at = comma + 1;
    }
    std::set<std::string> known;
    for (const Mode& mode : kModes)
        for (int level = 0; level < kLevelsPerMode; ++level)
            known.insert(std::string(mode.name) + "-" + std::to_string(level));
    for (const std::string& name : wanted) {
        if (name.empty())
            return err << "pillion: --only has an empty level name (a comma too many?); the "
                          "levels are career-0 to career-5, stunt-0 to stunt-5 and race-0 to "
                          "race-5\n",
                   2;
        if (!known.count(name)) return err << "pillion: no level called " << name << "\n", 2;
    }
    size_t asked = wanted.empty() ? known.size() : wanted.size();

    auto begin = std::chrono::steady_clock::now();
    size_t completed = 0;
    double ridden = 0;
    for (const Mode& mode : kModes) {
        for (int level = 0; level < kLevelsPerMode; ++level) {
            if (!wanted.empty() &&
                !wanted.count(std::string(mode.name) + "-" + std::to_string(level)))
                continue;
            Ride r = ride(mode, level, lagFrames, options.coarse, saveFolder);
            ridden += r.seconds;
            out << mode.name << " level " << level << ": "
                << (r.complete ? "complete" : "not complete") << " in " << fixed(r.seconds, 2)
                << " s of riding";
            if (mode.rider == Rider::Mode::Race) {
                if (std::optional<double> rivals = rivalsFinish(mode, level))
                    out << ", the rivals' finish at " << fixed(*rivals, 2)
                        << " s: " << fixed(std::abs(*rivals - r.seconds), 2)
                        << (*rivals >= r.seconds ? " s ahead" : " s behind");
                else
                    out << ", the rivals never finish";
            }
            if (r.setBacks > 0)
                out << ", set back " << r.setBacks << (r.setBacks == 1 ? " time" : " times");
            out << (r.problem.empty() ? "" : " (" + r.problem + ")") << "\n" << std::flush;
            // Riding on is pointless once the progress it makes can no longer be kept.
            if (r.unsaved) {
                err << "pillion: " << mode.name << " level " << level << ": " << r.problem << "\n";
                return 1;
            }
            if (!r.complete) continue;
            ++completed;
            if (options.recordDir) {
                fs::path file = fs::path(*options.recordDir) /
                                (std::string(mode.name) + "-" + std::to_string(level) + ".scn");
                std::ofstream f(file);
                f << "# " << mode.name << " level " << level
                  << ", ridden by the built-in rider with the player's controls.\n"
                  << r.script;
                if (!f) {
                    err << "pillion: cannot write " << file.string() << "\n";
                    return 1;
                }
            }
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    out << "real-time factor " << fixed(wall > 0 ? ridden / wall : 0, 1) << " (" << fixed(ridden, 1)
        << " s ridden in " << fixed(wall, 1) << " s)\n";
    out << completed << " of " << asked << " levels complete\n";
    return completed == asked ? 0 : 1;
}

}  // namespace app
