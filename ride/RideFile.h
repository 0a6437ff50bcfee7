#pragma once
#include <optional>
#include <string>
#include <string_view>

/// A kept ride: the player's inputs from the start of a level to its end, as a scenario
/// script that `pillion scenario` replays, with what the game knows of it in `#` comments
/// at the top (the mode and level, the time, whether it completed, the riding model it was
/// ridden on). Career levels keep their best time left alone: no inputs, no ghost.
struct RideFile {
    /// The riding model the game rides on now. A ride kept on another one would not follow
    /// the same road: its time still counts, its ghost and its replay do not show.
    static constexpr int kRidingModel = 1;
    /// The layout of the comments this game writes.
    static constexpr int kFormat = 1;

    std::string mode;  ///< "career", "stunt" or "race"
    int level = 0;     ///< the mode's 0-based level index
    bool complete = false;
    /// Seconds of game time from the level's start to its end (stunt and race).
    double time = 0;
    /// Career: the countdown's seconds left at the finish.
    double timeLeft = 0;
    int ridingModel = kRidingModel;
    int bike = 0;  ///< the selected bike it was ridden on
    /// The script itself, from its first command on (the comments above are not in it).
    std::string script;

    /// The file as this game writes it: the comments, then the script.
    std::string text() const;
    /// Reads a ride file, or a recording of `pillion autoplay --record` or `play --record`:
    /// what the comments say (a recording without them is read from its commands), and the
    /// script. Empty, with `problem`, when it is no ride of this game.
    static std::optional<RideFile> parse(std::string_view text, std::string* problem);

    /// "ride-stunt-0.scn": the save folder's file of a mode's level.
    static std::string fileName(std::string_view mode, int level);
    /// Stunt and race rides can be ridden against; career keeps a time only.
    bool hasInputs() const { return mode != "career"; }
    /// Whether this one replays on the game as built.
    bool replays() const { return ridingModel == kRidingModel && !script.empty(); }
};

/// The level scene of a mode ("StuntMode"), and the mode of a level scene; empty when none.
std::string_view sceneOfMode(std::string_view mode);
std::string_view modeOfScene(std::string_view scene);
/// The store key of a mode's selected level.
std::string_view selectedKeyOfMode(std::string_view mode);
