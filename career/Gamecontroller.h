#pragma once
#include <string>
#include <vector>

#include "level/LevelController.h"
#include "platform/Behaviour.h"

/// One career level: its content, the bike's start pose, the mission text and its time.
struct Level_Attributes {
    engine::GameObject LevelObject;
    engine::GameObject spawnpoints;
    std::string levelinstruction;
    float time = 0;

    void reflect(engine::Reflector& r) {
        r.field("LevelObject", LevelObject);
        r.field("spawnpoints", spawnpoints);
        r.field("levelinstruction", levelinstruction);
        r.field("time", time);
    }
};

class Gamecontroller;

/// Who plays whom in one career level, as the controller's fields name them: the phone
/// call's cut-scene, the client who calls and walks to the bike, the seat the client takes,
/// and for the shared drop-off its volume and the figure standing at the destination. A
/// level without a passenger leaves them all empty; the first level's last drop-off is a
/// stage of its own and has no entry here.
struct Casting {
    using Field = engine::GameObject Gamecontroller::*;
    Field cut = nullptr;
    Field client = nullptr;
    Field seat = nullptr;
    Field dropVolume = nullptr;
    Field dropped = nullptr;
    /// The log lines the walk to the bike and the drop-off write, where a level has them.
    const char* walkNote = nullptr;
    const char* dropNote = nullptr;
};

/// Runs one career level in "GamePlay" and is the hub the mission triggers reach through
/// `instance`: it prepares the selected level, runs its countdown and leaves the level.
class Gamecontroller : public LevelController {
    PILLION_BEHAVIOUR(Gamecontroller)
public:
    static engine::StaticRef<Gamecontroller> instance;

    engine::Ref<engine::TextLabel> instruction;
    std::vector<Level_Attributes> levels;
    engine::GameObject player;
    engine::GameObject playerBike;
    engine::GameObject sitingplayer1;
    engine::GameObject sitingplayer2;
    engine::GameObject img;
    engine::GameObject loadingads;
    engine::Ref<engine::Slider> Slider;
    engine::GameObject Slider1;
    float value = 0;
    engine::GameObject mobile;
    bool isStop = false;
    engine::Ref<engine::TextLabel> timerTxT;
    engine::GameObject Instructionpanel;
    engine::GameObject cutscenelvl1;
    engine::GameObject cutscene_2lvl1;
    engine::GameObject lvl1player;
    engine::GameObject lvl1player2;
    engine::GameObject PlayerOn1;
    engine::GameObject PlayerOn2;
    engine::GameObject trigger1;
    engine::GameObject trigger2;
    engine::GameObject trigger3;
    engine::GameObject lvl2cut1;
    engine::GameObject lvl2player1;
    engine::GameObject dropplayer1;
    engine::GameObject lvl2trigger2;
    engine::GameObject lvl3cut1;
    engine::GameObject lvl3player1;
    engine::GameObject dropplayer2;
    engine::GameObject lvl3trigger2;
    engine::GameObject lvl4cut1;
    engine::GameObject lvl4player1;
    engine::GameObject dropplayer3;
    engine::GameObject lvl4trigger1;
    engine::GameObject lvl6cut1;
    engine::GameObject lvl6player1;
    engine::GameObject dropplayer6;
    engine::GameObject lvl6trigger1;

    void awake() override;
    void start() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    void DisplayTime(float timetodisplay);
    void next();
    void Home();
    void timestop();
    void timeresume();

    // Phone cut-scenes and the walk to the bike.
    void mobilebutton();
    void lvl1cutscene();
    void lvl2cutscene();
    void lvl3cutscene();
    void lvl4cutscene();
    void lvl6cutscene();
    void walking();

    /// The record of the selected level; record 0 (with one error line) when the stored
    /// index has none. Null only when the scene has no records at all.
    Level_Attributes* selectedRecord();
    /// The casting of career level `level` (by index); null for an index no level has.
    static const Casting* casting(int level);
    /// The casting of the level the progress store has selected, or null.
    static const Casting* selectedCasting();

    /// A level ends once: whichever of the completion and the countdown's failure comes
    /// first wins. Completes the level (panel, interstitial, countdown stopped) unless it
    /// has already ended; true when this call completed it.
    bool completeLevel();
    bool hasCompleted() const { return completed; }
    bool hasFailed() const { return failed; }
    /// Seconds left on the countdown.
    float timeLeft() const { return time; }

private:
    engine::Sequence cutscene(engine::GameObject cut, engine::GameObject client);
    /// Plays level `level`'s phone call, where it has one.
    void callCutscene(int level);
    engine::Sequence fade();
    /// The career's ends: the completion shows once; the time-out shows again when a resume
    /// lets the countdown run out again.
    enum class End { Completion = 1, Timeout = 2 };
    bool claimEnd(End by);

    float minutes = 0;
    float seconds = 0;
    float time = 0;
    CountdownText countdown_;
    bool completed = false;
    bool failed = false;
};
