#include "client/Client.h"
#include <cstdlib>
#include <ostream>

#include "client/App.h"

namespace client {

bool windowAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && std::string(driver) == "offscreen") return true;
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

int runWindow(engine::World& world, const ClientOptions& options, const AdOverlay& ads,
              const std::function<void()>& launch, std::ostream& err) {
    App app(world, options, ads);
    if (!app.open(launch, err)) return 1;
    while (app.iterate()) {
    }
    if (app.failure().empty()) return 0;
    err << "pillion: " << app.failure() << "\n";
    return 1;
}

}  // namespace client
