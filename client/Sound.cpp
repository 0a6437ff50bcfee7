#include "client/Sound.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <thread>
#include <vector>

#include "client/Mixer.h"

namespace client {

namespace {

Mixer::Loop loopOf(std::string_view clip) {
    if (clip == "engine_idle") return Mixer::Loop::EngineIdle;
    if (clip == "engine_low") return Mixer::Loop::EngineLow;
    if (clip == "engine_high") return Mixer::Loop::EngineHigh;
    if (clip.find("rival") != std::string_view::npos) return Mixer::Loop::Rival;
    if (clip == "rain") return Mixer::Loop::Rain;
    return Mixer::Loop::None;
}

/// How hard the engine works, 0 to 1: mostly the road speed, lifted by the throttle, as
/// the vehicle the sound belongs to (its parent) publishes them.
float revsOf(const engine::World& world, engine::GameObject source) {
    const engine::EngineNote* note = world.partOf<engine::EngineNote>(source.parent());
    if (!note) return 0;
    float s = std::min(1.0f, std::abs(note->speed) / 30.0f);
    float t = std::clamp(note->throttle, 0.0f, 1.0f);
    return std::min(1.0f, 0.75f * s + 0.35f * t);
}

}  // namespace

struct Sound::Impl {
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<Mixer> mixer;
    // Renders the soundtrack once the first frame is up (some 50 ms of arithmetic that the
    // first frame need not wait for); the game's own sounds play meanwhile.
    std::thread music;
    bool musicStarted = false;
    struct Shot {
        const engine::AudioSource* source;
        engine::Serial object;
        bool sounding;  // enabled on an active object last frame
    };
    std::vector<Shot> shots;
    std::vector<Shot> seen;
    uint64_t clicks = 0;
    bool asleep = false;

    static void callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<Impl*>(user);
        self->mixer->render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }
};

Sound::Sound() : impl_(std::make_unique<Impl>()) {}

Sound::~Sound() {
    if (impl_->music.joinable()) impl_->music.join();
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
    impl_->mixer = std::make_unique<Mixer>(have.freq, Mixer::MusicLater{});
    // Opened while in the background, it sleeps from the start.
    if (impl_->asleep) {
        impl_->asleep = false;
        suspend(true);
    } else {
        SDL_PauseAudioDevice(impl_->device, 0);
    }
    return true;
}

void Sound::suspend(bool asleep) {
    Impl& s = *impl_;
    if (s.asleep == asleep) return;
    s.asleep = asleep;
    if (!s.device) return;
    SDL_PauseAudioDevice(s.device, asleep ? 1 : 0);
#ifdef __EMSCRIPTEN__
    // A paused device still keeps the page's audio context running (and playing silence);
    // suspended, the context lets the phone's audio hardware sleep too.
    EM_ASM(
        {
            var sdl = Module['SDL2'];
            var context = sdl && sdl.audioContext;
            if (!context) return;
            var done = $0 ? context.suspend() : context.resume();
            if (done && done.catch) done.catch(function(){});
        },
        asleep ? 1 : 0);
#endif
}

void Sound::startMusic() {
    Impl& s = *impl_;
    if (!s.mixer || s.musicStarted) return;
    s.musicStarted = true;
#ifndef __EMSCRIPTEN__
    s.music = std::thread([mixer = s.mixer.get()] { mixer->renderMusic(); });
#endif
}

void Sound::update(engine::World& world) {
    Impl& s = *impl_;
    if (!s.device) return;
#ifdef __EMSCRIPTEN__
    // The page has no threads: a quarter of a second of the soundtrack a frame (a few
    // milliseconds) until it is whole, a second or two on, rather than a stall of it all
    // just as the game first shows. The player reads the loop only once it is whole, and a
    // whole loop returns at once.
    if (s.musicStarted) s.mixer->renderMusicPart(size_t(s.mixer->rate() / 4));
#endif
    Mixer::State state;
    state.listener = world.listenerVolume();
    state.held = world.timeScale() <= 0;
    size_t n = 0;
    s.seen.clear();
    // The world's own listing of the class: no copy of it per frame.
    for (engine::Component* part : world.partsOfType(engine::typeIdOf<engine::AudioSource>())) {
        auto* a = static_cast<engine::AudioSource*>(part);
        engine::GameObject o = a->gameObject();
        bool sounding = a->enabled && o.activeInHierarchy();
        if (!a->loop) {
            s.seen.push_back({a, o.serial(), sounding});
            continue;
        }
        Mixer::Loop kind = loopOf(a->clip);
        if (!sounding || kind == Mixer::Loop::None || n == state.loops.size()) continue;
        Mixer::LoopVoice& v = state.loops[n++];
        v.kind = kind;
        v.gain = a->volume;
        if (kind == Mixer::Loop::EngineIdle || kind == Mixer::Loop::EngineLow ||
            kind == Mixer::Loop::EngineHigh)
            v.rev = revsOf(world, o);
    }
    SDL_LockAudioDevice(s.device);
    s.mixer->set(state);
    // A clip sounds once each time its source starts sounding, and plays to its end; it
    // stops early only when its source goes away.
    for (const Impl::Shot& now : s.seen) {
        bool was = false;
        for (const Impl::Shot& before : s.shots)
            if (before.source == now.source && before.object == now.object) was = before.sounding;
        if (now.sounding && !was) {
            std::string_view clip = now.source->clip;
            if (clip.find("countdown") != std::string_view::npos)
                s.mixer->play(Mixer::Shot::Countdown, now.object, now.source->volume);
        }
    }
    for (const Impl::Shot& before : s.shots) {
        bool present = false;
        for (const Impl::Shot& now : s.seen) present |= now.object == before.object;
        if (!present) s.mixer->stop(before.object);
    }
    SDL_UnlockAudioDevice(s.device);
    std::swap(s.shots, s.seen);
}

void Sound::click() {
    Impl& s = *impl_;
    if (!s.device) return;
    SDL_LockAudioDevice(s.device);
    // Click ids stay clear of object serials.
    s.mixer->play(Mixer::Shot::Click, (uint64_t(1) << 62) + ++s.clicks, 1);
    SDL_UnlockAudioDevice(s.device);
}

}  // namespace client
