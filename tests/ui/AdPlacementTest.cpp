/*
 * Checks the table of ad formats against the code that uses it: the name lookups in both
 * directions, the box a screen gives each format, and the list of placements built for a screen.
 * The first test takes every row on every checked screen, so sizes and corners are tried with each
 * screen's own density and safe area. The second keeps one screen and varies only the callback
 * that says which formats show.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/Screen.h"

namespace {

using engine::AdFormat;
using engine::kAdFormats;

TEST(AdFormats, EachRowNamesItsFormatAndViewsStandInTheirCornerAtTheirSize) {
    std::set<std::string> names;
    for (const ui::Screen& screen : ui::kCheckedScreens) {
        const ui::Box safe = screen.safeArea();
        for (const engine::AdFormatRow& row : kAdFormats) {
            SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height));
            // The set gathers names over all screens; repeats collapse, so its final size is the
            // number of different spellings.
            names.insert(row.name);
            AdFormat parsed{};
            ASSERT_TRUE(engine::parseAdFormat(row.name, parsed));
            EXPECT_EQ(parsed, row.format);
            EXPECT_STREQ(engine::toString(row.format), row.name);
            const ui::Box b = screen.placement(row.format);
            if (!row.view) {
                EXPECT_EQ(b.w * b.h, 0);  // a full-screen ad has no placement
                continue;
            }
            // Row sizes are scaled by density: a width of 320 at density 2 must come out as 640.
            EXPECT_FLOAT_EQ(b.w, row.width * screen.density);
            EXPECT_FLOAT_EQ(b.h, row.height * screen.density);
            // A view touches two edges of the safe area, not of the screen: right and top for
            // TopRight, left and bottom otherwise.
            const bool right = row.corner == engine::AdViewPosition::TopRight;
            EXPECT_FLOAT_EQ(right ? b.right() : b.x, right ? safe.right() : safe.x);
            EXPECT_FLOAT_EQ(right ? b.y : b.bottom(), right ? safe.y : safe.bottom());
            EXPECT_TRUE(row.title != nullptr);  // the client's test creative has a title
        }
    }
    EXPECT_EQ(names.size(), std::size(kAdFormats));  // no two rows share a spelling
    AdFormat none{};
    EXPECT_FALSE(engine::parseAdFormat("skyscraper", none));
    EXPECT_STREQ(engine::toString(AdFormat(99)), "unknown");  // a stored value out of range
}

TEST(AdFormats, ThePlacementsListEveryViewInOrderShownAsAsked) {
    const ui::Screen screen{1280, 720, 1};
    struct Case {
        bool banner, mrec;
    };
    for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        // Formats other than these two are answered true, and the list must still hold just two
        // entries.
        auto views = ui::adPlacements(screen, [&](AdFormat f) {
            return f == AdFormat::Banner ? c.banner : f == AdFormat::Mrec ? c.mrec : true;
        });
        // A hidden view stays in the list with visible false, so the size is 2 even when both are
        // off. The assert also guards the indexing below.
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views[0].format, AdFormat::Banner);
        EXPECT_EQ(views[0].visible, c.banner);
        EXPECT_EQ(views[1].format, AdFormat::Mrec);
        EXPECT_EQ(views[1].visible, c.mrec);
        // The standard placements: 320x50 at the top right, 300x250 at the bottom left.
        EXPECT_FLOAT_EQ(views[0].box.w, 320);
        EXPECT_FLOAT_EQ(views[0].box.right(), screen.safeArea().right());
        EXPECT_FLOAT_EQ(views[1].box.h, 250);
        EXPECT_FLOAT_EQ(views[1].box.bottom(), screen.safeArea().bottom());
    }
    // No way to ask: nothing shows.
    for (const ui::AdPlacement& v : ui::adPlacements(screen, {})) EXPECT_FALSE(v.visible);
}

}  // namespace
