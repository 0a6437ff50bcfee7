#include "client/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/Math.h"

namespace client {

namespace {

using engine::kTau;

float saw(double phase) {
    return float(2 * (phase - std::floor(phase)) - 1);
}

/// A short note's envelope: a quick attack and an exponential fall.
float pluck(double t, double decay) {
    if (t < 0) return 0;
    float attack = float(std::min(1.0, t / 0.004));
    return attack * float(std::exp(-t / decay));
}

// The soundtrack: eight bars at 100 beats a minute over A minor, F, C and G, twice, the
// second time with an arpeggio over the top.
constexpr double kBeat = 0.6;
constexpr int kBars = 8;
struct Chord {
    float bass;
    float notes[3];
};
constexpr Chord kChords[4] = {{110.0f, {220.0f, 261.63f, 329.63f}},
                              {87.31f, {174.61f, 220.0f, 261.63f}},
                              {130.81f, {261.63f, 329.63f, 392.0f}},
                              {98.0f, {196.0f, 246.94f, 293.66f}}};

}  // namespace

Mixer::Mixer(int rate) : Mixer(rate, MusicLater{}) {
    renderMusic();
}

Mixer::Mixer(int rate, MusicLater) : rate_(rate > 0 ? rate : 48000) {}

bool Mixer::renderMusicPart(size_t slice) {
    if (musicReady_.load(std::memory_order_acquire)) return true;
    // Sized here, on the rendering thread: render() reads the loop only once it is ready.
    if (music_.empty()) music_.assign(size_t(4 * kBeat * kBars * rate_) * 2, 0);
    const double bar = 4 * kBeat;
    const size_t frames = music_.size() / 2;
    const size_t end = frames - synth_.next > slice ? synth_.next + slice : frames;
    uint32_t& seed = synth_.seed;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 23) - 1;
    };
    float* padLp = synth_.padLp;
    float &hatHp = synth_.hatHp, &hatPrev = synth_.hatPrev, &snareLp = synth_.snareLp;
    for (size_t i = synth_.next; i < end; ++i) {
        double t = double(i) / rate_;
        int barIndex = int(t / bar);
        const Chord& c = kChords[barIndex % 4];
        double inBar = t - barIndex * bar;
        double inBeat = std::fmod(t, kBeat);
        int beat = int(inBar / kBeat);
        double eighth = std::fmod(t, kBeat / 2);
        int eighthIndex = int(inBar / (kBeat / 2));
        float l = 0, r = 0;

        // Bass: eighth notes on the root, an octave jump on the off-beats of beats 2 and 4.
        float bassFreq = c.bass * ((eighthIndex % 4 == 3) ? 2.0f : 1.0f);
        double bp = bassFreq * t;
        float tri = float(2 * std::abs(2 * (bp - std::floor(bp + 0.5)))) - 1;
        float bass = 0.32f * tri * pluck(eighth, 0.22);
        l += bass;
        r += bass;

        // Pad: the chord on detuned saws, softened, swelling in over each bar.
        float swell = float(std::min(1.0, inBar / 0.5)) * 0.9f + 0.1f;
        for (int side = 0; side < 2; ++side) {
            float s = 0;
            for (float f : c.notes) s += saw(f * (side ? 1.003 : 0.997) * t);
            padLp[side] += 0.035f * (s - padLp[side]);
            (side ? r : l) += 0.07f * swell * padLp[side];
        }

        // Arpeggio in the second half: sixteenths up the chord, panned side to side.
        if (barIndex >= 4) {
            double sixteenth = kBeat / 4;
            int step = int(inBar / sixteenth);
            double inStep = inBar - step * sixteenth;
            float f = c.notes[step % 3] * 2;
            float s = 0.09f * float(std::sin(kTau * f * inStep)) * pluck(inStep, 0.09);
            float pan = (step % 2) ? 0.7f : 0.3f;
            l += s * (1 - pan);
            r += s * pan;
        }

        // Drums: kick on 1 and 3, a snare of noise on 2 and 4, closed hats on the eighths.
        if (beat % 2 == 0) {
            double f = 45 + 75 * std::exp(-inBeat / 0.03);
            float kick = 0.5f * float(std::sin(kTau * f * inBeat)) * pluck(inBeat, 0.12);
            l += kick;
            r += kick;
        } else {
            float n = noise();
            snareLp += 0.3f * (n - snareLp);
            float snare = 0.16f * snareLp * pluck(inBeat, 0.07);
            l += snare;
            r += snare;
        }
        float n = noise();
        hatHp = 0.6f * (hatHp + n - hatPrev);
        hatPrev = n;
        float hat = 0.05f * hatHp * pluck(eighth, 0.02);
        l += hat * 0.8f;
        r += hat;

        music_[2 * i] = l;
        music_[2 * i + 1] = r;
    }
    synth_.next = end;
    if (end < frames) return false;
    // To a steady level, well under full scale so the game's own sounds fit on top.
    float peak = 0;
    for (float s : music_) peak = std::max(peak, std::abs(s));
    if (peak > 0)
        for (float& s : music_) s *= 0.45f / peak;
    musicReady_.store(true, std::memory_order_release);
    return true;
}

void Mixer::play(Shot shot, uint64_t id, float gain) {
    if (playing(id)) return;
    for (Running& r : shots_)
        if (r.shot == Shot::None) {
            r = {shot, id, gain, 0};
            return;
        }
}

void Mixer::stop(uint64_t id) {
    for (Running& r : shots_)
        if (r.shot != Shot::None && r.id == id) r = {};
}

