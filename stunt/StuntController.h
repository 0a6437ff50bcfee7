#pragma once
#include <string>
#include <vector>

#include "level/LevelController.h"
#include "platform/Behaviour.h"

/// One stunt level: its course, the bike's start pose and the seconds allowed.
struct Level_Att {
    engine::GameObject LevelObject;
    engine::GameObject spawnpoints;
    float time = 0;

    void reflect(engine::Reflector& r) {
        r.field("LevelObject", LevelObject);
        r.field("spawnpoints", spawnpoints);
        r.field("time", time);
    }
};

/// Who has ended the running stunt level. The first end shown is the level's end: only the
/// kind of trigger that showed it may show it again (a second touch of the finish, a second
/// fall into the water), and the countdown never ends a level that already has an end.
enum class StuntEnd : int { None = 0, Finish = 1, FailureVolume = 2, Timeout = 3 };

/// Runs one stunt level in "StuntMode": shows the selected course, puts the bike on its start
/// pose, counts the level's time down from the first frame and leaves the level. The stunt
/// triggers reach the scene's objects through `instance`.
class StuntController : public LevelController {
    PILLION_BEHAVIOUR(StuntController)
public:
    static engine::StaticRef<StuntController> instance;
    /// The controller of the running stunt level, for the triggers; null (reported once as a
    /// set-up fault) when the scene has none.
    static StuntController* running();

    std::vector<Level_Att> levels;
    engine::GameObject player;
    engine::GameObject playerBike;
    engine::GameObject img;
    engine::GameObject biker;
    engine::GameObject bikermodel;
    engine::GameObject dropplayer;
    engine::Ref<engine::Slider> Slider;
    float value = 0;
    engine::GameObject Slider1;
    engine::GameObject bike1;
    engine::GameObject bike2;
    engine::GameObject bike3;
    engine::Ref<engine::Animator> gate;
    engine::GameObject sitting1;
    engine::GameObject stand1;
    bool isStop = false;
    engine::Ref<engine::TextLabel> timerTxT;

    void awake() override;
    void start() override;
    void update() override;
    void reflect(engine::Reflector& r) override;

    void DisplayTime(float timetodisplay);
    void next();
    void Home();
    void timestop();
    void timeresume();
    /// The passenger of stunt level index 3 walks to the bike during a fade and is seated.
    void walking();

    /// The record of the selected stunt level; record 0 (with one error line) when the stored
    /// index has none. Null only when the scene has no records at all.
    Level_Att* selectedRecord();
    /// True while `by` may still end the level: nothing has ended it yet, or `by` is the
    /// trigger that did (the countdown never ends it twice).
    bool mayEnd(StuntEnd by) const { return end.mayEnd(int(by), true); }
    /// Records that `by` ends the level now; false (and nothing recorded) when another end
    /// came first.
    bool claimEnd(StuntEnd by) { return end.claim(int(by), true); }
    StuntEnd levelEnd() const { return StuntEnd(end.first); }

private:
    engine::Sequence seatPassenger();

    float minutes = 0;
    float seconds = 0;
    float time = 0;
    CountdownText countdown_;
    /// A `StuntEnd` (scripts read it as `ending`); every stunt end may repeat.
    LevelEnd end;
};
