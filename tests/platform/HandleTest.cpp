#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/World.h"

namespace {

using namespace engine;

/// A behaviour that keeps a value and a handle, and counts its calls.
class Keeper final : public Behaviour {
    PILLION_BEHAVIOUR(Keeper)
public:
    static StaticRef<Keeper> instance;
    int value = 0;
    int updates = 0;
    Ref<Slider> bar;
    void update() override { ++updates; }
    void reflect(Reflector& r) override {
        r.field("value", value);
        r.field("bar", bar);
    }
};
StaticRef<Keeper> Keeper::instance{"Keeper.instance"};

/// A base class of behaviours and one of its kinds, as the game's drop-off volumes are.
class Base : public Behaviour {
    PILLION_BEHAVIOUR(Base)
};
class Derived final : public Base {
    PILLION_BEHAVIOUR(Derived)
};

int count(const World& w, const std::string& line) {
    const auto& lines = w.trace().lines();
    return int(std::count(lines.begin(), lines.end(), line));
}

World* makeWorld(std::unique_ptr<World>& holder) {
    holder = std::make_unique<World>();
    holder->scenes().add("Empty", 0, [](World&) {});
    holder->launch({}, "Empty");
    return holder.get();
}

// ---------------------------------------------------------------- two worlds

TEST(TwoWorlds, HandlesResolveInTheirOwnWorldAndNeitherDisturbsTheOther) {
    std::unique_ptr<World> ha, hb;
    World& a = *makeWorld(ha);
    World& b = *makeWorld(hb);
    EXPECT_NE(a.id(), b.id());

    GameObject inA = a.createObject("same");
    GameObject inB = b.createObject("same");
    Keeper& ka = inA.add<Keeper>();
    Keeper& kb = inB.add<Keeper>();
    // The same slot in each world, told apart by the world the handle names.
    EXPECT_NE(inA.serial(), inB.serial());
    EXPECT_EQ(inA.get<Keeper>().get(), &ka);
    EXPECT_EQ(inB.get<Keeper>().get(), &kb);
    EXPECT_EQ(a.object(inB.serial()), nullptr);
    EXPECT_EQ(b.component(ka.serial()), nullptr);

    // Frames, activity and removal in one leave the other alone.
    for (int i = 0; i < 3; ++i) a.runFrame();
    inB.setActive(false);
    a.runFrame();
    EXPECT_EQ(ka.updates, 4);  // started and updated from the first frame on
    EXPECT_EQ(kb.updates, 0);
    EXPECT_TRUE(inA.activeInHierarchy());
    inA.destroy();
    a.runFrame();
    EXPECT_FALSE(inA.exists());
    EXPECT_TRUE(inB.exists());
    EXPECT_EQ(inB.name(), "same");

    // A fault goes to the world whose handle was used.
    Ref<Slider> none(0, internSite("TwoWorlds.bar"), b.id());
    none->setValue(1);
    EXPECT_EQ(count(b, "fault TwoWorlds.bar: empty reference used (Slider)"), 1);
    EXPECT_EQ(count(a, "fault TwoWorlds.bar: empty reference used (Slider)"), 0);
}

TEST(TwoWorlds, DestroyingTheNewerWorldLeavesTheOlderOnesHandlesAlive) {
    std::unique_ptr<World> older, newer;
    World& a = *makeWorld(older);
    GameObject kept = a.createObject("kept");
    Keeper& k = kept.add<Keeper>();
    Ref<Keeper> ref(k);
    makeWorld(newer);
    GameObject gone = newer->createObject("gone");
    newer.reset();
    EXPECT_TRUE(kept.exists());
    EXPECT_EQ(ref.get(), &k);
    EXPECT_FALSE(gone.exists());
    // A newer world in the freed slot does not revive the gone one's handles.
    makeWorld(newer);
    newer->createObject("another");
    EXPECT_FALSE(gone.exists());
    EXPECT_EQ(gone.name(), "");
}

// ---------------------------------------------------------------- empty handles

TEST(EmptyHandle, ReadsAreNeutralAndWritesGoNowhere) {
    std::unique_ptr<World> holder;
    World& w = *makeWorld(holder);
    Ref<Slider> first(0, internSite("Neutral.first"), w.id());
    Ref<Slider> second(0, internSite("Neutral.second"), w.id());
    first->setRange(0, 10);
    first->setValue(7);
    EXPECT_EQ(first->value(), 0);   // a fresh stand-in per use: nothing written stays
    EXPECT_EQ(second->value(), 0);  // nor shows through another empty handle
    EXPECT_EQ(second->maxValue(), 1);

    // The same through a static instance that names no live behaviour.
    Keeper::instance->value = 42;
    EXPECT_EQ(Keeper::instance->value, 0);
    Keeper& named = *Keeper::instance;  // lives to the end of the operation under way
    named.value = 5;
    EXPECT_EQ(named.value, 5);
    EXPECT_EQ(Keeper::instance->value, 0);
    Keeper::instance->bar->setValue(3);  // a stand-in's own handles are named by field
    EXPECT_EQ(count(w, "fault Keeper.bar: empty reference used (Slider)"), 1);

    // An empty object handle: neutral reads, no effect, no crash.
    GameObject nothing(0, internSite("Neutral.object"), w.id());
    nothing.setPosition({1, 2, 3});
    EXPECT_EQ(nothing.position().x, 0);
    EXPECT_EQ(nothing.name(), "");
    EXPECT_FALSE(nothing.activeInHierarchy());
    EXPECT_FALSE(nothing.get<Slider>().exists());
    EXPECT_EQ(count(w, "fault Neutral.first: empty reference used (Slider)"), 1);
    EXPECT_EQ(count(w, "fault Neutral.object: empty reference used"), 1);
}

TEST(EmptyHandle, AStaleSlotReadsEmptyAfterItsIndexIsReused) {
    std::unique_ptr<World> holder;
    World& w = *makeWorld(holder);
    GameObject first = w.createObject("first");
    Ref<Slider> part(first.add<Slider>());
    first.destroy();
    w.runFrame();
    GameObject second = w.createObject("second");
    second.add<Slider>();
    EXPECT_EQ(ids::index(second.serial()), ids::index(first.serial()));
    EXPECT_FALSE(first.exists());
    EXPECT_FALSE(part.exists());
    EXPECT_EQ(w.objectCount(), 1u);
}

// ---------------------------------------------------------------- type ids and activity

TEST(PartTypes, ClassesAreToldApartByIdAndBaseClassesStillFindTheirKinds) {
    std::unique_ptr<World> holder;
    World& w = *makeWorld(holder);
    GameObject o = w.createObject("o");
    o.add<Slider>();
    Derived& d = o.add<Derived>();
    EXPECT_EQ(o.get<Derived>().get(), &d);
    EXPECT_EQ(o.get<Base>().get(), &d);
    EXPECT_EQ(o.get<Behaviour>().get(), &d);
    EXPECT_FALSE(o.get<Button>().exists());
    Ref<Slider> wrongType(d.serial());  // a part's id under another class reads empty
    EXPECT_FALSE(wrongType.exists());
    EXPECT_EQ(w.componentsOfType<Base>().size(), 1u);
    EXPECT_EQ(w.partsOfType(typeIdOf<Slider>()).size(), 1u);
    EXPECT_EQ(w.behavioursOfType("Derived").size(), 1u);
}

TEST(Activity, ActiveInHierarchyFollowsEveryChangeAboveAndBelow) {
    std::unique_ptr<World> holder;
    World& w = *makeWorld(holder);
    GameObject root = w.createObject("root");
    GameObject mid = w.createObject("mid", root);
    GameObject leaf = w.createObject("leaf", mid, false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    leaf.setActive(true);
    EXPECT_TRUE(leaf.activeInHierarchy());
    root.setActive(false);
    EXPECT_FALSE(mid.activeInHierarchy());
    EXPECT_FALSE(leaf.activeInHierarchy());
    mid.setActive(false);
    root.setActive(true);
    EXPECT_FALSE(leaf.activeInHierarchy());  // still below an inactive parent
    GameObject late = w.createObject("late", mid);
    EXPECT_FALSE(late.activeInHierarchy());
    mid.setActive(true);
    EXPECT_TRUE(late.activeInHierarchy());
    EXPECT_TRUE(leaf.activeInHierarchy());
    Keeper& k = leaf.add<Keeper>();
    EXPECT_EQ(w.firstActiveOfType("Keeper"), &k);
    mid.setActive(false);
    EXPECT_EQ(w.firstActiveOfType("Keeper"), nullptr);
}

}  // namespace
