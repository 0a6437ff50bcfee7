/*
 * Carries out a script's `sdk` lines on the simulated ad network and compares its `expect sdk`
 * lines with it. sdkCommand writes most of its words into the settings and passes `close`,
 * `reward` and `initialised` straight to the network, while expectSdk only reads. Errors go into
 * the Problem, which tests true once something has failed, and a line's words are checked before
 * anything is changed.
 */
#include "app/scenario/AdNetworkCommands.h"

#include <optional>

namespace app::scenario {

using namespace engine;

void sdkCommand(const std::vector<std::string>& t, SimulatedAdSettings& settings,
                SimulatedAdNetwork& ads, Problem& p) {
    if (t.size() < 2) return void(p.fail("sdk what?"));
    const std::string& s = t[1];
    // `n` counts all the words, so `sdk latency 2` has 3. It has to pass before t[2] or t[3] is
    // read, because indexing a vector does not check its bounds.
    auto want = [&](size_t n) {
        if (t.size() != n) p.fail("sdk " + s + ": wrong number of arguments");
        return !p;
    };
    // The format word at position i, as an index into the settings' arrays.
    auto format = [&](size_t i) -> std::optional<size_t> {
        AdFormat f;
        if (!parseAdFormat(t[i], f)) {
            p.fail("unknown ad format " + t[i]);
            return std::nullopt;
        }
        return size_t(f);
    };
    if (s == "latency") {
        if (!want(3)) return;
        double l = number(t[2], p);
        if (p) return;
        if (l < 0) return void(p.fail("latency must not be negative"));
        settings.latencySeconds = l;
    } else if (s == "fail") {
        if (!want(4)) return;
        auto f = format(2);
        int n = integer(t[3], p);
        // An unknown format leaves `f` empty but also sets `p`, so past this line *f has a value.
        // `fill` relies on the same link.
        if (p) return;
        if (n < 0) return void(p.fail("fail count must not be negative"));
        settings.failNext[*f] = n;
    } else if (s == "fill") {
        if (!want(4)) return;
        auto f = format(2);
        bool on = boolean(t[3], p);
        if (!p) settings.fill[*f] = on;
    } else if (s == "autoclose") {
        if (!want(3)) return;
        bool on = boolean(t[2], p);
        if (!p) settings.autoClose = on;
    } else if (s == "close") {
        if (!want(3)) return;
        if (auto f = format(2)) ads.close(AdFormat(*f));
    } else if (s == "reward") {
        if (want(2)) ads.grantReward();
    } else if (s == "displayfail") {
        if (!want(3)) return;
        // Adds one failure per line, so two such lines make the next two fail, whereas `fail` sets
        // its count outright.
        if (auto f = format(2)) settings.displayFailNext[*f] += 1;
    } else if (s == "init") {
        if (!want(3)) return;
        bool on = boolean(t[2], p);
        if (!p) settings.autoInitialise = on;
    } else if (s == "cap") {
        if (!want(4)) return;
        double interval = number(t[2], p);
        if (p) return;
        double start = number(t[3], p);
        if (p) return;
        // Both times are read and tested before either is stored, so a bad line leaves the old
        // pair in place.
        if (interval < 0 || start < 0) return void(p.fail("cap times must not be negative"));
        settings.capInterval = interval;
        settings.capStart = start;
    } else if (s == "initialised") {
        if (want(2)) ads.reportInitialised();
    } else {
        p.fail("unknown sdk command " + s);
    }
}

// The five words are `expect sdk FORMAT ready|visible BOOL`. A malformed line is reported through
// fail(), a well-formed one that does not hold through unmet(), with the value found.
void expectSdk(const std::vector<std::string>& t, bool quotedLast, const SimulatedAdNetwork& ads,
               Problem& p) {
    if (t.size() != 5) return void(p.fail("expect sdk: wrong number of values"));
    AdFormat format;
    if (!parseAdFormat(t[2], format)) return void(p.fail("unknown ad format " + t[2]));
    bool b = boolean(t[4], p);
    if (p) return;
    bool have;
    if (t[3] == "ready") have = ads.holdsLoaded(format);
    // A full-screen ad is visible while it is on screen, between show and close.
    else if (t[3] == "visible")
        have = rowOf(format).view ? ads.viewVisible(format) : ads.showing(format);
    else
        return void(p.fail("expect sdk: ready or visible"));
    if (have != b) unmet(p, t, quotedLast, fmtBool(have));
}

}  // namespace app::scenario
