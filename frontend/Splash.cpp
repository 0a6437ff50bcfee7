/*
 * Starts a sequence that waits 8 seconds, then loads the menu scene.
 */
#include "frontend/Splash.h"

void Splash::start() {
    startSequence(loading());
}

engine::Sequence Splash::loading() {
    co_await engine::wait(8);
    loadScene("MainMenu");
}
