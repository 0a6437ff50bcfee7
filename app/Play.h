#pragma once
#include <iosfwd>
#include <string>

#include "app/Demo.h"

namespace app {

/// True when `scene` is one of the build's scenes; else false, with `problem` naming them.
bool sceneInBuild(const std::string& scene, std::string* problem);
/// True when this build has the window client and a window can be opened here.
bool canPlayInWindow();
/// The whole game in a window, from the splash screen, with the physics simulation and the
/// simulated ad network's test ads.
int playInWindow(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
