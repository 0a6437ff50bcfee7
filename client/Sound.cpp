#include "client/Sound.h"

#include <SDL.h>

#include <array>
#include <cmath>
#include <string>

namespace client {

namespace {

constexpr int kVoices = 8;

struct Voice {
    float frequency = 0;  // 0: silent
    float gain = 0;
    double phase = 0;
};

/// The note a clip sounds: engine clips by their range, everything else a soft hum.
float noteOf(const std::string& clip) {
    if (clip.find("high") != std::string::npos) return 220;
    if (clip.find("low") != std::string::npos) return 110;
    if (clip.find("idle") != std::string::npos) return 55;
    if (clip.find("countdown") != std::string::npos) return 880;
    if (clip.find("rival") != std::string::npos) return 150;
    return 0;
}

}  // namespace

struct Sound::Impl {
    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    std::array<Voice, kVoices> voices{};
    float volume = 1;

    static void callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<Impl*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        int frames = bytes / int(2 * sizeof(float));
        for (int i = 0; i < frames; ++i) {
            float s = 0;
            for (Voice& v : self->voices) {
                if (v.frequency <= 0) continue;
                // A buzzing engine: a sawtooth with a little of its octave.
                double t = v.phase;
                s += v.gain *
                     float((2 * (t - std::floor(t)) - 1) * 0.7 + std::sin(t * 4 * M_PI) * 0.3);
                v.phase += v.frequency / self->rate;
                if (v.phase > 1e6) v.phase -= 1e6;
            }
            s *= self->volume * 0.15f;
            out[2 * i] = out[2 * i + 1] = s;
        }
    }
};

Sound::Sound() : impl_(std::make_unique<Impl>()) {}

Sound::~Sound() {
    if (impl_->device) SDL_CloseAudioDevice(impl_->device);
}

bool Sound::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::callback;
    want.userdata = impl_.get();
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!impl_->device) return false;
    impl_->rate = have.freq;
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

void Sound::update(engine::World& world) {
    if (!impl_->device) return;
    std::array<Voice, kVoices> next{};
    size_t n = 0;
    for (engine::AudioSource* a : world.componentsOfType<engine::AudioSource>()) {
        if (n == next.size()) break;
        if (!a->enabled || !a->gameObject().activeInHierarchy()) continue;
        float f = noteOf(a->clip);
        if (f <= 0) continue;
        next[n].frequency = f;
        next[n].gain = a->volume;
        ++n;
    }
    SDL_LockAudioDevice(impl_->device);
    // Keep the phase of voices that go on sounding the same note, so nothing clicks.
    for (size_t i = 0; i < next.size(); ++i)
        if (impl_->voices[i].frequency == next[i].frequency) next[i].phase = impl_->voices[i].phase;
    impl_->voices = next;
    impl_->volume = world.listenerVolume();
    SDL_UnlockAudioDevice(impl_->device);
}

}  // namespace client
