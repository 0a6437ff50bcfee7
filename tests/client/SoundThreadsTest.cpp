// The soundtrack is rendered on a thread of its own while the audio thread plays: the
// player reads it only once it is whole (the thread sanitizer build checks the hand-over).
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "client/Mixer.h"

namespace {

using client::Mixer;

constexpr int kRate = 48000;
constexpr int kBuffer = 1024;  // frames, as the audio device asks for them

TEST(SoundThreads, TheSoundtrackRenderedBesideThePlayerPlaysWhole) {
    Mixer playing(kRate, Mixer::MusicLater{});
    Mixer::State state;
    state.listener = 1;
    playing.set(state);
    std::vector<float> buffer(size_t(kBuffer) * 2);
    // The audio thread plays on while the soundtrack renders; once it is whole the player
    // takes it up.
    std::thread music([&playing] { playing.renderMusic(); });
    std::thread audio([&playing, &buffer] {
        for (int i = 0; i < 200; ++i) playing.render(buffer.data(), kBuffer);
    });
    music.join();
    audio.join();
    EXPECT_TRUE(playing.renderMusicPart(1));  // whole: nothing left to render

    std::vector<float> heard(size_t(kRate) * 2);  // a second of it
    playing.render(heard.data(), kRate);
    EXPECT_GT(Mixer::measure(heard.data(), heard.size()).rms, 0.01f);
}

}  // namespace
