#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ride/RideFile.h"

namespace app {

/// `pillion watch [--headless] FILE`: plays a kept ride, a shared one or a recording of
/// `autoplay --record` / `play --record` again. In a window where there is one; else (or
/// with --headless) it replays it headless and prints the level, the time and whether it
/// completed. Exit status 0 when the ride replays; 1 for a file that cannot be read, is no
/// ride or was ridden on another riding model, or a ride that no longer replays; 2 for bad
/// arguments.
/// A ride file read and checked: empty, with `problem`, for a file that cannot be read, is
/// no ride, keeps a career time only or was ridden on another riding model.
std::optional<RideFile> readRide(const std::string& file, std::string* problem);
int runWatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
