// Heap allocations of the engine's frame, counted by replacing the global operator new in
// this test program alone: after the first second of play, a level scene's frames (physics
// on) allocate nothing. Bullet allocates through malloc, which is not counted: its own
// pools are its business.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sstream>

#include "app/Session.h"
#include "ride/Ghost.h"
#include "ride/RideFile.h"
#include "ui/Layout.h"
#ifdef PILLION_HAS_WINDOW
#include "client/Sound.h"
#endif

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* allocate(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return allocateAligned(size, a);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

class FrameAllocations : public ::testing::TestWithParam<std::string> {};

TEST_P(FrameAllocations, NoneAfterTheFirstSecond) {
    const std::string scene = GetParam();
    auto folder = std::filesystem::temp_directory_path() /
                  ("pillion-alloc-" + std::to_string(::getpid()) + "-" + scene);
    std::filesystem::remove_all(folder);
    std::ostringstream quiet;
    app::DemoOptions options;
    options.dataDir = folder.string();
    {
        auto session = app::Session::open(options, quiet, quiet);
        ASSERT_TRUE(session);
        engine::World& w = session->world;
        w.setFps(50);
        session->launch(scene);
        ASSERT_EQ(w.activeSceneName(), scene);
        for (int frame = 1; frame < 100; ++frame) w.runFrame();
        int64_t steps = w.physicsStepCount();
        g_allocations = 0;
        g_counting = true;
        for (int frame = 100; frame <= 1100; ++frame) w.runFrame();
        g_counting = false;
        long counted = g_allocations;
        EXPECT_EQ(counted, 0) << "heap allocations over frames 100-1100 of " << scene;
        // The frames really played: the physics stepped once a frame throughout.
        EXPECT_EQ(w.physicsStepCount() - steps, 1001);
        EXPECT_EQ(w.activeSceneName(), scene);
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, FrameAllocations,
                         ::testing::Values("GamePlay", "StuntMode", "RaceMode"),
                         [](const auto& info) { return info.param; });

// A stunt course and a race with the ghost of a kept ride: once the ghost is warm (its
// track replayed as the level starts), placing it each frame asks nothing of the heap.
class GhostFrameAllocations : public ::testing::TestWithParam<std::string> {};

TEST_P(GhostFrameAllocations, NoneWithAGhostAfterTheFirstSecond) {
    const std::string scene = GetParam();
    auto folder = std::filesystem::temp_directory_path() /
                  ("pillion-alloc-ghost-" + std::to_string(::getpid()) + "-" + scene);
    std::filesystem::remove_all(folder);
    {
        // A kept ride of the level: the throttle held from the start.
        RideFile ride;
        ride.mode = std::string(modeOfScene(scene));
        ride.complete = true;
        ride.time = 30;
        ride.script = "fps 50\nphysics on\nstart " + scene +
                      "\npointer down /Canvas/PlayerUI/Accelerate\nframe 1500\n";
        std::string failure;
        auto store = engine::KeyValueStore::open(folder, {}, &failure);
        ASSERT_TRUE(store) << failure;
        ASSERT_TRUE(store->writeFile(RideFile::fileName(ride.mode, 0), ride.text()));
    }
    std::ostringstream quiet;
    app::DemoOptions options;
    options.dataDir = folder.string();
    {
        auto session = app::Session::open(options, quiet, quiet);
        ASSERT_TRUE(session);
        engine::World& w = session->world;
        w.setFps(50);
        session->launch(scene);
        for (int frame = 1; frame < 100; ++frame) w.runFrame();
        auto ghosts = w.behavioursOfType("Ghost");
        ASSERT_EQ(ghosts.size(), 1u);
        const Ghost& ghost = *static_cast<const Ghost*>(ghosts.front());
        ASSERT_TRUE(ghost.shown) << ghost.why;
        g_allocations = 0;
        g_counting = true;
        for (int frame = 100; frame <= 1100; ++frame) w.runFrame();
        g_counting = false;
        long counted = g_allocations;
        EXPECT_EQ(counted, 0) << "heap allocations over frames 100-1100 of " << scene;
        EXPECT_EQ(ghost.step, 1100) << "the ghost rode along all the while";
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, GhostFrameAllocations,
                         ::testing::Values("StuntMode", "RaceMode"),
                         [](const auto& info) { return info.param; });

// What the window client does to a level scene each frame besides drawing: the layout of
// its UI and the sound's reading of the world (on the dummy audio driver, so it needs no
// sound card) ask nothing of the heap once warm.
TEST(ClientFrameAllocations, LayoutAndSoundNoneOnceWarm) {
    auto folder = std::filesystem::temp_directory_path() /
                  ("pillion-alloc-client-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::ostringstream quiet;
    app::DemoOptions options;
    options.dataDir = folder.string();
    {
        auto session = app::Session::open(options, quiet, quiet);
        ASSERT_TRUE(session);
        engine::World& w = session->world;
        w.setFps(50);
        session->launch("GamePlay");
        ui::Font font;
        font.load();
        ui::Layout layout(font);
        const ui::Screen screen{1280, 720, 1};
#ifdef PILLION_HAS_WINDOW
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        client::Sound sound;
        bool sounding = sound.open();
#endif
        auto frame = [&] {
            w.runFrame();
            layout.compute(w, screen);
#ifdef PILLION_HAS_WINDOW
            if (sounding) sound.update(w);
#endif
        };
        for (int i = 1; i < 100; ++i) frame();
        ASSERT_FALSE(layout.elements().empty());
        g_allocations = 0;
        g_counting = true;
        for (int i = 100; i <= 600; ++i) frame();
        g_counting = false;
        long counted = g_allocations;
        EXPECT_EQ(counted, 0) << "heap allocations of the layout and sound over 500 frames";
        EXPECT_FALSE(layout.elements().empty());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
