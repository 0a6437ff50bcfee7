#pragma once
#include <SDL.h>

#include <iosfwd>
#include <memory>
#include <string>

#include "client/Client.h"
#include "platform/World.h"

namespace client {

/// The window client as one object a main loop drives: `iterate()` reads the window's
/// events, advances the world by as many whole 1/50 s frames as real time has accrued and
/// draws once. A desktop loop calls it until it returns false; a browser page calls it from
/// its own animation callback.
class App {
public:
    /// Game time in seconds that one world frame covers.
    static constexpr double kFrameSeconds = 1.0 / 50;
    /// At most this many frames are caught up in one iteration; a longer stall is dropped
    /// rather than replayed at once (the game slows down instead of lurching).
    static constexpr int kMaxCatchUp = 5;

    App(engine::World& world, const ClientOptions& options, const AdOverlay& ads);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /// Opens the window, the GL context, the renderer and the sound; false (with a message
    /// on `err`) when one is missing. Starts the game on the world with `launch`.
    bool open(const std::function<void()>& launch, std::ostream& err);
    /// One pass of the main loop. False once the game should end.
    bool iterate();
    /// The app goes to the background (the window or page hidden) or comes back: the rules
    /// hear it, and the sound sleeps meanwhile.
    void background(bool hidden);
    /// A device orientation reading (see steeringTilt), for tilt steering.
    void tilt(float beta, float gamma, int screenAngle);
    /// From now on the world moves only by `step`, never by the real clock: what a test sees
    /// then does not depend on how often the machine gets round to a frame.
    void holdClock();
    /// With the clock held, the next iteration runs exactly `frames` more world frames.
    void step(int frames);
    /// World frames run so far.
    int frames() const { return frames_; }
    /// Frames drawn so far (the browser draws none while the world stands still).
    int draws() const { return draws_; }
    /// What went wrong (a screenshot that could not be written); empty when nothing did.
    const std::string& failure() const { return failure_; }
    /// What the screen shows, as JSON (see describeScreen), for a page's test hook.
    std::string screenState() const;

private:
    /// Full screen on the window's display, or back to the window it was (F11, Alt+Enter).
    void toggleFullscreen();
    struct Impl;
    const Uint8* rideKeys(Impl& a) const;
    engine::World& world_;
    const ClientOptions& options_;
    const AdOverlay& ads_;
    std::unique_ptr<Impl> impl_;
    int frames_ = 0;
    int draws_ = 0;
    std::string failure_;
};

}  // namespace client
