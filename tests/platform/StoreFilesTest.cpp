// The store's files of the game's own (kept rides): plain names only, committed with the
// operation's keys, readable before and after the commit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/KeyValueStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class StoreFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::temp_directory_path() /
                  ("pillion-files-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(folder_);
        std::string failure;
        store_ = KeyValueStore::open(folder_, {}, &failure);
        ASSERT_NE(store_, nullptr) << failure;
    }
    void TearDown() override {
        store_.reset();
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    std::string onDisk(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    fs::path folder_;
    std::unique_ptr<KeyValueStore> store_;
};

TEST_F(StoreFilesTest, OnlyPlainNamesInsideTheFolder) {
    struct Case {
        const char* name;
        bool plain;
    };
    const std::string tooLong(65, 'a');
    const Case cases[] = {
        {"ride-stunt-0.scn", true},
        {"RIDE_race.5", true},
        {"", false},
        {".hidden", false},
        {"../outside", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"with space", false},
        {"progress.store", false},
        {"progress.store.bak", false},
        {"progress.store.tmp", false},
        {tooLong.c_str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyValueStore::plainFileName(c.name), c.plain);
        EXPECT_EQ(store_->writeFile(c.name, "x"), c.plain);
        EXPECT_EQ(store_->readFile(c.name).has_value(), c.plain);
    }
    EXPECT_FALSE(fs::exists(folder_.parent_path() / "outside"));
}

TEST_F(StoreFilesTest, CommittedWithTheOperationsKeys) {
    {
        KeyValueStore::Operation operation(store_.get());
        store_->setInt("StuntUnlocked", 2);
        ASSERT_TRUE(store_->writeFile("ride-stunt-0.scn", "first"));
        ASSERT_TRUE(store_->writeFile("ride-stunt-0.scn", "second"));  // the last one counts
        // Read back before the commit, while the disk has nothing yet.
        EXPECT_EQ(store_->readFile("ride-stunt-0.scn"), "second");
        EXPECT_FALSE(fs::exists(folder_ / "ride-stunt-0.scn"));
    }
    store_->waitForFiles();  // the disk's flush is the writer's, off the operation
    EXPECT_EQ(onDisk("ride-stunt-0.scn"), "second");
    EXPECT_FALSE(fs::exists(folder_ / "ride-stunt-0.scn.tmp"));
    EXPECT_EQ(store_->commitCount(), 1u);
    // A fresh start reads the file back.
    store_.reset();
    std::string failure;
    auto again = KeyValueStore::open(folder_, {}, &failure);
    ASSERT_NE(again, nullptr) << failure;
    EXPECT_EQ(again->readFile("ride-stunt-0.scn"), "second");
    EXPECT_EQ(again->getInt("StuntUnlocked", 1), 2);
    EXPECT_FALSE(again->readFile("ride-race-0.scn").has_value());
}

TEST_F(StoreFilesTest, AFileThatCannotBeSavedIsSaidAndTriedAgain) {
    // A folder in the file's place (full of something) cannot be renamed over, even by root.
    fs::create_directories(folder_ / "ride-race-1.scn" / "in the way");
    EXPECT_TRUE(store_->writeFile("ride-race-1.scn", "kept"));
    store_->waitForFiles();
    EXPECT_TRUE(store_->hasUnsavedChanges());
    EXPECT_NE(store_->saveFailure().find("ride-race-1.scn"), std::string::npos);
    EXPECT_EQ(store_->readFile("ride-race-1.scn"), "kept");  // memory still holds it
    fs::remove_all(folder_ / "ride-race-1.scn");
    store_->setInt("RaceUnlockedlevel", 2);  // the next commit takes it along
    store_->waitForFiles();
    EXPECT_FALSE(store_->hasUnsavedChanges());
    EXPECT_EQ(onDisk("ride-race-1.scn"), "kept");
}

}  // namespace
}  // namespace engine
