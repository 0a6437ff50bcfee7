#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "progress/Gamemanager.h"

/// What the career, stunt and race controllers have in common by the rules of a level: the
/// objects the triggers switch (engine sounds, the end panels, the riding controls, the bike
/// models), the bike shown, and the ways out of a level. Each controller keeps its own name,
/// its own fields and operations, and the rules in which the modes differ.
class LevelController : public engine::Behaviour {
public:
    /// How long the device buzzes as the level complete panel shows (where it vibrates).
    static constexpr int kFinishVibration = 80;

    engine::GameObject hightsound;
    engine::GameObject lowsound;
    engine::GameObject idlesound;
    engine::GameObject levelComplete;
    engine::GameObject levelFailed;
    engine::GameObject playerUI;
    std::vector<engine::GameObject> Bikes;

    /// Switches the three engine sounds, high, low and idle in that order.
    void engineSounds(bool on);
    /// The bike object at `SelectedVehicle`, read now; bike 0 (with one error line) when the
    /// stored index has none, an empty handle when the scene has no bikes.
    engine::GameObject selectedBike();
    /// The `restart` button: the time scale back to 1, an interstitial, the level's scene
    /// again. The same in every mode.
    void restart();

protected:
    /// The record of the mode's selected level (the stored index `selected`) in `levels`.
    /// An index without a record gives record 0 and says so in an error line ("<key> N has
    /// no <mode> level record; <fallback>"); with `reported`/`reportedValue`, only once per
    /// bad value, for a caller that asks every frame. Null, reported as a set-up fault, when
    /// the scene has no records at all.
    template <class Record>
    Record* recordAt(std::vector<Record>& levels, StoredInt Gamemanager::*selected,
                     const char* mode, const char* fallback, bool* reported = nullptr,
                     int* reportedValue = nullptr);

    /// The fade of a passenger's walk to the bike: 0.1 s on, the fade image's "Fade" starts
    /// ("True" in the log), then `seat` runs as the next sequence. `image` is a field of the
    /// controller, read when the fade starts.
    engine::Sequence fadeToSeat(const engine::GameObject& image,
                                std::function<engine::Sequence()> seat);

    /// `next`: the time scale back to 1, the mode's selected level one on (and its unlocked
    /// count with it when the level was the highest open one), an interstitial and the
    /// medium rectangle, then the mode's level selection.
    void nextLevel(StoredInt Gamemanager::*selected, StoredInt Gamemanager::*unlocked,
                   const char* selectionScene);
    /// `Home`: the time scale back to 1, an interstitial, then the main menu; stunt also hides
    /// the medium rectangle on the way.
    void goHome(bool hideMediumRectangle);
    /// The pause of a pause panel with an ad: sounds off, an interstitial, the medium
    /// rectangle, `note` in the log (when given), time scale 0.
    void pauseWithAds(const char* note = nullptr);
    /// Back from that pause: sounds on, the medium rectangle hidden, time scale 1.
    void resumeFromAds();
};

template <class Record>
Record* LevelController::recordAt(std::vector<Record>& levels, StoredInt Gamemanager::*selected,
                                  const char* mode, const char* fallback, bool* reported,
                                  int* reportedValue) {
    if (levels.empty()) {
        runtime().fault(std::string(typeName()) + ".levels",
                        std::string("no ") + mode + " level records");
        return nullptr;
    }
    const StoredInt& stored = *Gamemanager::instance.*selected;
    int index = stored;
    if (index >= 0 && size_t(index) < levels.size()) return &levels[size_t(index)];
    if (!reported || !*reported || *reportedValue != index) {
        if (reported) {
            *reported = true;
            *reportedValue = index;
        }
        logError(std::string(stored.key()) + " " + std::to_string(index) + " has no " + mode +
                 " level record; " + fallback);
    }
    return &levels[0];
}

/// How a level has ended: nothing yet, or the first end shown (a controller's own ids,
/// above 0). A completion and a failure never both show; the same end shows again only
/// where the rules let it repeat (a second touch of the stunt finish, a resume after a
/// time-out that runs out again).
class LevelEnd {
public:
    /// True while `by` may still end the level.
    bool mayEnd(int by, bool repeats) const { return first == 0 || (repeats && by == first); }
    /// Records that `by` ends the level now; false (and nothing recorded) when it may not.
    bool claim(int by, bool repeats) {
        if (!mayEnd(by, repeats)) return false;
        first = by;
        return true;
    }
    /// The first end's id, 0 while the level runs; a plain number, so scripts can read it.
    int first = 0;
};

/// "{0:00}: {1:00}": whole minutes and seconds, each at least two digits.
std::string formatTimer(float minutes, float seconds);
/// The countdown label for `left` seconds: the display rounds up (59.3 s left reads 01: 00)
/// and shows 0 and below as 00: 00. Stores the whole minutes and seconds shown.
std::string countdownText(float left, float& minutes, float& seconds);

/// A countdown label's text, formatted only when the whole minutes or seconds it shows
/// change (once a second) rather than every frame.
class CountdownText {
public:
    /// Writes into `text` what countdownText gives for `left` (only when `text` differs);
    /// stores the whole minutes and seconds shown.
    void show(std::string& text, float left, float& minutes, float& seconds);

private:
    float minutes_ = -1;
    float seconds_ = -1;
    std::string text_;
};
