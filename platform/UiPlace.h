#pragma once

namespace engine {

/// Where a UI rectangle sits, in density-independent units (dp) with y down: an anchor on
/// its parent's rectangle (the canvas's is the screen's safe area), an offset inwards from
/// that anchor and a size. Laid out by the client and by the layout tool alike.
struct UiPlace {
    /// Which point of the parent the rectangle hangs from; the rectangle's own matching
    /// point sits there (a top-right rectangle's top-right corner).
    enum class Anchor {
        TopLeft,
        Top,
        TopRight,
        Left,
        Center,
        Right,
        BottomLeft,
        Bottom,
        BottomRight
    };
    /// False: the rectangle is given in screen fractions instead (Visual::rect).
    bool set = false;
    Anchor anchor = Anchor::Center;
    /// Inwards from an edge anchor (towards the parent's middle); right and down from a
    /// middle one.
    float x = 0, y = 0;
    float w = 0, h = 0;
    /// Stretch over the parent less `x` dp at the sides and `y` dp at top and bottom; on the
    /// canvas over the whole screen, beyond the safe area (backdrops, fades).
    bool fill = false;
    /// Kept clear of the ad placements (the banner at the top right, the medium rectangle
    /// at the bottom left of the safe area): a rectangle in the banner's band ends where the
    /// banner begins; any other is moved, and where the room is short shrunk with all it
    /// holds, into the safe area right of the medium rectangle and below the banner.
    bool clearOfAds = false;
};

/// What a UI rectangle is for, beyond what its parts say.
enum class UiRole {
    Plain,
    /// A panel that, while open, is drawn above everything and takes every touch.
    Modal,
    /// An area the player drags on (a turntable, a camera orbit).
    DragArea,
    /// Drawn above everything, modal panels included, and never touched (a fade).
    Overlay,
};

}  // namespace engine
