#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "platform/World.h"

namespace client {

struct ClientOptions {
    /// The window's size in pixels; 0 fits it to the display (see ui::Screen::windowFor),
    /// and 1280x720 where there is no display to fit (the offscreen driver).
    int width = 0;
    int height = 0;
    /// Opens filling the display (F11 or Alt+Enter toggles it either way).
    bool fullscreen = false;
    /// Stop after this many frames (0: until the window closes); for smoke tests.
    int maxFrames = 0;
    /// Write the last frame as a PPM image here (for smoke tests), if set.
    std::string screenshot;
    /// Print the time to the first frame and the frame rate over the run (after a warm-up).
    bool reportFps = false;
    /// Hold the throttle and weave gently (benchmarks ride this way).
    bool ride = false;
    /// Each drawn frame is one frame of game time, however long it takes to draw: the same
    /// frames every run, to compare pictures and to count a frame's instructions.
    bool frameByFrame = false;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// The game asked to quit.
    std::function<bool()> quitRequested;
    /// A ride played back in place of the game (a replay, `pillion watch`): while `playback`
    /// returns a world, that world is drawn instead of the game's, and each of its frames is
    /// run by `playbackFrame` (false once the playback is over: the game's own world is back,
    /// as it was). Meanwhile the player's taps and keys only skip it (`skipPlayback`).
    std::function<engine::World*()> playback;
    std::function<bool()> playbackFrame;
    std::function<void()> skipPlayback;
    /// What the screen says over a playback ("REPLAY · TAP TO SKIP").
    std::string playbackCaption = "REPLAY - TAP TO SKIP";
};

/// The test ads on screen, as the simulated network holds them.
struct AdOverlay {
    /// The full-screen ad on screen ("interstitial", "rewarded", "appopen"), or empty.
    std::function<std::string()> showing;
    /// The player closes it.
    std::function<void()> close;
    /// Whether an ad view (a banner, a medium rectangle) is on screen.
    std::function<bool(engine::AdFormat)> viewVisible;
};

/// True when a window can be opened here (a display, or SDL's offscreen driver).
bool windowAvailable();

/// Runs the device's vibration motor for about `milliseconds`, where there is one (a phone's
/// browser, by the page's loop); on the desktop nothing happens.
void vibrate(int milliseconds);
/// Whether this client can hand a ride on (the browser's page: a link holding it); and
/// handing `ride` (a ride file) on.
bool canShare();
void share(const std::string& ride);

/// Runs the game in a window: draws the world, turns mouse, touch and keys into engine
/// input (UI taps, pointer events, touches, the rider's throttle and steering), shows the
/// simulated network's ads as labelled test ads the player closes, and runs one world frame
/// per 1/50 s of real time (see App). `launch` starts the game on the world once the window exists.
/// Returns the process exit status.
int runWindow(engine::World& world, const ClientOptions& options, const AdOverlay& ads,
              const std::function<void()>& launch, std::ostream& err);

}  // namespace client