bool Mixer::playing(uint64_t id) const {
    for (const Running& r : shots_)
        if (r.shot != Shot::None && r.id == id) return true;
    return false;
}

float Mixer::loopSample(int i, const LoopVoice& v, float dt) {
    Osc& o = osc_[size_t(i)];
    float freq = 0, gain = 0, bright = 0.2f;
    switch (v.kind) {
        case Loop::EngineIdle:
            freq = 42 + 30 * v.rev;
            gain = 0.5f * (1 - 0.6f * v.rev);
            break;
        case Loop::EngineLow:
            freq = 65 + 120 * v.rev;
            gain = 0.22f + 0.3f * v.rev * (1 - v.rev * 0.5f);
            bright = 0.25f + 0.3f * v.rev;
            break;
        case Loop::EngineHigh:
            freq = 110 + 260 * v.rev;
            gain = 0.05f + 0.45f * v.rev * v.rev;
            bright = 0.35f + 0.4f * v.rev;
            break;
        case Loop::Rival:
            freq = 150;
            gain = 0.18f;
            break;
        case Loop::Rain:
            gain = 0.12f;
            break;
        case Loop::None:
            break;
    }
    gain *= v.gain;
    if (state_.held) gain = 0;
    // Glide towards the targets, so a change of revs or a voice starting never clicks.
    float k = 1 - std::exp(-dt / 0.04f);
    o.gain += k * (gain - o.gain);
    if (o.freq <= 0) o.freq = freq;
    o.freq += k * (freq - o.freq);
    if (o.gain < 1e-5f && gain == 0) return 0;
    float s;
    if (v.kind == Loop::Rain) {
        noise_ = noise_ * 1664525u + 1013904223u;
        s = float(noise_ >> 8) / float(1u << 23) - 1;
    } else {
        o.phase += o.freq * dt;
        o.phase2 += o.freq * 0.5 * dt;
        if (o.phase > 1e6) o.phase -= 1e6;
        if (o.phase2 > 1e6) o.phase2 -= 1e6;
        // A buzzing engine: a sawtooth with a sub-octave, beating at the firing rate.
        float firing = 0.7f + 0.3f * float(std::sin(kTau * o.phase2));
        s = (0.6f * saw(o.phase) + 0.4f * float(std::sin(kTau * o.phase2))) * firing;
    }
    o.lp += bright * (s - o.lp);
    return o.lp * o.gain;
}

float Mixer::shotSample(Running& r) {
    double t = r.t;
    float s = 0;
    if (r.shot == Shot::Countdown) {
        // Three short beeps a second apart, then a longer, higher "go".
        if (t >= 3.8) {
            r = {};
            return 0;
        }
        int k = int(t);
        double in = t - k;
        if (k < 3 && in < 0.2)
            s = float(std::sin(kTau * 660 * in)) * pluck(in, 0.08) * 0.5f;
        else if (k == 3 && in < 0.7)
            s = float(std::sin(kTau * 990 * in)) * pluck(in, 0.25) * 0.5f;
    } else if (r.shot == Shot::Click) {
        if (t >= 0.05) {
            r = {};
            return 0;
        }
        s = float(std::sin(kTau * 1800 * t)) * pluck(t, 0.008) * 0.35f;
    }
    return s * r.gain;
}

void Mixer::render(float* out, int frames) {
    const float dt = 1.0f / float(rate_);
    const float listener = std::clamp(state_.listener, 0.0f, 1.0f);
    const bool music = musicReady_.load(std::memory_order_acquire);
    const float musicEase = 1 - std::exp(-dt / 0.05f);
    for (int f = 0; f < frames; ++f) {
        float game = 0;
        for (int i = 0; i < kVoices; ++i)
            if (state_.loops[size_t(i)].kind != Loop::None || osc_[size_t(i)].gain > 1e-5f)
                game += loopSample(i, state_.loops[size_t(i)], dt);
        for (Running& r : shots_) {
            if (r.shot == Shot::None) continue;
            // A clip holds its place while game time stands still (the click is the
            // menu's, not the game's: it sounds under a pause too).
            if (state_.held && r.shot != Shot::Click) continue;
            game += shotSample(r);
            if (r.shot != Shot::None) r.t += dt;
        }
        float l = game * 0.35f, rr = l;
        if (music) {
            // Faded in from the first sample it plays.
            musicGain_ += musicEase * ((state_.music ? 0.7f : 0) - musicGain_);
            l += music_[musicAt_] * musicGain_;
            rr += music_[musicAt_ + 1] * musicGain_;
            musicAt_ += 2;
            if (musicAt_ >= music_.size()) musicAt_ = 0;
        }
        l *= listener;
        rr *= listener;
        // A soft limiter: quick to pull back, slow to let go.
        float peak = std::max(std::abs(l), std::abs(rr)) * limiter_;
        if (peak > 0.9f)
            limiter_ *= 0.9f / peak;
        else
            limiter_ = std::min(1.0f, limiter_ + 0.00002f);
        out[2 * f] = std::clamp(l * limiter_, -1.0f, 1.0f);
        out[2 * f + 1] = std::clamp(rr * limiter_, -1.0f, 1.0f);
    }
}

Mixer::Levels Mixer::measure(const float* samples, size_t count) {
    Levels lv;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        lv.peak = std::max(lv.peak, std::abs(samples[i]));
        sum += double(samples[i]) * samples[i];
    }
    lv.rms = count ? float(std::sqrt(sum / double(count))) : 0;
    return lv;
}

}  // namespace client
