#pragma once
#include <memory>

#include "platform/World.h"

namespace client {

/// Plays what the scene's audio sources say, as simple synthesised tones: every enabled
/// source on an active object sounds (engine notes by their clip's name), at the global
/// listener volume. Silence when the device has no audio.
class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    bool open();
    /// Called once a frame from the main thread.
    void update(engine::World& world);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace client
