#pragma once
#include <vector>

#include "platform/World.h"

namespace client {

using engine::Vec3;

/// The solid boxes of a scene as this frame holds them (free bodies, which tumble past, left
/// out), for what the client itself needs to know of the geometry: where a camera may stand,
/// where the ground lies under a body.
class SceneQuery {
public:
    struct Box {
        Vec3 centre;
        Vec3 axis[3];  // unit axes of the box
        Vec3 half;
        engine::Serial object = 0;
        /// Not a collider but what a model draws beyond one (the band of a building's door
        /// awnings): counted only by the queries that ask for what is drawn.
        bool drawnOnly = false;
    };

    /// Gathers the solid colliders of objects active in the hierarchy (no triggers).
    void refresh(engine::World& world);
    /// Distance along the unit direction `dir` from `from` to the first solid surface within
    /// `maxDistance`, skipping boxes of `ignore` and its children; maxDistance if none. With
    /// `drawn`, a box reaches as far as its model is drawn (awnings included): what a camera
    /// must not pass through.
    float raycast(Vec3 from, Vec3 dir, float maxDistance, engine::GameObject ignore = {},
                  bool drawn = false) const;
    /// True when `p` lies inside some solid box grown by `margin` (and with `drawn`, by what
    /// its model draws beyond it).
    bool inside(Vec3 p, float margin = 0, bool drawn = false) const;
    /// Height of the first surface below `p` (within `depth`), or `fallback`.
    float groundBelow(Vec3 p, float depth, float fallback, engine::GameObject ignore = {}) const;
    const std::vector<Box>& boxes() const { return boxes_; }

private:
    bool ignored(const Box& b, engine::GameObject ignore) const;
    std::vector<engine::Collider*> colliders_;
    std::vector<Box> boxes_;
    size_t seenObjects_ = 0;
    engine::WorldId seenWorld_ = 0;
    std::string seenScene_;
};

}  // namespace client
