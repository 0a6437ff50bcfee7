#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/TypeRegistry.h"
#include "tests/support/TestWorld.h"

namespace {

// The runner checks names against the classes' own declarations: every behaviour any scene
// of the game makes (and the launch objects) must be among them, and make a prototype of its
// own class.
TEST(DeclaredTypes, EveryBehaviourOfEverySceneIsKnownByName) {
    engine::TypeRegistry types;
    std::set<std::string> seen;
    TestWorld names;
    for (const auto& scene : names.world().scenes().all()) {
        TestWorld game;
        game.launch(scene.name);
        game.frames(2);
        for (engine::Behaviour* b : game.world().componentsOfType<engine::Behaviour>()) {
            const std::string name = b->typeName();
            seen.insert(name);
            ASSERT_TRUE(types.has(name)) << name << " in " << scene.name;
            EXPECT_STREQ(types.prototype(name)->typeName(), name.c_str());
        }
    }
    EXPECT_GT(seen.size(), 30u);
    EXPECT_FALSE(types.has("NoSuchBehaviour"));
    EXPECT_EQ(types.prototype("NoSuchBehaviour"), nullptr);
}

}  // namespace
