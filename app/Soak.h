#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct SoakOptions {
    /// Minutes of riding in all, shared out evenly over the eighteen levels.
    double minutes = 36;
    uint32_t seed = 1;
};

/// A random rider (seeded) rides every level scene the way a careless player does: random
/// holds of throttle, brake, steering and, in stunt, lean. At random moments it brakes, lets
/// go of everything and watches the bike: it must be back on its wheels within a few
/// seconds, and every time the bike is set back on the course it must stand on level ground.
/// Prints the figures and returns 0 only when no ride ended stuck and no set-back landed on
/// a slope.
int runSoak(const SoakOptions& options, std::ostream& out, std::ostream& err);

/// Parses `pillion soak` flags; false (with a one-line reason) on a bad one.
bool parseSoak(const std::vector<std::string>& args, SoakOptions& options, std::string& error);

}  // namespace app
