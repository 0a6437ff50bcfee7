#pragma once
#include <memory>
#include <string>

#include "platform/World.h"

namespace client {

class Programs;

/// Draws the 3D world the scene holds: procedural models for what its Visuals name, lit by
/// the sun under a sky with distance fog, seen from the chase camera (or a cut-scene camera),
/// with blob shadows and particle effects. OpenGL ES 3 (WebGL 2 alike).
class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    /// The GL resources: the world's program (through `programs`), buffers, the sky's mesh.
    bool init(Programs& programs, std::string* error);
    /// Builds the models of the world's scene ahead of the first draw: CPU work alone, no GL,
    /// so it may run on another thread while the window opens and `init` makes the GL
    /// resources (and nothing else touches the world).
    void prepare(engine::World& world);
    /// Clears the frame and draws the world into it; UI goes on top afterwards.
    void draw(engine::World& world, int width, int height);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace client
