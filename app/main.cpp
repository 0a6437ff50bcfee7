// The `pillion` executable: `play` (the default), `scenario FILE...`, `demo`.
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Demo.h"
#include "app/Layout.h"
#include "app/Play.h"
#include "app/Scenario.h"
#include "app/Soak.h"
#include "app/Watch.h"

namespace {

// For a known flag with a bad value, or one that cannot be used here: it names the trouble where
// usage() and usageOf() print the forms. All three give status 2, so main can return the result
// directly.
int refuse(const std::string& problem) {
    std::cerr << "pillion: " << problem << "\n";
    return 2;
}

/// Each subcommand's line of the usage, `play` (the default) first.
struct Usage {
    const char* command;
    const char* line;
};
// These entries only feed the printed help. main compares the command names itself, so a new
// subcommand needs an entry here and a branch there.
constexpr Usage kUsages[] = {
    {"play",
     "pillion [play] [--data-dir DIR] [--ads-settings FILE] [--scene NAME] "
     "[--frames N --screenshot F.ppm] [--fps] [--ride] [--frame-by-frame] [--window WxH] "
     "[--fullscreen] "
     "[--record FILE] [--ads-uncapped] [--replay RIDE]"},
    {"scenario", "pillion scenario [--trace] FILE..."},
    {"demo", "pillion demo [--data-dir DIR] [--ads-settings FILE]"},
    {"autoplay",
     "pillion autoplay [--data-dir DIR] [--record DIR] [--only career-1,stunt-3,...] [--lag MS] "
     "[--coarse]"},
    {"layout", "pillion layout --scene NAME --size WxH[@DENSITY] [--all-panels]"},
    {"soak", "pillion soak [--minutes M] [--seed S]"},
    {"watch", "pillion watch [--headless] [--frames N --screenshot F.ppm] FILE"},
};

/// Every line of the usage.
int usage() {
    // The address test is true for the first entry only; the others get seven spaces, the width of
    // "usage: ", so that the lines align.
    for (const Usage& u : kUsages)
        std::cerr << (&u == kUsages ? "usage: " : "       ") << u.line << "\n";
    return 2;
}

/// The usage line of `command`.
int usageOf(const std::string& command) {
    // Prints nothing for a name that is not in the table; main calls it only with play, demo or
    // autoplay.
    for (const Usage& u : kUsages)
        if (command == u.command) std::cerr << "usage: " << u.line << "\n";
    return 2;
}

/// The flags of `play`, `demo` and `autoplay`, and which of them each one uses.
struct Flag {
    const char* name;
    bool value;       // takes a value
    // Checked for play and demo. Autoplay skips this column, which is why --record can be marked
    // here and still work there without a window.
    bool window;      // only a window uses it
    bool inAutoplay;  // autoplay uses it
};
// A flag missing here is refused before main looks at its value. A new flag also needs its own
// line in main's loop, since a value flag without one would end up in the last branch, as the
// scene name.
constexpr Flag kFlags[] = {
    {"--data-dir", true, false, true},   {"--ads-settings", true, false, false},
    {"--scene", true, true, false},      {"--frames", true, true, false},
    {"--screenshot", true, true, false}, {"--record", true, true, true},
    {"--fps", false, true, false},       {"--ride", false, true, false},
    {"--only", true, false, true},       {"--lag", true, false, true},
    {"--coarse", false, false, true},    {"--ads-uncapped", false, true, false},
    {"--window", true, true, false},     {"--fullscreen", false, true, false},
    {"--replay", true, true, false},     {"--frame-by-frame", false, true, false},
};

/// "WxH" as a window size: whole numbers of pixels, each side from 1 to 16384.
bool parseWindowSize(const std::string& value, int& width, int& height) {
    // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because the
    // second side is not used up. `width` may already be written when the height turns out bad, so
    // the results count only on true.
    size_t x = value.find('x');
    if (x == std::string::npos) return false;
    auto side = [](const char* first, const char* last, int& out) {
        auto [ptr, error] = std::from_chars(first, last, out);
        return error == std::errc() && ptr == last && out >= 1 && out <= 16384;
    };
    const char* s = value.data();
    // For "1280x" the second range is empty, which from_chars reports as an error, so a missing
    // side needs no test of its own.
    return side(s, s + x, width) && side(s + x + 1, s + value.size(), height);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help that was asked for goes to standard output with status 0; usage() prints the same lines
    // to standard error with status 2. The words are recognised in first place only.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        for (const Usage& u : kUsages)
            std::cout << (&u == kUsages ? "usage: " : "       ") << u.line << "\n";
        std::cout << "In the window: F11 or Alt+Enter toggles full screen; --window WxH opens it "
                     "at exactly that size, else it fits the display.\n";
        return 0;
    }
    std::string command = "play";
    // A first word that starts with "--" is a flag of play, so `pillion --fps` means `pillion play
    // --fps`. A command is taken out of `args`, so the parsers below see nothing but their own
    // words.
    if (!args.empty() && args[0].rfind("--", 0) != 0) {
        command = args[0];
        args.erase(args.begin());
    }
    if (command == "scenario") {
        app::ScenarioOptions options;
        std::vector<std::string> files;
        // Flags and files may be mixed in any order; the files keep the order in which they were
        // given.
        for (const std::string& a : args) {
            if (a == "--trace")
                options.printTrace = true;
            else if (a.rfind("--", 0) == 0)
                return usage();  // a flag it does not take, not a script
            else
                files.push_back(a);
        }
        if (files.empty()) return usage();
        return app::runScenarios(files, options, std::cout);
    }
    // These two get their words unparsed and report bad ones themselves, with their own exit
    // status.
    if (command == "layout") return app::runLayout(args, std::cout, std::cerr);
    if (command == "watch") return app::runWatch(args, std::cout, std::cerr);
    if (command == "soak") {
        app::SoakOptions options;
        std::string error;
        // Runs before the soak itself, which relies on the limits that parseSoak sets.
        if (!app::parseSoak(args, options, error)) {
            std::cerr << "pillion soak: " << error << "\n";
            return 2;
        }
        return app::runSoak(options, std::cout, std::cerr);
    }
    // The three share one loop and one DemoOptions, whose fields are copied to AutoplayOptions at
    // the end for autoplay.
    if (command == "play" || command == "demo" || command == "autoplay") {
        const bool autoplay = command == "autoplay";
        // Without a display `play` is the headless ride of `demo`.
        const bool window = command == "play" && app::canPlayInWindow();
        app::DemoOptions options;
        // A person's reaction time is a fraction of a second; seconds of it would not ride.
        constexpr int kMaxLagMs = 2000;
        // Kept outside `options` until autoplay's own options are filled below.
        int lagMs = 0;
        bool coarse = false;
        std::string needsWindow;  // the first window-only flag given where there is none
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& flag = args[i];
            // Stays null for a word that is not in the table, a stray file name included, and then
            // the command's usage is printed.
            const Flag* known = nullptr;
            for (const Flag& f : kFlags)
                if (flag == f.name) known = &f;
            if (!known) return usageOf(command);
            // Autoplay goes by its column of the table. Play and demo take the remaining flags by
            // name: neither has --only, --lag or --coarse, and demo has no --record either.
            if (autoplay ? !known->inAutoplay
                         : (flag == "--only" || flag == "--lag" || flag == "--coarse" ||
                            (command == "demo" && flag == "--record")))
                return usageOf(command);
            // Noted here and refused after the loop, so a mistake in a later flag is reported
            // first. `pillion demo --fps` ends in "--fps needs a window, and demo rides headless".
            if (!autoplay && known->window && !window && needsWindow.empty()) needsWindow = flag;
            // A flag without a value ends its turn here and leaves the next word to be read as a
            // flag of its own.
            if (!known->value) {
                if (flag == "--fps") options.reportFps = true;
                if (flag == "--ride") options.ride = true;
                if (flag == "--frame-by-frame") options.frameByFrame = true;
                if (flag == "--coarse") coarse = true;
                if (flag == "--ads-uncapped") options.adsUncapped = true;
                if (flag == "--fullscreen") options.fullscreen = true;
                continue;
            }
            if (i + 1 >= args.size()) return refuse(flag + " needs a value");
            const std::string& value = args[++i];
            // An empty name would quietly mean "the default" (the real save folder, say).
            if (value.empty()) return refuse(flag + " needs a value, not an empty one");
            if (flag == "--data-dir") {
                options.dataDir = value;
            } else if (flag == "--ads-settings") {
                options.adSettings = value;
            } else if (flag == "--frames") {
                const char* end = value.data() + value.size();
                auto [ptr, error] = std::from_chars(value.data(), end, options.frames);
                // "10x" stops before the end and "ten" does not parse at all; both are refused, as
                // are 0 and negative numbers.
                if (error != std::errc() || ptr != end || options.frames < 1)
                    return refuse("--frames needs a whole number of frames from 1 up");
            } else if (flag == "--window") {
                if (!parseWindowSize(value, options.windowWidth, options.windowHeight))
                    return refuse(
                        "--window takes WxH, each side a whole number of pixels from 1 "
                        "to 16384, not '" +
                        value + "'");
            } else if (flag == "--screenshot") {
                options.screenshot = value;
            } else if (flag == "--record") {
                options.record = value;
            } else if (flag == "--replay") {
                options.replay = value;
            } else if (flag == "--only") {
                options.only = value;
            } else if (flag == "--lag") {
                const char* end = value.data() + value.size();
                auto [ptr, error] = std::from_chars(value.data(), end, lagMs);
                // 0 is allowed and is also what autoplay gets when the flag is absent.
                if (error != std::errc() || ptr != end || lagMs < 0 || lagMs > kMaxLagMs)
                    return refuse("--lag needs a whole number of milliseconds from 0 to " +
                                  std::to_string(kMaxLagMs));
            } else {
                // --scene is the one value flag with no branch above, so it lands here. A new
                // value flag must be handled before this point.
                options.firstScene = value;
            }
        }
        // `needsWindow` is filled only for play and demo, so the two endings of the message cover
        // the cases that occur.
        if (!needsWindow.empty())
            return refuse(needsWindow + " needs a window, and " +
                          (command == "demo" ? "demo rides headless" : "there is no display here"));
        // True for play alone. Play without a display goes past this and the autoplay branch to
        // runDemo.
        if (window) {
            // Refused before the window opens: a scene not in the build would only show an
            // empty game.
            std::string problem;
            if (!app::sceneInBuild(options.firstScene, &problem)) return refuse(problem);
            return app::playInWindow(options, std::cout, std::cerr);
        }
        if (autoplay) {
            app::AutoplayOptions rides;
            // Copied only when --record was given, so that the default in AutoplayOptions stays in
            // force otherwise.
            if (!options.record.empty()) rides.recordDir = options.record;
            rides.dataDir = options.dataDir;
            rides.only = options.only;
            rides.lagMs = lagMs;
            rides.coarse = coarse;
            return app::runAutoplay(rides, std::cout, std::cerr);
        }
        return app::runDemo(options, std::cout, std::cerr);
    }
    // Reached when the first word is none of the commands above.
    return usage();
}
