/*
 * Loads a kept ride, turns away a file that cannot be replayed, and shows the rest in a window or
 * replays it headless. runWatch sorts its words, hands the file to readRide and goes on only with
 * the ride that comes back. On the headless path the runner steps the world and calls back into
 * runWatch, which follows the step count and copies the outcome from the RideKeeper; one line is
 * printed from those values afterwards.
 */
#include "app/Watch.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "app/Play.h"
#include "app/RideReplays.h"
#include "platform/SaveFiles.h"
#include "platform/World.h"
#include "ride/RideFile.h"
#include "ride/RideKeeper.h"

namespace app {

namespace {

/// A ride runs to a few tens of kilobytes; far more is no ride.
constexpr std::size_t kMaxRideSize = std::size_t{16} << 20;

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

}  // namespace

// `problem` must not be null: each failing path writes the reason there, and a success leaves it
// untouched. The tests go from the file to its contents to the riding model, so the reason given
// is the first that applies.
std::optional<RideFile> readRide(const std::string& file, std::string* problem) {
    std::string text, why;
    switch (engine::savefiles::readWholeFile(file, kMaxRideSize, &text, &why)) {
        case engine::savefiles::ReadStatus::Missing:
            *problem = "there is no file " + file;
            return std::nullopt;
        case engine::savefiles::ReadStatus::TooLarge:
            *problem = file + " is far too large to be a ride";
            return std::nullopt;
        case engine::savefiles::ReadStatus::Failed:
            *problem = "cannot read " + file + ": " + why;
            return std::nullopt;
        case engine::savefiles::ReadStatus::Read:
            break;
    }
    std::optional<RideFile> ride = RideFile::parse(text, &why);
    if (!ride) {
        *problem = file + " is no ride of this game: " + why;
        return std::nullopt;
    }
    if (!ride->hasInputs()) {
        *problem = file + " keeps a career level's best time left, not a ride to watch";
        return std::nullopt;
    }
    if (!ride->replays()) {
        *problem = file + " was ridden on riding model " + std::to_string(ride->ridingModel) +
                   " and this game rides model " + std::to_string(RideFile::kRidingModel) +
                   ": it would not follow the same road";
        return std::nullopt;
    }
    return ride;
}

int runWatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool headless = false;
    std::string file;
    WindowWatch window;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--headless") {
            // Takes effect after the loop, so the flag may stand before or after the file name.
            headless = true;
        } else if ((a == "--frames" || a == "--screenshot") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--screenshot") {
                window.screenshot = value;
                continue;
            }
            char* end = nullptr;
            long n = std::strtol(value.c_str(), &end, 10);
            // "12x" leaves `end` on the x, and a number too big for long comes back as the largest
            // long, which the upper limit refuses. That limit also keeps the conversion to int
            // below exact.
            if (value.empty() || *end != 0 || n < 1 || n > 1000000) {
                err << "pillion watch: --frames needs a whole number of frames from 1 up\n";
                return 2;
            }
            window.frames = int(n);
        } else if (a.rfind("--", 0) == 0 || !file.empty() || a.empty()) {
            // Also reached by --frames or --screenshot as the last word, since the branch above
            // wants a value after them, and by a second file name.
            err << "usage: pillion watch [--headless] [--frames N --screenshot F.ppm] FILE\n";
            return 2;
        } else {
            file = a;
        }
    }
    if (file.empty()) {
        err << "usage: pillion watch [--headless] FILE\n";
        return 2;
    }
    std::string problem;
    std::optional<RideFile> ride = readRide(file, &problem);
    if (!ride) {
        err << "pillion watch: " << problem << "\n";
        return 1;
    }
    if (!headless && canPlayInWindow()) return watchInWindow(*ride, window, out, err);

    // Headless: the ride replayed to its end, and what it reached.
    bool ended = false, complete = false;
    double time = 0;
    // -1 marks that no callback has come yet. The first one stores the world's step count, so
    // `steps` counts from there and not from the world's own zero.
    long long start = -1, steps = 0;
    std::unique_ptr<engine::RideRunner> runner = makeRideRunner();
    bool replayed = runner->run(
        ride->script,
        [&](engine::World& w) {
            if (start < 0) start = w.physicsStepCount();
            steps = w.physicsStepCount() - start;
            // The keeper may not exist yet at the first callbacks. Once it reports an end it is
            // not asked again, so the first outcome stays even if the replay runs on.
            if (RideKeeper* keeper = RideKeeper::instance.get(); keeper && !ended) {
                keeper->look();
                ended = keeper->lastRideEnded();
                complete = keeper->lastRideComplete();
                time = keeper->lastRideTime();
            }
        },
        &problem);
    // Status 1 is for a ride that cannot be replayed. One that replays but fails the level, or
    // stops before its end, still returns 0.
    if (!replayed) {
        err << "pillion watch: " << file << " no longer replays: " << problem << "\n";
        return 1;
    }
    out << ride->mode << " level " << ride->level << ": ";
    // Without an ending the keeper has no time to give, so it is worked out from the steps at 0.02
    // s each: 250 steps print as 5.00 s.
    if (ended)
        out << (complete ? "complete" : "not complete, the level failed") << " in " << seconds(time)
            << " s\n";
    else
        out << "not complete: the ride stops after " << seconds(double(steps) * 0.02)
            << " s, before the level ends\n";
    return 0;
}

}  // namespace app
