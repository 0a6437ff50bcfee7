#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/World.h"

namespace engine {

// ---------------------------------------------------------------- the table of worlds

namespace {
// Live worlds by slot, each slot with a generation so that a handle into a world that has
// gone never resolves in a newer world that took its slot. Slot 0 is never used, so no
// world's id is 0.
constexpr size_t kWorldSlots = 256;
struct WorldTable {
    std::array<World*, kWorldSlots> worlds{};
    std::array<uint8_t, kWorldSlots> generations{};
    size_t live = 0;
};
WorldTable& worldTable() {
    static WorldTable table;
    return table;
}
thread_local World* t_operating = nullptr;
thread_local std::vector<std::unique_ptr<Component>> t_standIns;
}  // namespace

void keepStandIn(std::unique_ptr<Component> part) {
    t_standIns.push_back(std::move(part));
}

WorldId World::registerWorld(World* w) {
    WorldTable& t = worldTable();
    for (size_t slot = 1; slot < kWorldSlots; ++slot) {
        if (t.worlds[slot]) continue;
        t.worlds[slot] = w;
        ++t.live;
        return WorldId((size_t(t.generations[slot]) << 8) | slot);
    }
    std::fputs("pillion: more than 255 worlds alive at once\n", stderr);
    std::abort();
}

void World::unregisterWorld(WorldId id) {
    WorldTable& t = worldTable();
    size_t slot = id & 0xff;
    if (t_operating == t.worlds[slot]) t_operating = nullptr;
    t.worlds[slot] = nullptr;
    ++t.generations[slot];
    --t.live;
}

World* worldById(WorldId id) {
    if (id == 0) return nullptr;
    WorldTable& t = worldTable();
    size_t slot = id & 0xff;
    World* w = t.worlds[slot];
    return w && t.generations[slot] == (id >> 8) ? w : nullptr;
}

World::Operation::Operation(World& world) : previous_(t_operating), store_(world.services_.store) {
    t_operating = &world;
    if (store_) store_->beginOperation();
}
World::Operation::~Operation() {
    if (store_) store_->endOperation();
    t_operating = previous_;
    if (!previous_) t_standIns.clear();
}

World* World::reportingWorld() {
    if (t_operating) return t_operating;
    WorldTable& t = worldTable();
    if (t.live != 1) return nullptr;
    for (World* w : t.worlds)
        if (w) return w;
    return nullptr;
}

}  // namespace engine
