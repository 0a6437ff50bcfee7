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

namespace {

int refuse(const std::string& problem) {
    std::cerr << "pillion: " << problem << "\n";
    return 2;
}

int usage() {
    std::cerr << "usage: pillion [play] [--data-dir DIR] [--ads-settings FILE] [--scene NAME] "
                 "[--frames N --screenshot F.ppm] [--fps] [--ride] [--ads-uncapped]\n"
                 "       pillion scenario [--trace] FILE...\n"
                 "       pillion demo [--data-dir DIR]\n"
                 "       pillion autoplay [--record DIR] [--only career-1,stunt-3,...] [--lag MS] "
                 "[--coarse]\n"
                 "       pillion play --record FILE [...]\n"
                 "       pillion layout --scene NAME --size WxH[@DENSITY] [--all-panels]\n"
                 "       pillion soak [--minutes M] [--seed S]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string command = "play";
    if (!args.empty() && args[0].rfind("--", 0) != 0) {
        command = args[0];
        args.erase(args.begin());
    }
    if (command == "scenario") {
        app::ScenarioOptions options;
        std::vector<std::string> files;
        for (const std::string& a : args) {
            if (a == "--trace")
                options.printTrace = true;
            else
                files.push_back(a);
        }
        if (files.empty()) return usage();
        return app::runScenarios(files, options, std::cout);
    }
    if (command == "layout") return app::runLayout(args, std::cout, std::cerr);
    if (command == "soak") {
        app::SoakOptions options;
        std::string error;
        if (!app::parseSoak(args, options, error)) {
            std::cerr << "pillion soak: " << error << "\n";
            return 2;
        }
        return app::runSoak(options, std::cout, std::cerr);
    }
    if (command == "play" || command == "demo" || command == "autoplay") {
        app::DemoOptions options;
        // A person's reaction time is a fraction of a second; seconds of it would not ride.
        constexpr int kMaxLagMs = 2000;
        int lagMs = 0;
        bool coarse = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string& flag = args[i];
            if (flag == "--fps") {
                options.reportFps = true;
                continue;
            }
            if (flag == "--ride") {
                options.ride = true;
                continue;
            }
            if (flag == "--ads-uncapped" && command == "play") {
                options.adsUncapped = true;
                continue;
            }
            if (flag == "--coarse" && command == "autoplay") {
                coarse = true;
                continue;
            }
            if (flag != "--data-dir" && flag != "--ads-settings" && flag != "--frames" &&
                flag != "--screenshot" && flag != "--scene" &&
                (flag != "--record" || command == "demo") &&
                ((flag != "--only" && flag != "--lag") || command != "autoplay"))
                return usage();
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
                if (error != std::errc() || ptr != end || options.frames < 1)
                    return refuse("--frames needs a whole number of frames from 1 up");
            } else if (flag == "--screenshot") {
                options.screenshot = value;
            } else if (flag == "--record") {
                options.record = value;
            } else if (flag == "--only") {
                options.only = value;
            } else if (flag == "--lag") {
                const char* end = value.data() + value.size();
                auto [ptr, error] = std::from_chars(value.data(), end, lagMs);
                if (error != std::errc() || ptr != end || lagMs < 0 || lagMs > kMaxLagMs)
                    return refuse("--lag needs a whole number of milliseconds from 0 to " +
                                  std::to_string(kMaxLagMs));
            } else {
                options.firstScene = value;
            }
        }
        if (command == "play" && app::canPlayInWindow())
            return app::playInWindow(options, std::cout, std::cerr);
        if (!options.screenshot.empty()) {
            std::cerr << "pillion: no window here, so no screenshot\n";
            return 1;
        }
        if (command == "autoplay") {
            app::AutoplayOptions autoplay;
            if (!options.record.empty()) autoplay.recordDir = options.record;
            autoplay.only = options.only;
            autoplay.lagMs = lagMs;
            autoplay.coarse = coarse;
            return app::runAutoplay(autoplay, std::cout, std::cerr);
        }
        if (!options.record.empty()) {
            std::cerr << "pillion: no window here, so no session to record\n";
            return 1;
        }
        return app::runDemo(options, std::cout, std::cerr);
    }
    return usage();
}
