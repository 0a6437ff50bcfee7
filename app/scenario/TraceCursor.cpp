/*
 * Tests script expectations against the trace lines from the cursor on, reporting the first line
 * that breaks a none, or the number found for a count.
 */
#include "app/scenario/TraceCursor.h"

namespace app::scenario {

void TraceCursor::expect(const std::vector<std::string>& t, bool quotedLast,
                         const std::vector<std::string>& lines, Problem& p) {
    const std::string& what = t[1];
    auto want = [&](size_t n) {
        if (t.size() != n) p.fail("expect " + what + ": wrong number of values");
        // Also false when p was already set on entry, so no lines are searched then.
        return !p;
    };
    if (what == "trace") {
        if (!want(3)) return;
        for (size_t i = at_; i < lines.size(); ++i) {
            if (globMatch(t[2], lines[i])) {
                // Moves only on a match: a hit at index 3 sets 4, so repeating the expectation
                // needs a second matching line.
                at_ = i + 1;
                return;
            }
        }
        return unmet(p, t, quotedLast, "no such line after the cursor");
    }
    if (what == "none") {
        if (!want(3)) return;
        for (size_t i = at_; i < lines.size(); ++i)
            if (globMatch(t[2], lines[i])) return unmet(p, t, quotedLast, quote(lines[i]));
        return;
    }
    if (!want(4)) return;
    int expected = integer(t[3], p);
    if (p) return;
    int n = 0;
    for (size_t i = at_; i < lines.size(); ++i)
        if (globMatch(t[2], lines[i])) ++n;
    if (n != expected) unmet(p, t, quotedLast, std::to_string(n));
}

}  // namespace app::scenario
