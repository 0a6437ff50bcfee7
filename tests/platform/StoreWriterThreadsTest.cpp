// The store's files go to disk on a writer thread of its own: what was written reads back at
// once, while the writer is at it, and every last write is on disk once it is done (the
// thread sanitizer build runs this).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/KeyValueStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(StoreWriter, WritesReadBackAtOnceAndTheLastOfEachReachesTheDisk) {
    const fs::path folder =
        fs::temp_directory_path() / ("pillion-writer-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    std::string failure;
    auto store = KeyValueStore::open(folder, {}, &failure);
    ASSERT_NE(store, nullptr) << failure;
    const std::string body(20000, 'x');
    for (int round = 0; round < 200; ++round) {
        const std::string name = "ride-stunt-" + std::to_string(round % 3) + ".scn";
        const std::string content = std::to_string(round) + body;
        {
            KeyValueStore::Operation operation(store.get());
            store->setInt("round", round);
            ASSERT_TRUE(store->writeFile(name, content));
        }
        EXPECT_EQ(store->readFile(name), content) << round;
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    store->waitForFiles();
    store.reset();  // and what a closing game hands over is written before it goes
    auto again = KeyValueStore::open(folder, {}, &failure);
    ASSERT_NE(again, nullptr) << failure;
    for (int last : {197, 198, 199})
        EXPECT_EQ(again->readFile("ride-stunt-" + std::to_string(last % 3) + ".scn"),
                  std::to_string(last) + body);
    EXPECT_EQ(again->getInt("round", -1), 199);
    again.reset();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace engine
