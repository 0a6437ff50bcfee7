// The browser's main loop: the page's animation frames drive the game, the page's
// visibility is the app's background and foreground, and every commit of the key-value
// store is copied to the browser's persistent storage before the next frame runs. The page
// hears whether tilt steering is on (it listens to the orientation sensor only then) and
// runs the vibrations the game asks for.
#include <emscripten.h>

#include <string>

#include "client/Client.h"
#include "client/MainLoop.h"

// Links the JavaScript helpers that SDL, built from its own sources, calls (web/library.js).
extern "C" void pillion_link_sdl_helpers();

namespace client {

namespace {

// What the page's tick says of the frame to come (web/page.js).
constexpr int kOnTheClock = -2;  // run by the real clock
constexpr int kWait = -1;        // progress is on its way to storage: no frame yet

struct PageLoop {
    const PageHooks* page = nullptr;
    const std::function<bool()>* iteration = nullptr;
    // Whatever the launch wrote before the loop began is stored with the first frame.
    bool flushWanted = true;
    bool ended = false;
    bool clockHeld = false;
    int tiltSteering = -1;  // as the page last heard it (-1: not yet told)
    std::string state;      // the last snapshot handed to the page, alive until the next one
};

void flushIfWanted(PageLoop& loop) {
    if (!loop.flushWanted) return;
    loop.flushWanted = false;
    EM_ASM({ Module.pillionPage.flush(); });
}

/// The page listens to the orientation sensor (and asks for it) only while tilt steers.
void tellTiltSteering(PageLoop& loop) {
    const int on = loop.page->world->tiltSteering() ? 1 : 0;
    if (on == loop.tiltSteering) return;
    loop.tiltSteering = on;
    EM_ASM({ Module.pillionPage.tiltSteering($0 != 0); }, on);
}

void tick(void* arg) {
    PageLoop& loop = *static_cast<PageLoop*>(arg);
    const int steps = EM_ASM_INT({ return Module.pillionPage.tick(); });
    // The last commit is still on its way to storage: no frame runs before it is there.
    if (steps == kWait) return;
    if (steps != kOnTheClock) {
        if (!loop.clockHeld) loop.page->holdClock();
        loop.clockHeld = true;
        loop.page->step(steps);
    }
    const bool going = (*loop.iteration)();
    flushIfWanted(loop);
    tellTiltSteering(loop);
    EM_ASM({ Module.pillionPage.ticked(); });
    if (!going) {
        loop.ended = true;
        emscripten_cancel_main_loop();
        EM_ASM({ Module.pillionPage.ended(); });
    }
}

}  // namespace

void runMainLoop(const PageHooks& page, const std::function<bool()>& iteration) {
    // Lives as long as the page: with a simulated infinite loop the stack is never unwound.
    pillion_link_sdl_helpers();
    PageLoop loop;
    loop.page = &page;
    loop.iteration = &iteration;
    page.world->store().setAfterCommit([&loop] { loop.flushWanted = true; });
    EM_ASM({ Module.pillionPage.started($0); }, &loop);
    emscripten_set_main_loop_arg(tick, &loop, 0, 1);
}

void vibrate(int milliseconds) {
    EM_ASM({ Module.pillionPage.vibrate($0); }, milliseconds);
}

bool canShare() {
    return true;
}

void share(const std::string& ride) {
    EM_ASM({ Module.pillionPage.share(UTF8ToString($0)); }, ride.c_str());
}

}  // namespace client

// The page's JavaScript calls these with the pointer `started` handed it.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pillion_page_background(void* loop, int hidden) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    if (l.ended) return;
    l.page->background(hidden != 0);
    // A hidden page gets no animation frames: what the pause wrote is stored now.
    client::flushIfWanted(l);
}

EMSCRIPTEN_KEEPALIVE void pillion_page_tilt(void* loop, float beta, float gamma, int angle) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    if (!l.ended) l.page->tilt(beta, gamma, angle);
}

EMSCRIPTEN_KEEPALIVE const char* pillion_page_state(void* loop) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    l.state = l.page->state ? l.page->state() : std::string("{}");
    return l.state.c_str();
}

/// Calls a public operation of the game's behaviour of class `type` with one whole-number
/// argument, as a button bound to it would (a shared ride's offer on the page); 0 when there
/// is no such behaviour or operation.
EMSCRIPTEN_KEEPALIVE int pillion_page_call(void* loop, const char* type, const char* op, int arg) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    engine::World& world = *l.page->world;
    std::vector<engine::Behaviour*> found = world.behavioursOfType(type);
    if (l.ended || found.empty()) return 0;
    engine::World::Operation scope(world);
    engine::KeyValueStore::Operation writes(&world.store());
    return world.callOperation(*found.front(), op, {arg}) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int pillion_page_read_int(void* loop, const char* key, int fallback) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    return l.page->world->store().getInt(key, fallback);
}
}
