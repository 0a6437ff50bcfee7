#include <gtest/gtest.h>

#include "tests/riding/RideFixture.h"

namespace {

using namespace riding_test;

/// The engine sounds follow what the bike publishes on its EngineNote, step by step: the
/// speed it rides at and the throttle the rider holds, whatever holds it.
TEST(EngineNote, TheBikePublishesItsSpeedAndThrottleAsItRides) {
    Ride r;
    auto& note = r.bike.add<engine::EngineNote>();
    r.settle();
    struct Step {
        bool throttle;
        double seconds;
    };
    for (Step s : {Step{true, 2}, Step{false, 1}, Step{true, 0.5}}) {
        if (s.throttle)
            Ride::hold(r.accelerate);
        else
            Ride::letGo(r.accelerate);
        r.seconds(s.seconds);
        SCOPED_TRACE(s.seconds);
        EXPECT_EQ(note.throttle, r.motorbike->throttle);
        EXPECT_EQ(note.throttle, s.throttle ? 1 : 0);
        EXPECT_EQ(note.speed, r.motorbike->speed);
        EXPECT_GT(note.speed, 1);
    }
}

TEST(EngineNote, ABikeWithoutOneRidesAsBefore) {
    Ride r;
    r.settle();
    Ride::hold(r.accelerate);
    r.seconds(2);
    EXPECT_GT(r.motorbike->speed, 1);
    EXPECT_FALSE(r.bike.get<engine::EngineNote>().exists());
}

}  // namespace
