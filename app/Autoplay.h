#pragma once
#include <iosfwd>

#include "app/Demo.h"

namespace app {

/// A built-in rider plays every level of every mode, headless, the way a player would:
/// through the menus, the level's own course and the panels' buttons. Prints a line per
/// level and returns 0 only when every level was completed.
int runAutoplay(const DemoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace app
