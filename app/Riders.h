#pragma once
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/World.h"

/// The built-in rider: plays a level the way a player would, looking only at what the screen
/// shows (the guidance arrow, the distance and the speedometer, the panels and their buttons)
/// and moving only the player's own controls and buttons.
namespace app {

/// What the rider's hands can do on the screen.
class Hands {
public:
    virtual ~Hands() = default;
    /// A finger goes down on (lifts from) a riding control.
    virtual void pointer(engine::GameObject control, bool down) = 0;
    /// A tap on a button; false when it could not be tapped.
    virtual bool press(engine::GameObject button) = 0;
};

/// Hands that act on the world at once, through the engine's input calls.
class DirectHands final : public Hands {
public:
    explicit DirectHands(engine::World& world) : world_(world) {}
    void pointer(engine::GameObject control, bool down) override;
    bool press(engine::GameObject button) override;

private:
    engine::World& world_;
};

/// The visible, tappable button whose binding runs `op` (with `arg`, when given), or empty.
engine::GameObject findButton(engine::World& w, const std::string& op,
                              std::optional<int> arg = std::nullopt);
/// Taps that button with `hands`; false when the screen shows none.
bool tap(engine::World& w, Hands& hands, const std::string& op,
         std::optional<int> arg = std::nullopt);
/// Taps it through the engine's input calls.
bool tap(engine::World& w, const std::string& op, std::optional<int> arg = std::nullopt);
/// Runs `s` seconds of frames.
void seconds(engine::World& w, double s);

/// Rides the running level: between two frames, looks at the screen and moves its hands.
class Rider {
public:
    enum class Mode { Career, Stunt, Race };
    /// A rider that rides on what the HUD showed `lagFrames` frames ago, as a person reacts
    /// to what they see a little late; 0 rides on the frame's own.
    /// `lagFrames`: it sees the screen that many frames late; `coarse`: it reads the arrow's
    /// angle only to the nearest 45 degrees.
    explicit Rider(Mode mode, int lagFrames = 0, bool coarse = false)
        : mode_(mode), lagFrames_(lagFrames), coarse_(coarse) {}
    static std::optional<Mode> forScene(const std::string& scene);

    /// Once a frame: taps what asks for a tap, reads the HUD and rides on the reading due.
    void act(engine::World& w, Hands& hands);

private:
    /// What the rider reads off the screen in one frame: the riding controls on it and the
    /// guidance HUD.
    struct Screen {
        struct Shown {
            engine::GameObject object;
            std::string axis;
            float value = 0;
        };
        std::vector<Shown> controls;
        bool guided = false;
        float bearing = 0;    // degrees, positive to the right
        float distance = 0;   // metres along the way to the place the rider is sent to
        float turnIn = -1;    // metres to the turn the prompt announces; -1 when none
        int turnSide = 0;     // the side of that turn: -1 left, 1 right
        bool warned = false;  // the HUD warns of a turn too sharp for this speed
        bool stop = false;    // the stop sign
        float speed = 0;      // metres per second, as the speedometer shows it
        float air = -1;       // seconds of the jump under way; -1 on the ground
        float swing = 0;      // degrees a second the arrow turns by, from the readings before

        explicit Screen(engine::World& w);
        engine::GameObject control(const char* axis, float sign) const;
    };
    /// What the screen shows now, as the rider guesses it from the reading due and the ones
    /// just before it: the way ahead nearer by the distance ridden meanwhile, the arrow gone
    /// on swinging as it was. The reading due itself when there is no lag.
    Screen anticipated(float frame) const;
    void ride(const Screen& screen, Hands& hands, float frame);
    void hold(Hands& hands, const Screen& screen, const char* axis, float sign, bool want);
    void steer(Hands& hands, const Screen& screen, float bearing, float frame);
    /// Steering on an arrow read only to the nearest 45 degrees.
    void steerByGlance(Hands& hands, const Screen& screen, float bearing, float frame);

    Mode mode_;
    int lagFrames_;
    bool coarse_;
    /// The readings of the last frames, oldest first, until they are due.
    std::deque<Screen> seen_;
    bool calledBack_ = false;  // the phone is answered once
    int steering_ = 0;         // -1 left, 0 none, 1 right
    int turning_ = 0;          // the side of a turn under way, read coarsely
    float nudging_ = 0;        // seconds left of a nudge against a drift
    float settle_ = 0;         // seconds left before the arrow is read again
    float nudge_ = 0.15f;      // seconds of the last nudge
    int lastNudge_ = 0;        // the side of the nudge before, until the arrow reads ahead
    float stuck_ = 0;          // seconds of throttle without moving
    float reversing_ = 0;      // seconds of backing off left
    /// The controls this rider holds, by axis and direction.
    std::map<std::string, engine::GameObject> held_;
};

}  // namespace app
