// Commits per operation, hostile files in the save folder, and the folder lock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/KeyValueStore.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Gives each test a save folder of its own, named by process id and test name so that runs side by
// side do not meet. What a store reports through its error callback collects in errors_.
class StoreCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::temp_directory_path() /
                  ("pillion-commit-" + std::to_string(::getpid()) + "-" + name);
        // Clears what an earlier run with the same process id may have left. The folder is not
        // created again here, so a test's first open or lock starts without one.
        fs::remove_all(folder_);
    }
    void TearDown() override {
        std::error_code error;
        // A test that stops midway can leave the store file without permissions, so they are given
        // back first. The error code keeps a missing file from throwing.
        fs::permissions(folder_ / "progress.store", fs::perms::owner_all, error);
        fs::remove_all(folder_, error);
    }
    // Gives null when the store cannot be opened, with the reason in the caller's string if there
    // is one. The callback keeps a pointer to the fixture, so a store must not outlive its test.
    std::unique_ptr<KeyValueStore> open(std::string* failure = nullptr) {
        std::string ignored;
        return KeyValueStore::open(
            folder_, [this](std::string_view line) { errors_.emplace_back(line); },
            failure ? failure : &ignored);
    }
    // What a fresh start reads from the disk.
    int onDisk(std::string_view key) {
        std::string failure;
        // A second store on the same folder has to read the file, so it shows what was committed
        // and not what the first store holds in memory. A result of -1 means the key is absent.
        auto reader = KeyValueStore::open(folder_, {}, &failure);
        EXPECT_NE(reader, nullptr) << failure;
        return reader ? reader->getInt(key, -1) : -1;
    }
    fs::path file(std::string_view suffix = "") const {
        return fs::path((folder_ / "progress.store").string() + std::string(suffix));
    }

    fs::path folder_;
    std::vector<std::string> errors_;
    // The store file's bytes after the latest write, which the copy must match once the next write
    // is done.
    std::string previous_;
};

TEST_F(StoreCommitTest, AnOperationsWritesLandTogetherAtItsEnd) {
    auto store = open();
    store->setInt("Selectedlevel", 2);
    store->setInt("UnlockedLevel", 3);
    // Counted after the two writes above, which were made outside an operation and are already on
    // the disk, as the reads of 2 and 3 below show.
    const auto before = store->commitCount();
    {
        KeyValueStore::Operation outer(store.get());
        store->setInt("Selectedlevel", 3);
        {
            KeyValueStore::Operation inner(store.get());  // nested: folds into the outer one
            store->setInt("UnlockedLevel", 4);
        }
        EXPECT_EQ(store->getInt("UnlockedLevel"), 4);  // a read sees the last write
        EXPECT_EQ(onDisk("Selectedlevel"), 2);
        EXPECT_EQ(onDisk("UnlockedLevel"), 3);
        // The inner operation has ended by now, yet nothing is committed: only the end of the
        // outermost one writes.
        EXPECT_EQ(store->commitCount(), before);
    }
    // Two changed keys and two nested scopes make a single commit.
    EXPECT_EQ(store->commitCount(), before + 1);
    EXPECT_EQ(onDisk("Selectedlevel"), 3);
    EXPECT_EQ(onDisk("UnlockedLevel"), 4);

    // An operation that writes nothing new commits nothing.
    {
        KeyValueStore::Operation idle(store.get());
        // The key already holds 3, and the next line deletes a key that does not exist, so there
        // is nothing to commit.
        store->setInt("Selectedlevel", 3);
        store->deleteKey("absent");
    }
    EXPECT_EQ(store->commitCount(), before + 1);
}

TEST_F(StoreCommitTest, TheCopyHoldsThePreviousCommit) {
    auto store = open();
    for (int value = 1; value <= 3; ++value) {
        store->setInt("coins", value);
        // The first write has no earlier bytes to compare with. After 2 is written, the copy must
        // equal the file as it was with 1, and so on.
        if (value > 1) {
            EXPECT_EQ(readBytes(file(".bak")), previous_) << value;
        }
        previous_ = readBytes(file());
    }
    EXPECT_FALSE(fs::exists(file(".tmp")));
}

