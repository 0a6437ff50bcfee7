/*
 * Turns a RideFile into text and back. text() writes `#` lines of key and value above the script;
 * parse() walks the text line by line, takes those lines as facts until the first command, and
 * copies everything from that command on into the script. Where the comments leave out the mode or
 * level, the script's own start and store commands supply them. The mode table ties a mode to its
 * scene and store key, and an empty lookup result doubles as the test for an unknown mode.
 */
#include "ride/RideFile.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/NumberText.h"

namespace {

// parse() indexes its selected levels by the row number in this table, so the two share one order.
struct ModeNames {
    std::string_view mode, scene, selectedKey;
};
constexpr ModeNames kModes[] = {
    {"career", "GamePlay", "Selectedlevel"},
    {"stunt", "StuntMode", "StuntSelectedlevel"},
    {"race", "RaceMode", "RaceSelectedlevel"},
};

// Rounds to hundredths, so 83.456 is written as "83.46" and parse() reads back 83.46.
std::string fixed(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// When the text does not parse, `out` keeps the value it had.
bool number(std::string_view s, int& out) {
    std::optional<int> n = engine::parseNumber<int>(trim(s));
    if (n) out = *n;
    return n.has_value();
}

// Takes 0 up to, but not including, 1e7. NaN fails both comparisons, so the negated test turns it
// away as well.
bool number(std::string_view s, double& out) {
    std::optional<double> x = engine::parseNumber<double>(trim(s));
    if (!x || !(*x >= 0 && *x < 1e7)) return false;
    out = *x;
    return true;
}

/// "key value" of a comment line "# key value".
bool field(std::string_view line, std::string_view key, std::string_view& value) {
    // The space after the key is required: "time" does not match "timer 5", and a key with no
    // value is refused.
    if (line.rfind(key, 0) != 0 || line.size() <= key.size() || line[key.size()] != ' ')
        return false;
    value = trim(line.substr(key.size() + 1));
    return true;
}

}  // namespace

std::string_view sceneOfMode(std::string_view mode) {
    for (const ModeNames& m : kModes)
        if (m.mode == mode) return m.scene;
    return {};
}

std::string_view modeOfScene(std::string_view scene) {
    for (const ModeNames& m : kModes)
        if (m.scene == scene) return m.mode;
    return {};
}

std::string_view selectedKeyOfMode(std::string_view mode) {
    for (const ModeNames& m : kModes)
        if (m.mode == mode) return m.selectedKey;
    return {};
}

std::string RideFile::fileName(std::string_view mode, int level) {
    return "ride-" + std::string(mode) + "-" + std::to_string(level) + ".scn";
}

std::string RideFile::text() const {
    // None of parse()'s keys begins this summary line, so its wording carries no data.
    std::string out = "# Pillion ride: " + mode + " level " + std::to_string(level) + ", ";
    if (mode == "career")
        out += "the best time left, " + fixed(timeLeft) + " s\n";
    else
        out += std::string(complete ? "complete" : "not complete") + " in " + fixed(time) + " s\n";
    out += "# ride-format " + std::to_string(kFormat) + "\n";
    out += "# riding-model " + std::to_string(ridingModel) + "\n";
    out += "# mode " + mode + "\n";
    out += "# level " + std::to_string(level) + "\n";
    out += "# bike " + std::to_string(bike) + "\n";
    out += std::string("# complete ") + (complete ? "yes" : "no") + "\n";
    if (mode == "career")
        out += "# best-time-left " + fixed(timeLeft) + "\n";
    else
        out += "# time " + fixed(time) + "\n";
    // The script goes last and has to begin with a command: parse() would read a leading `#` line
    // of it as one of the comments above.
    out += script;
    return out;
}

std::optional<RideFile> RideFile::parse(std::string_view text, std::string* problem) {
    auto refuse = [&](std::string why) -> std::optional<RideFile> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    // The limit is 16 MiB, checked before any line is read.
    if (text.size() > (std::size_t{16} << 20)) return refuse("too large to be a ride");
    RideFile ride;
    ride.ridingModel = 0;  // unknown until a comment or the commands say
    bool sawMode = false, sawLevel = false, sawRiding = false, sawStart = false, sawTime = false;
    bool inScript = false;
    std::string_view startScene;
    int selected[std::size(kModes)] = {0, 0, 0};  // as the launch stores them
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        std::string_view line = trim(raw);
        if (line.find('\0') != std::string_view::npos) return refuse("not a text file");
        // Only `#` lines above the first command are facts; later ones stay in the script.
        if (!inScript && !line.empty() && line.front() == '#') {
            std::string_view c = trim(line.substr(1)), v;
            int n = 0;
            double x = 0;
            if (field(c, "riding-model", v) && number(v, n)) sawRiding = true, ride.ridingModel = n;
            // An unknown mode counts as not given, so the start command decides instead.
            if (field(c, "mode", v) && !sceneOfMode(v).empty()) sawMode = true, ride.mode = v;
            if (field(c, "level", v) && number(v, n) && n >= 0) sawLevel = true, ride.level = n;
            if (field(c, "bike", v) && number(v, n)) ride.bike = n;
            if (field(c, "complete", v)) ride.complete = v == "yes";
            if (field(c, "time", v) && number(v, x)) sawTime = true, ride.time = x;
            if (field(c, "best-time-left", v) && number(v, x)) ride.timeLeft = x;
            continue;
        }
        if (!line.empty()) inScript = true;
        if (inScript) {
            // The raw line is kept, indentation included, and a last line without a newline gains
            // one.
            ride.script.append(raw);
            ride.script.push_back('\n');
        }
        // What the commands themselves say: the scene launched, the level selected.
        std::string_view v;
        if (field(line, "start", v)) {
            // The first start names the scene. A later one is still in the script but changes
            // nothing here.
            if (sawStart) continue;
            sawStart = true;
            startScene = v;
        }
        // Only stores ahead of the start count, the last one winning: "store int
        // StuntSelectedlevel 4" and then "start StuntMode" reads as stunt level 4.
        for (std::size_t m = 0; m < std::size(kModes) && !sawStart; ++m) {
            int n = 0;
            std::string prefix = "store int " + std::string(kModes[m].selectedKey);
            if (field(line, prefix, v) && number(v, n)) selected[m] = n;
        }
    }
    if (!sawMode) {
        if (modeOfScene(startScene).empty())
            return refuse("it starts no level: a ride starts StuntMode, RaceMode or GamePlay");
        ride.mode = modeOfScene(startScene);
    }
    if (!sawLevel)
        for (std::size_t m = 0; m < std::size(kModes); ++m)
            if (kModes[m].mode == ride.mode) ride.level = selected[m];
    // A level comment below 0 was already ignored, so a negative level can only come from a store
    // command.
    if (ride.level < 0)
        return refuse("its level " + std::to_string(ride.level) + " is no level");
    else if (ride.hasInputs() && sceneOfMode(ride.mode) != startScene) {
        return refuse("it says " + ride.mode + " but starts " +
                      (startScene.empty() ? std::string("no scene") : std::string(startScene)));
    }
    // A recording made without the comments is ridden on the model of the build reading it.
    if (!sawRiding) ride.ridingModel = sawMode ? 0 : kRidingModel;
    if (!sawTime && ride.hasInputs()) ride.time = 0;
    return ride;
}
