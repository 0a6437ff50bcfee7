/*
 * Tests the environment for a place to show a window, and runs the game in one: the app is opened
 * first, then wrapped in callbacks for the page, then iterated by the main loop. Status 1 means
 * that opening failed or that the app recorded a failure.
 */
#include "client/Client.h"

#include <cstdlib>
#include <ostream>

#include "client/App.h"
#include "client/MainLoop.h"

namespace client {

bool windowAvailable() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") return true;
    // A variable that is set counts even when empty; no display is contacted here.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int runWindow(engine::World& world, const ClientOptions& options, const AdOverlay& ads,
              const std::function<void()>& launch, std::ostream& err) {
    // Holds references to all three arguments, so they must outlive it.
    App app(world, options, ads);
    if (!app.open(launch, err)) return 1;
    PageHooks page;
    page.world = &world;
    page.state = [&app] { return app.screenState(); };
    page.background = [&app](bool hidden) { app.background(hidden); };
    page.tilt = [&app](float beta, float gamma, int angle) { app.tilt(beta, gamma, angle); };
    page.holdClock = [&app] { app.holdClock(); };
    page.step = [&app](int frames) { app.step(frames); };
    runMainLoop(page, [&app] { return app.iterate(); });
    if (app.failure().empty()) return 0;
    err << "pillion: " << app.failure() << "\n";
    return 1;
}

}  // namespace client