TEST_F(StoreCommitTest, AnUnreadableSaveFileIsNeverReplaced) {
    enum class Put { Folder, Pipe, NoPermission };
    struct Case {
        const char* name;
        const char* suffix;
        Put put;  // root reads anything, so the permission case runs only for others
        const char* said;
    };
    const Case cases[] = {
        {"store file a folder", "", Put::Folder, "it is a folder, not a regular file"},
        {"copy a folder", ".bak", Put::Folder, "it is a folder, not a regular file"},
        {"store file a named pipe", "", Put::Pipe, "it is a named pipe, not a regular file"},
        {"copy a named pipe", ".bak", Put::Pipe, "it is a named pipe, not a regular file"},
        {"store file without permission", "", Put::NoPermission, "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.put == Put::NoPermission && ::geteuid() == 0) continue;
        fs::remove_all(folder_);
        // The unnamed store is gone at the end of this statement, so none is open while its files
        // are swapped below.
        open()->setInt("coins", 7);
        if (c.put == Put::NoPermission) {
            fs::permissions(file(), fs::perms::none);
        } else {
            // Removing a file that does not exist is no error here, so this works whether or not a
            // copy has been made yet.
            fs::remove(file(c.suffix));
            if (c.put == Put::Folder)
                fs::create_directories(file(c.suffix));
            else
                ASSERT_EQ(::mkfifo(file(c.suffix).c_str(), 0600), 0);
        }
        std::string failure;
        ::alarm(30);  // a pipe that blocked the open would hang here: end the test instead
        // Opening must refuse outright. Starting with an empty store instead would let the next
        // write replace the player's save.
        EXPECT_EQ(open(&failure), nullptr);
        ::alarm(0);
        EXPECT_TRUE(contains(failure, file(c.suffix).string())) << failure;
        EXPECT_TRUE(contains(failure, c.said)) << failure;
        if (c.put == Put::NoPermission) {
            fs::permissions(file(), fs::perms::owner_all);
            // With permission restored the old value is still there, so the refused open left the
            // file alone.
            EXPECT_EQ(onDisk("coins"), 7);
        } else {
            // This looks at the entry without opening it, so a pipe cannot block the check.
            const fs::file_status left = fs::symlink_status(file(c.suffix));
            EXPECT_TRUE(c.put == Put::Folder ? fs::is_directory(left) : fs::is_fifo(left));
        }
    }
}

TEST_F(StoreCommitTest, ACopyRestoredButNotSavedBackSaysWhyItIsUnsaved) {
    open()->setInt("coins", 1);
    open()->setInt("coins", 2);  // the copy holds 1
    writeBytes(file(), "torn");
    fs::create_directories(file(".tmp") / "in the way");  // no temporary file can be made
    auto store = open();
    ASSERT_NE(store, nullptr);
    // The torn store file is passed over and the value comes from the copy, hence 1 and not 2.
    EXPECT_EQ(store->getInt("coins"), 1);
    EXPECT_TRUE(store->hasUnsavedChanges());
    EXPECT_TRUE(contains(store->saveFailure(), file(".tmp").string())) << store->saveFailure();
}

TEST_F(StoreCommitTest, TheTemporaryFileNeverFollowsALink) {
    auto store = open();
    store->setInt("coins", 1);
    writeBytes(folder_ / "victim", "not a save file");
    fs::create_symlink(folder_ / "victim", file(".tmp"));
    store->setInt("coins", 2);
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors_.empty()) << errors_.front();
    EXPECT_EQ(readBytes(folder_ / "victim"), "not a save file");
    // Asks about the link itself; a plain exists(path) would follow it and answer for its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file(".tmp"))));
    EXPECT_EQ(onDisk("coins"), 2);
}

TEST_F(StoreCommitTest, TheLockSurvivesRemovingEveryFileInTheFolder) {
    std::string failure;
    auto lock = SaveFolderLock::acquire(folder_, &failure);
    ASSERT_NE(lock, nullptr) << failure;
    open()->setInt("coins", 1);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());

    const pid_t child = ::fork();
    // The child plays a second game and reports through its exit code: 0 if it got the lock, 1 if
    // it was refused. It leaves by _exit so that it runs none of the parent's destructors or exit
    // handlers.
    if (child == 0) {
        std::string childFailure;
        ::_exit(SaveFolderLock::acquire(folder_, &childFailure) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The exit code means something only after a normal exit, so that is tested first; a crashed
    // child fails the check too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "a second game got in";
}

TEST_F(StoreCommitTest, AFolderReplacedWhileRunningStopsTheSavingWithAnError) {
    auto store = open();
    store->setInt("coins", 1);
    const fs::path moved = folder_.string() + "-moved";
    fs::remove_all(moved);
    fs::rename(folder_, moved);
    // The path now leads to a new, empty folder, while the open store began with the one that was
    // moved away.
    fs::create_directories(folder_);

    store->setInt("coins", 2);
    EXPECT_TRUE(store->hasUnsavedChanges());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(contains(errors_[0], "replaced")) << errors_[0];
    EXPECT_TRUE(contains(store->saveFailure(), "cannot save")) << store->saveFailure();
    // Nothing was written into the new folder, and the value 2 lives on only in the store's
    // memory.
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_EQ(store->getInt("coins"), 2);
    // TearDown removes only folder_, so the moved folder has to be removed here.
    fs::remove_all(moved);
}

}  // namespace
}  // namespace engine
