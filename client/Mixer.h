#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace client {

/// The game's sounds, synthesised: no sample files. Holds what should sound now (set once a
/// frame from the scene) and renders it into stereo float frames on the audio thread, or
/// offline for checks. Levels are kept under full scale by a soft limiter.
class Mixer {
public:
    /// The looping sounds a scene's sources ask for.
    enum class Loop : uint8_t { None, EngineIdle, EngineLow, EngineHigh, Rival, Rain };
    /// Clips that sound once from their start.
    enum class Shot : uint8_t { None, Countdown, Click };
    static constexpr int kVoices = 12;

    struct LoopVoice {
        Loop kind = Loop::None;
        float gain = 0;  // the source's volume
        /// Engines: 0 at idle to 1 flat out, from the bike's speed and throttle.
        float rev = 0;
    };
    /// What should sound, set from the main thread once a frame.
    struct State {
        std::array<LoopVoice, kVoices> loops{};
        float listener = 1;  // the runtime's listener volume (the music slider)
        /// Game time stands still: the game's clips hold (loops fall silent, clips keep
        /// their place); the music plays on.
        bool held = false;
        bool music = true;
    };

    explicit Mixer(int rate = 48000);
    /// Asks for a mixer whose soundtrack is rendered later by `renderMusic()`, perhaps on
    /// another thread while this one plays: until then it plays without the music.
    struct MusicLater {};
    Mixer(int rate, MusicLater);
    /// Renders the soundtrack whole and lets `render` play it from its start. Once only;
    /// safe beside `render` on another thread.
    void renderMusic() { renderMusicPart(~size_t(0)); }
    /// Renders up to `frames` more of the soundtrack (the first call sizes its storage);
    /// true once it is whole and `render` plays it. For a caller without threads (the
    /// page): a slice a frame keeps every frame short. Slices give the same samples as one
    /// whole rendering.
    bool renderMusicPart(size_t frames);

    void set(const State& state) { state_ = state; }
    /// Starts a clip from its beginning on a free channel; `id` names its source, so the
    /// same source's clip is never started twice while it plays.
    void play(Shot shot, uint64_t id, float gain = 1);
    /// Stops the clip of a source (its object went away).
    void stop(uint64_t id);
    bool playing(uint64_t id) const;
    /// Renders interleaved stereo frames.
    void render(float* out, int frames);
    int rate() const { return rate_; }

    /// Peak and RMS of a rendered buffer, for checks.
    struct Levels {
        float peak = 0, rms = 0;
    };
    static Levels measure(const float* samples, size_t count);

private:
    struct Running {
        Shot shot = Shot::None;
        uint64_t id = 0;
        float gain = 1;
        double t = 0;  // seconds into the clip
    };
    struct Osc {
        double phase = 0, phase2 = 0;
        float gain = 0, freq = 0;  // smoothed
        float lp = 0;
    };
    float loopSample(int i, const LoopVoice& v, float dt);
    float shotSample(Running& r);
    int rate_;
    State state_;
    std::array<Running, 4> shots_{};
    std::array<Osc, kVoices> osc_{};
    uint32_t noise_ = 22222;
    std::vector<float> music_;  // one loop of the soundtrack, stereo
    std::atomic<bool> musicReady_{false};
    /// Where the soundtrack's rendering stands between slices.
    struct Synth {
        size_t next = 0;  // the next frame to render
        uint32_t seed = 12345;
        float padLp[2] = {0, 0}, hatHp = 0, hatPrev = 0, snareLp = 0;
    } synth_;
    size_t musicAt_ = 0;
    float musicGain_ = 0, limiter_ = 1;
};

}  // namespace client
