#pragma once
#include <array>
#include <string>
#include <vector>

namespace client {

/// The UI font's printable ASCII glyphs as distance fields, packed in rows into one square
/// atlas: each texel holds how far it lies from the glyph's outline (128 on it, more inside,
/// 128 / kReach less a pixel further out), so a glyph drawn at any size keeps a sharp edge.
/// Baked without GL, so it may run on another thread while the window opens.
struct GlyphAtlas {
    static constexpr int kSize = 1024;
    /// The pixel height (ascent to descent) the distances are measured at, and how far from
    /// the outline they reach, in pixels at that height.
    static constexpr float kBaked = 48;
    static constexpr int kReach = 5;

    /// One glyph at kBaked pixels: its texels [x0, x1) x [y0, y1), where their top left
    /// corner sits from the pen on the baseline, and the pen's advance.
    struct Glyph {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        float xoff = 0, yoff = 0, advance = 0;
    };
    /// Characters 32 to 127.
    std::array<Glyph, 96> glyphs{};
    /// kSize x kSize texels, rows top first; empty until baked.
    std::vector<unsigned char> texels;

    /// Reads the font file at `path` and bakes its glyphs; false (nothing baked) when it
    /// cannot be read or its glyphs do not fit the atlas.
    bool bake(const std::string& path);
};

}  // namespace client
