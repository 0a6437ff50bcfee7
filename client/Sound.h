#pragma once
#include <memory>

#include "platform/World.h"

namespace client {

/// Plays what the scene's audio sources say, synthesised (see Mixer): the engine notes
/// rising with the bike's revs, the rivals' hum, the rain, the countdown once from its
/// start, a click for the UI, and the soundtrack, all at the listener volume. The game's
/// sounds hold while the time scale is 0. Silence when the device has no audio.
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool open();
    /// Starts rendering the soundtrack (once; later calls do nothing). Called after the first
    /// frame, so that on a machine of two cores the first frame does not share them with it;
    /// until it is ready the game's own sounds play without the music.
    void startMusic();
    /// Called once a frame from the main thread.
    void update(engine::World& world);
    /// A button was tapped.
    void click();
    /// The app in the background: the sound sleeps (in a page, its audio context is
    /// suspended) until it comes back.
    void suspend(bool asleep);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace client
