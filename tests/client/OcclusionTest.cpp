/*
 * Checks which boxes count as hidden behind solid ones from a given camera. Each query follows the
 * same order: `begin` sets the camera, `addOccluder` adds the solid boxes, and `hidden` is then
 * asked about one box. The cases lean towards caution: a box that is partly in view, or an
 * occluder that contains the camera, must give false.
 */
#include "client/Occlusion.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using client::Mat4;
using client::Occlusion;
using engine::Quat;
using engine::Vec3;

// `min` and `max` are corners in the box's own space; `pose` carries them into the world.
struct Solid {
    Mat4 pose;
    Vec3 min, max;
};

/// An upright box from `min` to `max` where it stands.
Solid slab(Vec3 min, Vec3 max) {
    return {Mat4::identity(), min, max};
}

struct Case {
    std::string name;
    Vec3 eye;
    float yaw;  // degrees the camera looks to the right of +z
    Solid occluder;
    Vec3 centre, size;  // the box asked about
    bool hidden;
};

TEST(Occlusion, HidesOnlyWhatLiesWhollyBehindASolidBox) {
    const Solid wall = slab({-10, 0, 19}, {10, 20, 21});
    // The same wall built along its own z and turned a quarter round y.
    const Solid turned = {
        Mat4::pose(Quat::fromEuler({0, 90, 0}), {0, 0, 20}), {-1, 0, -10}, {1, 20, 10}};
    // For the box just past the wall's end, the sight line from x = 0 past the corner at x = 10, z
    // = 19 reaches x = 13.7 at z = 26. The box starts at x = 15, so it shows.
    const Case cases[] = {
        {"behind the wall", {0, 2, 0}, 0, wall, {0, 2, 40}, {2, 2, 2}, true},
        {"behind the turned wall", {0, 2, 0}, 0, turned, {0, 2, 40}, {2, 2, 2}, true},
        {"high enough to show over it", {0, 2, 0}, 0, wall, {0, 45, 40}, {2, 2, 2}, false},
        {"just past its end", {0, 2, 0}, 0, wall, {16, 2, 25}, {2, 2, 2}, false},
        {"in front of it", {0, 2, 0}, 0, wall, {0, 2, 10}, {2, 2, 2}, false},
        {"reaching in front of it", {0, 2, 0}, 0, wall, {0, 2, 20}, {2, 2, 10}, false},
        {"behind a wall that runs past the camera",
         {0, 2, 0},
         0,
         slab({3, 0, -50}, {5, 20, 100}),
         {20, 2, 30},
         {2, 2, 2},
         true},
        {"the camera inside the box",
         {0, 2, 0},
         0,
         slab({-10, 0, -10}, {10, 20, 10}),
         {0, 2, 30},
         {2, 2, 2},
         false},
        {"the camera below a floorless box",
         {0, -5, 0},
         0,
         slab({-30, 0, -30}, {30, 20, 60}),
         {0, 8, 40},
         {2, 2, 2},
         false},
        {"behind the wall, looking away from it",
         {0, 2, 0},
         180,
         wall,
         {0, 2, 40},
         {2, 2, 2},
         false},
    };
    const Mat4 projection = Mat4::perspective(60, 16.0f / 9, 0.3f, 1500);
    Occlusion occlusion;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One object serves every case, so `begin` must also drop the occluder of the case before.
        occlusion.begin(Mat4::view(Quat::fromEuler({0, c.yaw, 0}), c.eye), projection, 0.3f);
        occlusion.addOccluder(c.occluder.pose, c.occluder.min, c.occluder.max);
        Vec3 half = c.size * 0.5f;
        EXPECT_EQ(occlusion.hidden(Mat4::translation(c.centre), -half, half), c.hidden);
    }
}

TEST(Occlusion, NothingIsHiddenWithoutOccluders) {
    Occlusion occlusion;
    occlusion.begin(Mat4::view({}, {0, 2, 0}), Mat4::perspective(60, 16.0f / 9, 0.3f, 1500), 0.3f);
    // The wall in the test above hides this same box, so only the missing occluder makes the
    // difference.
    EXPECT_FALSE(occlusion.hidden(Mat4::translation({0, 2, 40}), {-1, -1, -1}, {1, 1, 1}));
    // A box that is no box (inside out, or flat) hides nothing.
    occlusion.addOccluder(Mat4::identity(), {10, 0, 19}, {-10, 20, 21});
    occlusion.addOccluder(Mat4::identity(), {-10, 0, 19}, {10, 20, 19});
    EXPECT_FALSE(occlusion.hidden(Mat4::translation({0, 2, 40}), {-1, -1, -1}, {1, 1, 1}));
}

}  // namespace
