#pragma once
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/Session.h"

/// A player's session in a save folder of its own (removed at the end), quiet, at 50 fps:
/// what every benchmark plays on.
struct BenchSession {
    explicit BenchSession(const char* tag) {
        static int count = 0;
        folder =
            std::filesystem::temp_directory_path() /
            (std::string(tag) + "-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove_all(folder);
        app::DemoOptions options;
        options.dataDir = folder.string();
        session = app::Session::open(options, quiet, quiet);
        session->world.setFps(50);
    }
    ~BenchSession() {
        session.reset();
        std::filesystem::remove_all(folder);
    }
    engine::World& world() { return session->world; }

    std::ostringstream quiet;
    std::filesystem::path folder;
    std::unique_ptr<app::Session> session;
};
