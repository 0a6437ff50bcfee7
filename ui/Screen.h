#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AdSdk.h"

namespace ui {

/// A rectangle in pixels, origin at the screen's top left, y down.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    float right() const { return x + w; }
    float bottom() const { return y + h; }
    bool contains(float px, float py) const {
        return px >= x && px <= right() && py >= y && py <= bottom();
    }
    /// True when the two share more than a hair (touching edges do not count).
    bool overlaps(const Box& o, float slack = 0.5f) const {
        return x + slack < o.right() && o.x + slack < right() && y + slack < o.bottom() &&
               o.y + slack < bottom();
    }
    bool inside(const Box& o, float slack = 0.5f) const {
        return x + slack >= o.x && y + slack >= o.y && right() <= o.right() + slack &&
               bottom() <= o.bottom() + slack;
    }
};

/// A display: its size in pixels and its pixel density (pixels per dp).
struct Screen {
    int width = 1280;
    int height = 720;
    float density = 1;

    /// The smallest screen the game is laid out for, in dp (a small phone held sideways);
    /// below it the screen shows a cover asking for more room instead of the game.
    static constexpr float kFloorWidth = 568, kFloorHeight = 320;
    bool belowFloor() const;
    /// The range `parse` takes.
    static constexpr int kMinWidth = 160, kMinHeight = 120, kMaxSide = 16384;
    static constexpr float kMinDensity = 0.5f, kMaxDensity = 8;
    /// "WxH" or "WxH@DENSITY"; nothing when malformed or out of range.
    static std::optional<Screen> parse(std::string_view text);
    std::string name() const;

    /// A window's screen: `width` x `height` pixels whose density follows the window's size
    /// as a phone's follows its screen's, so a large window shows large controls (a window
    /// of 2532x1170 pixels lays out as a 844x390 dp phone at density 3); never below the
    /// pixels per point the system gives it (`pixelRatio`, 2 on a high-density display).
    static Screen ofWindow(int width, int height, float pixelRatio);
    /// The phone screen, in dp, whose layout a window grows from.
    static constexpr float kPhoneWidth = 844, kPhoneHeight = 390;

    /// The size a window opens at on a display whose usable area is `usableWidth` x
    /// `usableHeight`: 1280x720 where that fits, else the largest 16:9 that fits, or the
    /// usable area itself where a 16:9 one would fall below the floor; never larger.
    struct Size {
        int width, height;
    };
    static Size windowFor(int usableWidth, int usableHeight);

    /// Where controls may go: the screen less the notch and home-indicator margins that
    /// long phones keep (a landscape phone of 2:1 or longer).
    Box safeArea() const;
    /// Pixels per layout unit: the density, grown on screens with room to spare so menus
    /// do not shrink to a corner of a tablet or a desktop window.
    float unit() const;
    /// An ad view's placement, at its format's standard size in dp (not grown with the
    /// layout) in its corner of the safe area (engine::kAdFormats): the banner (320x50) at
    /// the top right and the medium rectangle (300x250) at the bottom left. Empty for a
    /// full-screen format.
    Box placement(engine::AdFormat format) const;
    Box banner() const { return placement(engine::AdFormat::Banner); }
    Box mrec() const { return placement(engine::AdFormat::Mrec); }
    /// The safe area right of the medium rectangle and below the banner, less a small gap:
    /// where what must stay clear of the ads goes.
    Box besideAds() const;
};

/// An ad view as the screen holds it: its format, where it stands and whether it shows.
struct AdPlacement {
    engine::AdFormat format;
    Box box;
    bool visible = false;
};
/// Every view format's placement on `screen`, in the formats' order, shown as `visible` says:
/// what the layout check, the clients' drawing and their screen state all read.
std::vector<AdPlacement> adPlacements(const Screen& screen,
                                      const std::function<bool(engine::AdFormat)>& visible);

/// The displays the layout is checked on: a desktop window, one phone at density 1 and 3, a
/// longer phone at 2.75, a tablet, the smallest screen (568x320 dp) and two small phones of
/// density 2 (640x360 and 800x360 dp).
inline constexpr Screen kCheckedScreens[] = {{1280, 720, 1},      {844, 390, 1},  {2532, 1170, 3},
                                             {2400, 1080, 2.75f}, {1024, 768, 1}, {1136, 640, 2},
                                             {1280, 720, 2},      {1600, 720, 2}};

}  // namespace ui
