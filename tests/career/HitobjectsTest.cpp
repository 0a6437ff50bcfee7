/*
 * Checks the force that `hitobjects` puts on a body tagged Player when the two touch, and that
 * `lvl2trigger1` has no effect. Each test places a body relative to the fixture's barrel, reports
 * the contact directly through the world, and reads the force recorded on the body. The barrel
 * therefore needs no collider, and the force tests run no frames, so the expected numbers are the
 * component's own result.
 */
#include <gtest/gtest.h>

#include <string>

#include "career/Nudges.h"
#include "tests/support/TestWorld.h"

namespace {

using engine::GameObject;
using engine::RigidBody;
using engine::Vec3;

/// A barrel carrying `hitobjects` and one body that runs into it.
class HitobjectsTest : public ::testing::Test {
protected:
    HitobjectsTest() {
        barrel = game.world().createObject("Barrel");
        barrel.setPosition(kBarrelAt);
        nudge = &barrel.add<hitobjects>();
    }

    // `mass` has no effect when `withBody` is false, as there is then no rigid body to hold it.
    GameObject makeBody(const std::string& tag, Vec3 at, float mass = 1, bool withBody = true) {
        GameObject o = game.world().createObject("Body");
        o.setTag(tag);
        o.setPosition(at);
        if (withBody) o.add<RigidBody>().mass = mass;
        o.add<engine::Collider>();
        return o;
    }

    static void expectVec(Vec3 actual, Vec3 expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }

    // The barrel stands away from the origin, so a direction worked out from one position alone,
    // instead of the difference of two, gives wrong numbers.
    static constexpr Vec3 kBarrelAt{10, 1, -20};
    TestWorld game;
    GameObject barrel;
    hitobjects* nudge = nullptr;
};

struct PullCase {
    const char* name;
    Vec3 riderOffset;  // rider position relative to the barrel
    float force;
    Vec3 expected;
};

TEST_F(HitobjectsTest, PullsTheRiderTowardsTheObject) {
    // The expected force is the unit vector from rider to barrel times `force`. For the offset
    // (-3, 4, 0) the length is 5, the direction (0.6, -0.8, 0), and ten times that is (6, -8, 0).
    // Below a length of 1e-5 no force is added: (4e-6, 0, -4e-6) is about 5.7e-6 long, while 2e-5
    // still gets the full ten.
    const PullCase cases[] = {
        {"from behind", {0, 0, -5}, 10, {0, 0, 10}},
        {"from the side and above", {-3, 4, 0}, 10, {6, -8, 0}},
        {"far away, still unit length", {0, 0, 5000}, 10, {0, 0, -10}},
        {"another force", {0, 0, 2}, 25, {0, 0, -25}},
        {"just over the threshold", {0, 2e-5f, 0}, 10, {0, -10, 0}},
        {"coincident", {0, 0, 0}, 10, {0, 0, 0}},
        {"within 1e-5", {4e-6f, 0, -4e-6f}, 10, {0, 0, 0}},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.name);
        nudge->force = c.force;
        // A new rider for each case starts with no force recorded, so the totals do not run
        // together.
        GameObject rider = makeBody("Player", kBarrelAt + c.riderOffset);
        game.world().collide(barrel, rider);
        expectVec(rider.get<RigidBody>()->totalForceAdded, c.expected);
    }
}

TEST_F(HitobjectsTest, AddsTheDefaultTenAsAContinuousForceNotAnImpulse) {
    GameObject rider = makeBody("Player", kBarrelAt + Vec3{0, 0, -4}, 180);
    game.world().collide(barrel, rider);
    RigidBody& body = *rider.get<RigidBody>();
    // Force mode: the coming step gets exactly the force, whatever the mass, and the
    // velocity is left for the physics step to change.
    expectVec(body.pendingForce, {0, 0, 10});
    expectVec(body.velocity, {0, 0, 0});
    // A second contact adds its force again: 10 + 10 = 20.
    game.world().collide(barrel, rider);
    expectVec(body.totalForceAdded, {0, 0, 20});
}

TEST_F(HitobjectsTest, IgnoresBodiesNotTaggedPlayer) {
    // The lower-case "player" shows that the tag match is case-sensitive.
    for (const char* tag : {"Untagged", "Enemy", "player"}) {
        SCOPED_TRACE(tag);
        GameObject other = makeBody(tag, kBarrelAt + Vec3{0, 0, -4});
        game.world().collide(barrel, other);
        RigidBody& body = *other.get<RigidBody>();
        expectVec(body.totalForceAdded, {0, 0, 0});
        expectVec(body.velocity, {0, 0, 0});
    }
}

TEST_F(HitobjectsTest, PlayerWithoutRigidBodyIsASetUpFaultNotACrash) {
    GameObject ghost = makeBody("Player", kBarrelAt + Vec3{0, 0, -4}, 1, false);
    game.world().collide(barrel, ghost);
    // The contact is repeated on purpose: two of them must leave a single fault line in the trace.
    game.world().collide(barrel, ghost);
    int faults = 0;
    for (const auto& line : game.trace().lines())
        if (line.rfind("fault ", 0) == 0) ++faults;
    EXPECT_EQ(faults, 1);
}

TEST_F(HitobjectsTest, MarkerChangesNothing) {
    GameObject marker = game.world().createObject("Marker");
    marker.add<engine::Collider>().isTrigger = true;
    marker.add<lvl2trigger1>();
    GameObject rider = makeBody("Player", {0, 0, 0});
    // The count is taken after the set-up, so only lines written by the contacts and frames below
    // can change it.
    size_t before = game.trace().lines().size();
    game.world().triggerEnter(marker, rider);
    game.world().collide(marker, rider);
    game.frames(5);
    game.world().triggerExit(marker, rider);
    EXPECT_EQ(game.trace().lines().size(), before);
    expectVec(rider.get<RigidBody>()->totalForceAdded, {0, 0, 0});
}

}  // namespace
