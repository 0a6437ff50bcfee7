// The browser's main loop: the page's animation frames drive the game, the page's
// visibility is the app's background and foreground, and every commit of the key-value
// store is copied to the browser's persistent storage before the next frame runs.
#include <emscripten.h>

#include <string>

#include "client/MainLoop.h"

// Links the JavaScript helpers that SDL, built from its own sources, calls (web/library.js).
extern "C" void pillion_link_sdl_helpers();

namespace client {

namespace {

struct PageLoop {
    const PageHooks* page = nullptr;
    const std::function<bool()>* iteration = nullptr;
    // Whatever the launch wrote before the loop began is stored with the first frame.
    bool flushWanted = true;
    bool ended = false;
    std::string state;  // the last snapshot handed to the page, alive until the next one
};

void flushIfWanted(PageLoop& loop) {
    if (!loop.flushWanted) return;
    loop.flushWanted = false;
    EM_ASM({ Module.pillionPage.flush(); });
}

void tick(void* arg) {
    PageLoop& loop = *static_cast<PageLoop*>(arg);
    // The last commit is still on its way to storage: no frame runs before it is there.
    if (EM_ASM_INT({ return Module.pillionPage.tick() ? 1 : 0; })) return;
    const bool going = (*loop.iteration)();
    flushIfWanted(loop);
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

}  // namespace client

// The page's JavaScript calls these with the pointer `started` handed it.
extern "C" {

EMSCRIPTEN_KEEPALIVE void pillion_page_background(void* loop, int hidden) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    if (l.ended) return;
    l.page->world->applicationPause(hidden != 0);
    // A hidden page gets no animation frames: what the pause wrote is stored now.
    client::flushIfWanted(l);
}

EMSCRIPTEN_KEEPALIVE const char* pillion_page_state(void* loop) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    l.state = l.page->state ? l.page->state() : std::string("{}");
    return l.state.c_str();
}

EMSCRIPTEN_KEEPALIVE int pillion_page_read_int(void* loop, const char* key, int fallback) {
    auto& l = *static_cast<client::PageLoop*>(loop);
    return l.page->world->store().getInt(key, fallback);
}
}
