#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/World.h"

namespace client {

/// A UI rectangle as drawn this frame, in pixels (origin bottom left), for hit-testing.
struct UiHit {
    engine::GameObject object;
    float x, y, w, h;
};

/// Draws the 3D world the scene holds (the WorldRenderer: models, sky, light, camera), and the
/// legacy full-screen test-ad card. OpenGL ES 3 (the same code serves WebGL 2).
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// False (with `error`) when the GL resources or the font cannot be made.
    bool init(const std::string& fontPath, std::string* error);
    void draw(engine::World& world, int width, int height);
    /// Overlays drawn above everything (test ads): a dimmed full-screen card with text.
    void drawCard(int width, int height, const std::string& title, const std::string& line);
    /// A labelled test-ad view (banner, medium rectangle) in pixels.
    void drawAdView(int width, int height, float x, float y, float w, float h,
                    const std::string& text);
    /// The UI rectangles of the last frame, topmost last.
    const std::vector<UiHit>& hits() const { return hits_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<UiHit> hits_;
};

}  // namespace client
