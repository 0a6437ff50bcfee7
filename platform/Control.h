#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Axis.h"
#include "platform/Component.h"

namespace engine {

/// Who holds a control down: a finger id, a key, a script's pointer. Any number of holders
/// may hold one control; it is held while at least one does.
using Holder = int64_t;

/// An on-screen riding control: while held and active in the hierarchy it adds `value` to
/// its input axis (throttle, brake, steer, lean). The bike reads the axes, so
/// whoever holds the control (a touch, a key, a script, a built-in rider) drives it alike.
class Control final : public Component {
public:
    static constexpr const char* kTypeName = "Control";
    const char* typeName() const override { return kTypeName; }
    ~Control() override;

    Axis axis;
    float value = 1;

    /// True when this press took the control from free to held.
    bool press(Holder holder);
    /// True when this release left the control free.
    bool release(Holder holder);
    bool held() const { return !holders_.empty(); }
    bool heldBy(Holder holder) const;
    /// Lets go of every holder (the client's focus was lost, the window closed).
    void releaseAll();

private:
    std::vector<Holder> holders_;
};

}  // namespace engine
