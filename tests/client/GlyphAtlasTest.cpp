// The UI font's distance-field atlas: every printable glyph fits, a glyph's texels read
// inside its outline above the edge value and outside below it, and the advances match
// the metrics the layout fits texts with.
#ifdef PILLION_HAS_WINDOW
#include "client/GlyphAtlas.h"

#include <gtest/gtest.h>

#include "ui/TextFit.h"

namespace {

using client::GlyphAtlas;

TEST(GlyphAtlas, EveryGlyphIsADistanceFieldAroundItsOutline) {
    GlyphAtlas atlas;
    ASSERT_TRUE(atlas.bake(ui::Font::kDefaultPath));
    ASSERT_EQ(atlas.texels.size(), size_t(GlyphAtlas::kSize) * GlyphAtlas::kSize);
    ui::Font metrics;
    ASSERT_TRUE(metrics.load());
    auto texel = [&](int x, int y) {
        return atlas.texels[size_t(y) * GlyphAtlas::kSize + size_t(x)];
    };
    for (int c = 33; c < 127; ++c) {
        const GlyphAtlas::Glyph& g = atlas.glyphs[size_t(c - 32)];
        SCOPED_TRACE(std::string(1, char(c)));
        ASSERT_GT(g.x1, g.x0);
        ASSERT_GT(g.y1, g.y0);
        ASSERT_LE(g.x1, GlyphAtlas::kSize);
        ASSERT_LE(g.y1, GlyphAtlas::kSize);
        // The margin all round is beyond the outline's reach: well below the edge value.
        EXPECT_LT(texel(g.x0, g.y0), 128 - 64);
        EXPECT_LT(texel(g.x1 - 1, g.y1 - 1), 128 - 64);
        int inside = 0;
        for (int y = g.y0; y < g.y1; ++y)
            for (int x = g.x0; x < g.x1; ++x) inside += texel(x, y) >= 128;
        EXPECT_GT(inside, 0) << "no ink";
        EXPECT_NEAR(g.advance, metrics.advance(char(c), GlyphAtlas::kBaked), 0.01f);
    }
    // A space draws nothing and still moves the pen.
    const GlyphAtlas::Glyph& space = atlas.glyphs[0];
    EXPECT_EQ(space.x1, space.x0);
    EXPECT_GT(space.advance, 0);
    // The middle of an "I" is ink, the middle of an "O" is not.
    const GlyphAtlas::Glyph& i = atlas.glyphs[size_t('I' - 32)];
    const GlyphAtlas::Glyph& o = atlas.glyphs[size_t('O' - 32)];
    EXPECT_GT(texel((i.x0 + i.x1) / 2, (i.y0 + i.y1) / 2), 128 + 32);
    EXPECT_LT(texel((o.x0 + o.x1) / 2, (o.y0 + o.y1) / 2), 128 - 32);

    GlyphAtlas none;
    EXPECT_FALSE(none.bake("/nonexistent/font.ttf"));
    EXPECT_TRUE(none.texels.empty());
}

}  // namespace
#endif
