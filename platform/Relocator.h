#pragma once
#include <vector>

#include "platform/Behaviour.h"

namespace engine {

/// Lets one prop serve several levels of a scene: when the scene starts, its object moves
/// to the first of its anchors that is active in the hierarchy (the anchor inside the level
/// content the scene's controller switched on). With no anchor active it stays where the
/// scene put it. Scene wiring only; it holds no rule of the game.
class Relocator final : public Behaviour {
    PILLION_BEHAVIOUR(Relocator)
public:
    std::vector<GameObject> anchors;

    void start() override {
        for (const GameObject& a : anchors) {
            if (!a.exists() || !a.activeInHierarchy()) continue;
            gameObject().setPosition(a.position());
            gameObject().setRotation(a.rotation());
            return;
        }
    }
    void reflect(Reflector& r) override { r.field("anchors", anchors); }
};

}  // namespace engine
