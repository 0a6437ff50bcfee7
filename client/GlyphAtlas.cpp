/*
 * Bakes the characters 32 to 127 of a font file into one square sheet of distance fields, packed
 * left to right in rows, and records each one's metrics and place. The sheet is published only
 * when every glyph has fitted, so after a failure the texels are empty, though some glyph entries
 * may already be filled.
 */
#include "client/GlyphAtlas.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace client {

bool GlyphAtlas::bake(const std::string& path) {
    texels.clear();
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields no bytes and is caught by the empty test below. The font
    // info points into this buffer, so it must live until the last glyph is made.
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (ttf.empty() ||
        !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return false;
    const float scale = stbtt_ScaleForPixelHeight(&font, kBaked);
    std::vector<unsigned char> atlas(size_t(kSize) * kSize, 0);
    int x = 1, y = 1, rowHeight = 0;
    for (int c = 32; c < 128; ++c) {
        Glyph& g = glyphs[size_t(c - 32)];
        g = {};
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
        g.advance = float(advance) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        // The outline has the value 128, falling to 0 at kReach pixels outside it; half that
        // distance gives 64.
        unsigned char* field = stbtt_GetCodepointSDF(&font, scale, c, kReach, 128, 128.0f / kReach,
                                                     &w, &h, &xoff, &yoff);
        if (!field) continue;  // a space: an advance, nothing drawn
        // Starts a new row below the tallest glyph of this one, keeping an empty texel between
        // neighbours.
        if (x + w + 1 > kSize) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        // The field is the library's allocation, so it is freed on this early exit too.
        if (y + h + 1 > kSize || w + 2 > kSize) {
            stbtt_FreeSDF(field, nullptr);
            return false;
        }
        for (int row = 0; row < h; ++row)
            std::copy(field + size_t(row) * size_t(w), field + size_t(row + 1) * size_t(w),
                      atlas.begin() + ptrdiff_t(size_t(y + row) * kSize + size_t(x)));
        stbtt_FreeSDF(field, nullptr);
        g.x0 = x;
        g.y0 = y;
        g.x1 = x + w;
        g.y1 = y + h;
        g.xoff = float(xoff);
        g.yoff = float(yoff);
        x += w + 1;
        rowHeight = std::max(rowHeight, h);
    }
    texels = std::move(atlas);
    return true;
}

}  // namespace client
