#pragma once
#include <map>
#include <optional>
#include <string>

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
    explicit Rider(Mode mode) : mode_(mode) {}
    static std::optional<Mode> forScene(const std::string& scene);

    void act(engine::World& w, Hands& hands);

private:
    struct Screen;
    void hold(Hands& hands, const Screen& screen, const char* axis, float sign, bool want);
    void steer(Hands& hands, const Screen& screen, float bearing);

    Mode mode_;
    bool calledBack_ = false;  // the phone is answered once
    int steering_ = 0;         // -1 left, 0 none, 1 right
    float stuck_ = 0;          // seconds of throttle without moving
    float reversing_ = 0;      // seconds of backing off left
    /// The controls this rider holds, by axis and direction.
    std::map<std::string, engine::GameObject> held_;
};

}  // namespace app
