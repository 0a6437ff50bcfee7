#pragma once
#include <vector>

#include "platform/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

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

private:
    struct Report {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    std::vector<Touch> touches_;
    std::vector<Report> reports_;
};

}  // namespace engine
