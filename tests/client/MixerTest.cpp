// The synthesised sound: levels under full scale, the soundtrack at the listener volume, a
// clip that sounds once, clips held while game time stands still, engines that rise with
// the revs.
#ifdef PILLION_HAS_WINDOW
#include "client/Mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using client::Mixer;

constexpr int kRate = 48000;

std::vector<float> render(Mixer& m, double seconds) {
    std::vector<float> out(size_t(seconds * kRate) * 2);
    m.render(out.data(), int(out.size() / 2));
    return out;
}

Mixer::State quiet() {
    Mixer::State s;
    s.music = false;
    return s;
}

/// Crossings of zero a second on the left channel: a rough pitch.
double crossings(const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 2; i < s.size(); i += 2) n += (s[i - 2] < 0) != (s[i] < 0);
    return double(n) / (double(s.size()) / 2 / kRate);
}

TEST(Mixer, SoundtrackFollowsTheListenerVolumeWithoutClipping) {
    Mixer m(kRate);
    Mixer::State s;
    s.listener = 1;
    m.set(s);
    std::vector<float> full = render(m, 20);
    Mixer::Levels lv = Mixer::measure(full.data(), full.size());
    EXPECT_LT(lv.peak, 0.95f);
    EXPECT_GT(lv.rms, 0.05f);
    std::cout << "soundtrack at full volume: peak " << lv.peak << ", rms " << lv.rms << "\n";

    s.listener = 0.25f;
    m.set(s);
    std::vector<float> low = render(m, 4);
    Mixer::Levels quieter = Mixer::measure(low.data() + kRate, low.size() - kRate);
    EXPECT_LT(quieter.rms, lv.rms * 0.4f);
    EXPECT_GT(quieter.rms, lv.rms * 0.1f);

    s.listener = 0;  // music off moves the slider to 0
    m.set(s);
    std::vector<float> off = render(m, 1);
    EXPECT_EQ(Mixer::measure(off.data(), off.size()).peak, 0.0f);
}

TEST(Mixer, TheSoundtrackRenderedInSlicesIsTheSameAsRenderedWhole) {
    Mixer whole(kRate, Mixer::MusicLater{}), sliced(kRate, Mixer::MusicLater{});
    whole.renderMusic();
    // Slices that do not divide the loop, the last one short; the music waits for the last.
    int slices = 0;
    while (!sliced.renderMusicPart(12345)) {
        ++slices;
        if (slices == 3) {
            sliced.set(Mixer::State{});
            std::vector<float> early = render(sliced, 0.2);
            EXPECT_EQ(Mixer::measure(early.data(), early.size()).peak, 0.0f);
        }
    }
    EXPECT_GT(slices, 50);
    whole.set(Mixer::State{});
    sliced.set(Mixer::State{});
    std::vector<float> a = render(whole, 20), b = render(sliced, 20);
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(Mixer::measure(b.data(), b.size()).rms, 0.05f);
}

TEST(Mixer, TheCountdownSoundsOnceAndHoldsUnderThePause) {
    Mixer m(kRate);
    m.set(quiet());
    m.play(Mixer::Shot::Countdown, 7);
    m.play(Mixer::Shot::Countdown, 7);  // the same source asking again does not restart it
    EXPECT_TRUE(m.playing(7));
    std::vector<float> first = render(m, 0.2);
    EXPECT_GT(Mixer::measure(first.data(), first.size()).peak, 0.05f);

    // Paused after the first beep: silence, and the clip keeps its place.
    Mixer::State held = quiet();
    held.held = true;
    m.set(held);
    std::vector<float> paused = render(m, 3);
    EXPECT_EQ(Mixer::measure(paused.data(), paused.size()).peak, 0.0f);
    EXPECT_TRUE(m.playing(7));

    // Resumed: the rest of the clip (beeps at 1 s, 2 s, and the go at 3 s), then it ends.
    m.set(quiet());
    std::vector<float> rest = render(m, 3.7);
    EXPECT_GT(Mixer::measure(rest.data() + size_t(0.8 * kRate) * 2, size_t(0.3 * kRate) * 2).peak,
              0.05f);
    EXPECT_FALSE(m.playing(7));
    std::vector<float> after = render(m, 2);
    EXPECT_EQ(Mixer::measure(after.data(), after.size()).peak, 0.0f);
}

TEST(Mixer, EnginesRiseInPitchAndLevelWithTheRevs) {
    auto engine = [](float rev, bool held) {
        Mixer m(kRate);
        Mixer::State s = quiet();
        s.held = held;
        s.loops[0] = {Mixer::Loop::EngineIdle, 1, rev};
        s.loops[1] = {Mixer::Loop::EngineLow, 1, rev};
        s.loops[2] = {Mixer::Loop::EngineHigh, 1, rev};
        m.set(s);
        render(m, 0.5);  // past the glide in
        return render(m, 1);
    };
    std::vector<float> idle = engine(0, false), flat = engine(1, false);
    Mixer::Levels li = Mixer::measure(idle.data(), idle.size());
    Mixer::Levels lf = Mixer::measure(flat.data(), flat.size());
    EXPECT_GT(crossings(flat), crossings(idle) * 2);
    EXPECT_GT(lf.rms, li.rms);
    EXPECT_LT(lf.peak, 0.95f);
    std::cout << "engine idle: rms " << li.rms << ", " << crossings(idle)
              << " crossings/s; flat out: rms " << lf.rms << ", " << crossings(flat)
              << " crossings/s, peak " << lf.peak << "\n";

    std::vector<float> paused = engine(1, true);
    EXPECT_EQ(Mixer::measure(paused.data(), paused.size()).peak, 0.0f);
}

}  // namespace
#endif
