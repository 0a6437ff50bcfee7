// The main menu's link addresses and the stored volume.
#include <gtest/gtest.h>

#include "frontend/MainMenu.h"
#include "tests/support/TestWorld.h"

namespace {

// The menu is a bare object with no world, so both addresses must come from the three fields
// alone. Each space in the developer name turns into its own plus sign, so "Big Red  Games " ends
// as "Big+Red++Games+" with the double and the trailing space kept. Empty names still give the
// complete path up to the equals sign.
TEST(MainMenu, LinkAddresses) {
    struct Case {
        const char* host;
        const char* package;
        const char* developer;
        const char* rate;
        const char* more;
    };
    const Case cases[] = {
        {"https://play.google.com", "com.a.b", "Studio",
         "https://play.google.com/store/apps/details?id=com.a.b",
         "https://play.google.com/store/apps/developer?id=Studio"},
        {"https://play.google.com", "x", "Big Red  Games ",
         "https://play.google.com/store/apps/details?id=x",
         "https://play.google.com/store/apps/developer?id=Big+Red++Games+"},
        {"http://s", "", "",
         "http://s/store/apps/details?id=", "http://s/store/apps/developer?id="},
    };
    for (const Case& c : cases) {
        mainmenu m;
        m.storeHost = c.host;
        m.packageId = c.package;
        m.developerName = c.developer;
        EXPECT_EQ(m.rateUsAddress(), c.rate);
        EXPECT_EQ(m.moreGamesAddress(), c.more);
    }
}

// Whether the key exists decides, not its value: a stored 0 stays silent, while a missing key
// gives 1. A stored 3 is limited to 1 on both the slider and the listener.
TEST(Soundsetting, StartWritesFullVolumeOnlyWhenTheKeyIsAbsent) {
    struct Case {
        bool stored;
        float value;
        float slider;
        float volume;
    };
    const Case cases[] = {{false, 0, 1, 1},
                          {true, 0.25f, 0.25f, 0.25f},
                          {true, 0, 0, 0},
                          {true, 1, 1, 1},
                          {true, 3, 1, 1}};
    for (const Case& c : cases) {
        TestWorld game;
        // Stored before the launch, because the scene's start is what reads it.
        if (c.stored) game.store().setFloat("musicVolume", c.value);
        game.launch("MainMenu");
        game.frames(1);
        auto* sound = game.world().componentsOfType<Soundsetting>().at(0);
        EXPECT_FLOAT_EQ(sound->volumeSilder->value(), c.slider) << c.value;
        EXPECT_FLOAT_EQ(game.world().listenerVolume(), c.volume) << c.value;
        // For the row without a stored value this shows that the start wrote the key.
        EXPECT_TRUE(game.store().hasKey("musicVolume"));
        // The slider is the main menu's music slider.
        EXPECT_EQ(game.world().componentsOfType<mainmenu>().at(0)->Slider, sound->volumeSilder);
    }
}

}  // namespace
