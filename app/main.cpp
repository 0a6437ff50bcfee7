// The `pillion` executable: `play` (the default), `scenario FILE...`, `demo`.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/Demo.h"
#include "app/Play.h"
#include "app/Scenario.h"

namespace {

int usage() {
    std::cerr << "usage: pillion [play] [--data-dir DIR] [--ads-settings FILE] [--scene NAME] "
                 "[--frames N --screenshot F.ppm]\n"
                 "       pillion scenario [--trace] FILE...\n"
                 "       pillion demo [--data-dir DIR]\n"
                 "       pillion autoplay [--data-dir DIR]\n";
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
    if (command == "play" || command == "demo" || command == "autoplay") {
        app::DemoOptions options;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--data-dir" && i + 1 < args.size())
                options.dataDir = args[++i];
            else if (args[i] == "--ads-settings" && i + 1 < args.size())
                options.adSettings = args[++i];
            else if (args[i] == "--frames" && i + 1 < args.size())
                options.frames = std::atoi(args[++i].c_str());
            else if (args[i] == "--screenshot" && i + 1 < args.size())
                options.screenshot = args[++i];
            else if (args[i] == "--scene" && i + 1 < args.size())
                options.firstScene = args[++i];
            else
                return usage();
        }
        if (command == "play" && app::canPlayInWindow())
            return app::playInWindow(options, std::cout, std::cerr);
        if (!options.screenshot.empty()) {
            std::cerr << "pillion: no window here, so no screenshot\n";
            return 1;
        }
        if (command == "autoplay") return app::runAutoplay(options, std::cout, std::cerr);
        return app::runDemo(options, std::cout, std::cerr);
    }
    return usage();
}
