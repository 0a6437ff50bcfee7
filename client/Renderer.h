#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/World.h"

namespace client {

class Programs;
class WorldRenderer;

/// A UI rectangle as drawn this frame, in pixels (origin bottom left), for hit-testing.
struct UiHit {
    engine::GameObject object;
    float x, y, w, h;
};

/// Draws the 3D world the scene holds (the WorldRenderer: models, sky, light, camera); the UI
/// goes on top of it (UiRenderer). OpenGL ES 3 (the same code serves WebGL 2).
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// False (with `error`) when the GL resources cannot be made.
    bool init(Programs& programs, std::string* error);
    /// See WorldRenderer::prepare.
    void prepare(engine::World& world);
    void draw(engine::World& world, int width, int height);

private:
    std::unique_ptr<WorldRenderer> world_;
};

}  // namespace client
