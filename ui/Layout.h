#pragma once
#include <string>
#include <vector>

#include "platform/World.h"
#include "ui/Screen.h"
#include "ui/TextFit.h"

namespace ui {

/// What a UI rectangle is to the player.
enum class Kind { Button, Slider, Control, Label, Image, Panel };
const char* toString(Kind kind);

/// One UI rectangle active in the hierarchy, laid out on a screen.
struct Element {
    engine::GameObject object;
    Kind kind = Kind::Panel;
    Box rect;
    /// Where its children anchor: its rectangle, but within the safe area for the canvas
    /// and for what fills the whole screen.
    Box content;
    /// The nearest UI ancestor's index, or -1.
    int parent = -1;
    /// Pixels per dp for it and what it holds: the screen's unit, less where a rectangle
    /// kept clear of the ads had to shrink to fit beside them.
    float unit = 1;
    /// Acts on a touch: buttons, sliders, riding controls and drag areas.
    bool touch = false;
    /// Outside the open modal panel (which takes every touch).
    bool blocked = false;
    /// An open modal panel.
    bool open = false;
    /// Labels: the text as it is drawn; `fits` is false when it (or the widest text the
    /// label is given while it runs) overflows its box.
    FittedText text;
    bool fits = true;
};

/// Lays out every UI rectangle of a world on a screen: anchored placements inside the safe
/// area, texts fitted to their boxes, open modal panels above the rest and taking the
/// touches. The client draws and hit-tests with the same result; `pillion layout` prints it.
/// Keeps its buffers between calls, so laying out every frame allocates nothing once warm.
class Layout {
public:
    explicit Layout(const Font& font) : font_(font) {}

    void compute(const engine::World& world, const Screen& screen);

    /// Every element in hierarchy order.
    const std::vector<Element>& elements() const { return elements_; }
    /// Element indices from the bottom of the drawing to the top.
    const std::vector<int>& drawOrder() const { return order_; }
    /// The open modal panels' indices, bottom first; the last one takes the touches.
    const std::vector<int>& openPanels() const { return open_; }
    /// The topmost element under a point (pixels, y down) that takes touches there: a
    /// control that is not blocked, or the open panel itself (which swallows the touch).
    /// Nothing, on a screen below the floor (see covered).
    const Element* topmostAt(float x, float y) const;
    /// The screen is below the smallest the game is laid out for: a cover hides the game
    /// and every element is blocked.
    bool covered() const { return covered_; }
    /// Whether `index` is `ancestor` or lies inside it.
    bool within(int index, int ancestor) const;
    const Screen& screen() const { return screen_; }

private:
    const Font& font_;
    Screen screen_;
    bool covered_ = false;
    std::vector<Element> elements_;
    std::vector<int> order_;
    std::vector<int> open_;
    std::vector<int> layer_;
    struct Visit {
        engine::Serial serial;
        int ui;
    };
    std::vector<Visit> stack_;
};

/// "/Canvas/Settings/Close": the object's name after its ancestors'.
std::string pathOf(engine::GameObject object);

}  // namespace ui
