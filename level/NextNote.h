#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Component.h"

/// The level-complete panel's note on what its NEXT does: NEXT is what records a completed
/// level and opens the one after it, so the panel says which ("NEXT opens level 3"), read
/// from the mode's selected level in the store. It changes no rule.
class NextNote final : public engine::Behaviour {
    PILLION_BEHAVIOUR(NextNote)
public:
    /// The store key of the mode's selected level (0-based).
    std::string selectedKey;
    /// Levels in the mode.
    int levels = 6;
    engine::Ref<engine::TextLabel> label;

    void update() override;
    void reflect(engine::Reflector& r) override;

    /// What the note says after the level at `selected` (0-based) of a mode of `levels`.
    static std::string textFor(int selected, int levels);
};
