// Every scene drawn by the window client under the offscreen driver: each frame shows
// something (not one flat colour) and no two scenes look the same.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scenes/Scenes.h"

namespace {

#ifdef PILLION_BINARY

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

Image readPpm(const std::filesystem::path& path) {
    Image image;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.height >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255 || image.width <= 0 || image.height <= 0) return {};
    image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size()));
    if (!in) return {};
    return image;
}

/// Colours in use, coarsely binned: a blank or single-colour frame has one or two.
size_t coloursOf(const Image& image) {
    std::set<int> bins;
    for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
        bins.insert((image.rgb[i] >> 4) << 8 | (image.rgb[i + 1] >> 4) << 4 |
                    image.rgb[i + 2] >> 4);
    return bins.size();
}

/// The share of pixels that differ clearly between two frames of one size.
double differing(const Image& a, const Image& b) {
    if (a.rgb.size() != b.rgb.size()) return 1;
    size_t n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
        if (d > 24) ++n;
    }
    return double(n) / double(a.rgb.size() / 3);
}

TEST(Screenshots, EverySceneDrawsAFrameOfItsOwn) {
    engine::SceneRegistry registry;
    scenes::registerScenes(registry);
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pillion-shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // All scenes at once, each its own process and save folder.
    std::string command;
    std::vector<std::string> names;
    for (const auto& scene : registry.all()) {
        names.push_back(scene.name);
        std::string base = (folder / scene.name).string();
        command += "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" PILLION_BINARY
                   "' play --data-dir '" +
                   base + ".save' --scene " + scene.name + " --frames 25 --screenshot '" + base +
                   ".ppm' > '" + base + ".log' 2>&1 & ";
    }
    command += "wait";
    ASSERT_EQ(std::system(("sh -c \"" + command + "\"").c_str()), 0);
    ASSERT_GE(names.size(), 10u);

    std::vector<Image> frames;
    for (const std::string& name : names) {
        Image image = readPpm(folder / (name + ".ppm"));
        ASSERT_FALSE(image.rgb.empty()) << name << ": no screenshot";
        EXPECT_GE(coloursOf(image), 12u) << name << ": a blank frame";
        frames.push_back(std::move(image));
    }
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_GT(differing(frames[i], frames[j]), 0.002)
                << names[i] << " and " << names[j] << " look the same";
    std::filesystem::remove_all(folder);
}

TEST(Screenshots, TheWindowOpensAtTheSizeAsked) {
    std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                 ("pillion-window-" + std::to_string(::getpid()) + ".ppm");
    std::filesystem::path save = shot;
    save.replace_extension(".save");
    // Wider and taller than the offscreen driver's own display, and an odd size.
    for (auto [w, h] : {std::pair{1600, 900}, std::pair{333, 211}}) {
        std::string size = std::to_string(w) + "x" + std::to_string(h);
        std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" PILLION_BINARY
                              "' play --data-dir '" +
                              save.string() + "' --scene MainMenu --frames 3 --window " + size +
                              " --screenshot '" + shot.string() + "' > /dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << size;
        Image image = readPpm(shot);
        EXPECT_EQ(image.width, w) << size;
        EXPECT_EQ(image.height, h) << size;
        std::filesystem::remove(shot);
    }
    std::filesystem::remove_all(save);
}

// Frame by frame, a ride draws the same pictures every run, whatever the machine's speed
// (what before-and-after comparisons of the drawing rest on), and time still moves.
TEST(Screenshots, FrameByFrameARideDrawsTheSamePicturesEveryRun) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pillion-frames-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto ride = [&](const std::string& name, int frames) {
        std::string base = (folder / name).string();
        std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" PILLION_BINARY
                              "' play --data-dir '" +
                              base + ".save' --scene GamePlay --ride --frame-by-frame --frames " +
                              std::to_string(frames) + " --window 640x360 --screenshot '" + base +
                              ".ppm' > '" + base + ".log' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        return readPpm(base + ".ppm");
    };
    Image first = ride("first", 150), second = ride("second", 150), earlier = ride("earlier", 90);
    ASSERT_FALSE(first.rgb.empty());
    EXPECT_EQ(first.rgb, second.rgb);
    EXPECT_GT(differing(first, earlier), 0.01) << "the ride did not move in 60 frames";
    std::filesystem::remove_all(folder);
}

// The splash title on a window of 2532x1170 (a phone's 844x390 at density 3) is drawn at
// about 216 pixels: its edges go from the backdrop to the ink within a pixel or so, as the
// small texts' do, rather than through a blur several pixels wide.
TEST(Screenshots, TheTitleIsSharpAtADensityOf3) {
    std::filesystem::path shot = std::filesystem::temp_directory_path() /
                                 ("pillion-title-" + std::to_string(::getpid()) + ".ppm");
    std::filesystem::path save = shot;
    save.replace_extension(".save");
    std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" PILLION_BINARY "' play --data-dir '" +
        save.string() + "' --scene Splash --frames 5 --window 2532x1170 --screenshot '" +
        shot.string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Image image = readPpm(shot);
    std::filesystem::remove(shot);
    std::filesystem::remove_all(save);
    ASSERT_EQ(image.width, 2532);
    // Rows across the title's letters (its box is 420x90 dp, 30 dp above the middle): count
    // the pixels between a quarter and three quarters of the way from the backdrop to white
    // at each edge crossed.
    const float backdrop = 20, low = backdrop + 0.25f * (255 - backdrop),
                high = backdrop + 0.75f * (255 - backdrop);
    int edges = 0, between = 0;
    for (int y = 420; y < 560; y += 4) {
        int side = 0, run = 0;  // -1 backdrop, 1 ink
        for (int x = 766; x < 1766; ++x) {
            const unsigned char* p = &image.rgb[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
            const float v = (float(p[0]) + float(p[1]) + float(p[2])) / 3;
            const int now = v >= high ? 1 : v < low ? -1 : 0;
            if (now == 0) {
                ++run;
                continue;
            }
            if (side != 0 && now != side) {
                ++edges;
                between += run;
            }
            side = now;
            run = 0;
        }
    }
    ASSERT_GE(edges, 100) << "no title drawn";
    EXPECT_LE(double(between) / edges, 1.5) << edges << " edges, " << between << " pixels between";
}

#endif

}  // namespace
