#pragma once
#include <iosfwd>
#include <string>

#include "app/Demo.h"

struct RideFile;

namespace app {

/// True when `scene` is one of the build's scenes; else false, with `problem` naming them.
bool sceneInBuild(const std::string& scene, std::string* problem);
/// True when this build has the window client and a window can be opened here.
bool canPlayInWindow();
/// The whole game in a window, from the splash screen, with the physics simulation and the
/// simulated ad network's test ads.
int playInWindow(const DemoOptions& options, std::ostream& out, std::ostream& err);
/// A ride played in a window, from its start to the end of its script and on until the
/// window is closed; a tap or a key skips to its end. Nothing the player does reaches it.
struct WindowWatch {
    int frames = 0;          ///< stop after this many frames (0: until the window closes)
    std::string screenshot;  ///< the last frame written here, as with `play`
};
int watchInWindow(const RideFile& ride, const WindowWatch& options, std::ostream& out,
                  std::ostream& err);

}  // namespace app
