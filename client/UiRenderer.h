#pragma once
#include <memory>
#include <string>
#include <vector>

#include "client/Renderer.h"
#include "platform/World.h"
#include "ui/Layout.h"

namespace client {

class Programs;

/// Draws the screen-space UI from the same layout the layout tool prints: panels, buttons,
/// sliders, images, the riding controls' icons and pressed states, texts fitted to their
/// boxes, then the test ads. Everything of a frame goes into one persistent vertex buffer
/// and one draw call per pass; nothing is allocated per frame once warm.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Reads the font and bakes its glyphs into an atlas in memory: no GL, so it may run on
    /// another thread while the window opens. False (and why) when the font cannot be read.
    bool bake(const std::string& fontPath, std::string* error);
    /// The shaders, buffers and the baked atlas's texture, in the current GL context.
    bool init(Programs& programs, std::string* error);
    /// Lays the world's UI out on the screen and draws it; `seconds` of real time passed
    /// since the last call (for fades and ad countdowns).
    void draw(const engine::World& world, const ui::Screen& screen, float seconds);
    /// The test ads above everything: the banner and medium rectangle at their placements,
    /// a full-screen ad ("interstitial", "rewarded", "appopen") when one is showing; on a
    /// screen below the floor, the cover that says so over them all.
    void drawAds(const ui::Screen& screen, const std::vector<ui::AdPlacement>& views,
                 const std::string& fullScreen);
    /// A strip above the bottom of the screen saying what is on it (a replay and how to
    /// skip it), over the world's own UI.
    void drawCaption(const ui::Screen& screen, const std::string& text);
    /// What takes touches, as drawn, bottom first (pixels, origin bottom left): controls not
    /// blocked by an open panel, and the open panel itself.
    const std::vector<UiHit>& hits() const { return hits_; }
    const ui::Layout& layout() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<UiHit> hits_;
};

}  // namespace client
