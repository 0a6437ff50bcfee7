#include "app/Demo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/KeyValueStore.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A stored count at either end of the 32-bit range is the player's data, not a reason for
// arithmetic to overflow: the rider still picks an open level and rides it.
TEST(Demo, ExtremeStoredCountsStillRideAnOpenLevel) {
    struct Case {
        int unlocked;
        const char* rides;
    };
    for (const Case c : {Case{INT_MIN, "career level 0 "}, Case{0, "career level 0 "},
                         Case{INT_MAX, "career level 5 "}}) {
        SCOPED_TRACE(c.unlocked);
        const fs::path folder =
            fs::temp_directory_path() / ("pillion-demo-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        {
            std::string failure;
            auto store = engine::KeyValueStore::open(folder, {}, &failure);
            ASSERT_NE(store, nullptr) << failure;
            store->setInt("UnlockedLevel", c.unlocked);
        }
        DemoOptions options;
        options.dataDir = folder.string();
        std::ostringstream out, err;
        EXPECT_EQ(runDemo(options, out, err), 0) << err.str();
        EXPECT_NE(out.str().find(c.rides), std::string::npos) << err.str();
        EXPECT_NE(out.str().find(", UnlockedLevel "), std::string::npos);
        fs::remove_all(folder);
    }
}

}  // namespace
}  // namespace app
