#pragma once
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Axis.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace engine {

class Control;

/// One thing a player did to the screen, as every input path reports it (the scenario
/// runner, the window and browser clients, the built-in rider): a recorder turns these into
/// script lines.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct InputEvent {
    enum class Kind { PointerDown, PointerUp, Press, Slide, Touch };
    Kind kind = Kind::Press;
    GameObject target;
    float value = 0;  ///< a slide's value
    // A touch's report for the next frame.
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;
};

struct Touch {
    int fingerId = 0;
    Vec2 position;       ///< screen pixels, origin at the bottom left
    Vec2 deltaPosition;  ///< movement since the position the previous frame saw
    TouchPhase phase = TouchPhase::Began;
};

/// The touches a frame sees. A backend reports each finger's phase and position for the
/// next frame; a touch that is not reported again stays where it is as stationary, and an
/// ended or canceled touch is gone after its frame.
class Input {
public:
    int touchCount() const { return int(touches_.size()); }
    /// Touch i of this frame, in the platform's order (the order fingers went down). An
    /// index past touchCount() reads as a touch that never moved, never an out-of-range read.
    const Touch& getTouch(int i) const {
        static const Touch none{};
        return i >= 0 && size_t(i) < touches_.size() ? touches_[size_t(i)] : none;
    }

    // Backend side.
    /// Sets what FINGER reports for the next frame; false when it already reported.
    bool report(int fingerId, TouchPhase phase, Vec2 position);
    bool hasReport(int fingerId) const;
    /// Stage 2 of a frame: the reports become this frame's touches.
    void beginFrame();
    /// After the frame: ended touches go, the rest are held as stationary.
    void endFrame();
    void clear();

    // The axes, from the riding controls held down.
    /// The sum of the values of the held controls of `axis` whose objects are active in the
    /// hierarchy, held in [-1, 1]; 0 when nobody holds one.
    float axis(Axis axis) const;
    /// Kept by Control itself as it goes from free to held and back.
    void hold(Control& control);
    void forget(Control& control);
    const std::vector<Control*>& heldControls() const { return held_; }

    /// Sees every input event the platform's input calls carry out (see PlayerInput.h).
    using Observer = std::function<void(const InputEvent&)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    /// Another observer beside that one (the game's own ride keeper): it sees the same
    /// events, after it. Returns its number for `unwatch`.
    int watch(Observer observer) {
        watchers_.push_back({++lastWatcher_, std::move(observer)});
        return lastWatcher_;
    }
    void unwatch(int id) {
        for (size_t i = 0; i < watchers_.size(); ++i)
            if (watchers_[i].first == id) watchers_.erase(watchers_.begin() + long(i));
    }
    void notify(const InputEvent& event) const {
        if (observer_) observer_(event);
        for (const auto& w : watchers_) w.second(event);
    }

private:
    struct Report {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    std::vector<Touch> touches_;
    std::vector<Report> reports_;
    std::vector<Control*> held_;  // in the order they were pressed
    Observer observer_;
    std::vector<std::pair<int, Observer>> watchers_;
    int lastWatcher_ = 0;
};

}  // namespace engine
