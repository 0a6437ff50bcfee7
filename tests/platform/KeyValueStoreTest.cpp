/*
 * Drives the key-value store against real files in a temporary folder, and checks what survives a
 * reopen, a damaged file, a failed write or a second process. Most tests write through one store,
 * then open another on the same folder, so that values must come from disk and not from memory.
 * The fixture collects the error lines the store reports, and many tests count them, because one
 * problem must give one report. Beside the store file the tests handle its neighbours by suffix:
 * .bak is the previous good commit, .corrupt keeps a rejected file, and .tmp is the file a write
 * goes through. The last tests cover the lock on the save folder and the choice of the default
 * folder from the environment.
 */
#include "platform/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so that line breaks and zero bytes compare exactly. A file that cannot be
// opened reads as an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The stream is flushed and closed on return, so a store opened next sees
// these bytes.
void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Gives each test its own folder and a list of the errors reported by the stores it opens. root_
// is what gets cleaned up; folder_ is where open() looks, and a test may point it at a subfolder
// of root_ to start afresh.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The process id keeps test programs running side by side apart, and the counter keeps
        // apart the tests within one program.
        root_ = fs::temp_directory_path() / ("pillion-kvs-" + std::to_string(::getpid()) + "-" +
                                             name + "-" + std::to_string(counter++));
        // Clears what an earlier run with the same process id may have left. The folder is not
        // created here, since opening a store does that.
        fs::remove_all(root_);
        folder_ = root_;
    }
    void TearDown() override {
        // With an error code the cleanup does not throw when a file cannot be removed.
        std::error_code error;
        fs::remove_all(root_, error);
    }

    // Opens a store on the current folder_ and sends its errors to errors_. All stores of a test
    // share that list, so a test clears it before the step whose reports it counts. The callback
    // points at the fixture, so a store must not outlive it. A refused open fails the test but
    // still returns null, which a caller has to check before using the store.
    std::unique_ptr<KeyValueStore> open() {
        std::string failure;
        auto store = KeyValueStore::open(
            folder_, [this](std::string_view line) { errors_.emplace_back(line); }, &failure);
        EXPECT_NE(store, nullptr) << failure;
        return store;
    }

    fs::path storeFile() const { return folder_ / "progress.store"; }
    fs::path withSuffix(std::string_view suffix) const {
        return fs::path(storeFile().string() + std::string(suffix));
    }

    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a list.
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A small store written by the store itself; returns the file's bytes.
    std::string writeSampleStore() {
        // Each set is a commit of its own, so after three of them the store file holds all three
        // keys, while .bak holds the two of the commit before, coins and best lap. The file is
        // read while the store is still open, which works because a write does not wait for the
        // store to close.
        auto store = open();
        store->setInt("coins", 1250);
        store->setFloat("best lap", 83.25f);
        store->setInt("level", 7);
        return readBytes(storeFile());
    }

    fs::path root_;
    fs::path folder_;
    std::vector<std::string> errors_;
};

TEST_F(KeyValueStoreTest, ValuesAndTheirTypesSurviveAReopen) {
    {
        // The inner block closes this store before the next one opens, so the checks below read
        // what was saved.
        auto store = open();
        store->setInt("coins", 1250);
        store->setInt("min", std::numeric_limits<int>::min());
        store->setInt("max", std::numeric_limits<int>::max());
        store->setInt("zero", 0);
        store->setFloat("bestTime", 83.25f);
        store->setInt("retyped", 3);
        // A key has one value of one type: the float replaces the int 3, and getInt("retyped")
        // below falls back to its default.
        store->setFloat("retyped", 1.5f);
    }
    auto store = open();
    EXPECT_EQ(store->getInt("coins"), 1250);
    EXPECT_EQ(store->getInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store->getInt("max"), std::numeric_limits<int>::max());
    // The default of 9 tells a stored zero from a missing key.
    EXPECT_EQ(store->getInt("zero", 9), 0);
    EXPECT_EQ(store->getFloat("bestTime"), 83.25f);
    EXPECT_EQ(store->getFloat("retyped"), 1.5f);

    // The wrong type reads like an absent key, yet the key is there.
    EXPECT_EQ(store->getInt("bestTime", -7), -7);
    EXPECT_EQ(store->getInt("retyped", -7), -7);
    EXPECT_EQ(store->getFloat("coins", 2.5f), 2.5f);
    EXPECT_TRUE(store->hasKey("bestTime"));
    EXPECT_TRUE(store->hasKey("coins"));

    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_FALSE(store->hasKey("Coins"));
    EXPECT_EQ(store->getInt("missing"), 0);
    EXPECT_EQ(store->getInt("missing", 42), 42);
    EXPECT_EQ(store->getFloat("missing"), 0.0f);
    EXPECT_EQ(store->getFloat("missing", 0.5f), 0.5f);
    EXPECT_TRUE(errors_.empty());
}

// Compares bit patterns, because -0.0f == 0.0f would let a lost sign through. The default 7.0f is
// not among the values, so a key that went missing cannot pass either. For NaN the test asks only
// that it is still a NaN, since NaN never compares equal to itself.
TEST_F(KeyValueStoreTest, FloatsComeBackBitForBit) {
    const std::vector<float> values = {
        0.1f,
        1e-30f,
        -0.0f,
        0.0f,
        1.0f / 3.0f,
        16777217.0f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::lowest(),
        std::numeric_limits<float>::epsilon(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
    };
    {
        auto store = open();
        for (std::size_t i = 0; i < values.size(); ++i)
            store->setFloat("f" + std::to_string(i), values[i]);
        store->setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    }
    auto store = open();
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store->getFloat("f" + std::to_string(i), 7.0f)),
                  std::bit_cast<std::uint32_t>(values[i]))
            << "value " << values[i];
    }
    EXPECT_TRUE(std::isnan(store->getFloat("nan")));
    EXPECT_TRUE(errors_.empty());
}

// The keys are chosen to collide if the file format were careless. "%41" would become "A" if it
// were written unescaped and decoded on reading, "with space" and "with space " differ only at the
// end, and the last three look like lines of the store file itself. The zero-byte key is built
// with its length, 3 + 1 + 6 = 10, as a plain literal would stop at the zero.
TEST_F(KeyValueStoreTest, KeysOfAnyBytesRoundTripWithoutColliding) {
    const std::vector<std::string> keys = {
        "with space",
        "with space ",
        " leading",
        "line\nbreak",
        "crlf\r\n",
        "100%",
        "%41",
        "A",
        "%",
        "",
        "tab\there",
        std::string("nul\0inside", 10),
        "\xff\xfe",
        "\xc3\xa9t\xc3\xa9",
        "i k 5",
        "end 1 00000000",
        "pillion-store 1",
    };
    {
        auto store = open();
        // Each key gets its own number, from 100 up, so two keys that were mixed up show as a
        // wrong value and not just as a missing one.
        for (std::size_t i = 0; i < keys.size(); ++i)
            store->setInt(keys[i], static_cast<int>(i) + 100);
    }
    auto store = open();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(store->hasKey(keys[i])) << i;
        EXPECT_EQ(store->getInt(keys[i], -1), static_cast<int>(i) + 100) << i;
    }
    // Beginnings of stored keys must not be found: a key is not cut at its first space or at a
    // zero byte.
    EXPECT_FALSE(store->hasKey("with"));
    EXPECT_FALSE(store->hasKey("nul"));
    EXPECT_TRUE(errors_.empty());
}

// After each step a fresh reader must agree with the writer on four keys. Asking for both types
// catches a change of type as well: once "a" turns from 2 into 0.5f, getInt gives the default -1
// and getFloat gives 0.5f in both stores. Opening the reader beside a live writer works because
// opening a store does not need the folder to itself.
TEST_F(KeyValueStoreTest, EveryWriteIsOnDiskAtOnce) {
    struct Step {
        const char* what;
        std::function<void(KeyValueStore&)> apply;
    };
    const std::vector<Step> steps = {
        {"setInt", [](KeyValueStore& s) { s.setInt("a", 1); }},
        {"setFloat", [](KeyValueStore& s) { s.setFloat("b", 2.5f); }},
        {"overwrite", [](KeyValueStore& s) { s.setInt("a", 2); }},
        {"change of type", [](KeyValueStore& s) { s.setFloat("a", 0.5f); }},
        {"deleteKey", [](KeyValueStore& s) { s.deleteKey("b"); }},
        {"deleteKey of an absent key", [](KeyValueStore& s) { s.deleteKey("zz"); }},
        {"setInt again", [](KeyValueStore& s) { s.setInt("c", 3); }},
        {"clear", [](KeyValueStore& s) { s.clear(); }},
        {"setInt after clear", [](KeyValueStore& s) { s.setInt("b", 4); }},
    };
    auto writer = open();
    for (const Step& step : steps) {
        step.apply(*writer);
        // A second store on the same folder sees only what reached the file.
        auto reader = open();
        for (const char* key : {"a", "b", "c", "zz"}) {
            EXPECT_EQ(reader->hasKey(key), writer->hasKey(key)) << step.what << " " << key;
            EXPECT_EQ(reader->getInt(key, -1), writer->getInt(key, -1)) << step.what << " " << key;
            EXPECT_EQ(reader->getFloat(key, -1), writer->getFloat(key, -1))
                << step.what << " " << key;
        }
    }
    EXPECT_FALSE(writer->hasKey("a"));
    EXPECT_EQ(writer->getInt("b"), 4);
    EXPECT_TRUE(errors_.empty());
}

// A write goes through a .tmp file, which must be gone afterwards. The .bak stays, as it is the
// copy used for recovery.
TEST_F(KeyValueStoreTest, WritesLeaveNoTemporaryFileBehind) {
    auto store = open();
    store->setInt("a", 1);
    store->setFloat("b", 2.0f);
    store->deleteKey("a");
    store->clear();
    store->setInt("c", 3);
    EXPECT_EQ(fileNames(), (std::vector<std::string>{"progress.store", "progress.store.bak"}));
}

TEST_F(KeyValueStoreTest, AFreshFolderIsCreatedAndOpensEmptyWithoutAnError) {
    folder_ = root_ / "nested" / "deeper";
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(fs::is_directory(folder_));
    EXPECT_EQ(store->folder(), folder_);
    EXPECT_EQ(store->filePath(), folder_ / "progress.store");
    EXPECT_FALSE(store->hasKey("coins"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeUsedIsRefused) {
    fs::create_directories(root_);
    writeBytes(root_ / "a-file", "x");
    // The first path is a file where a folder is needed, the second lies below that file, so
    // neither can be made into a folder. The refusal gives a null store and a message that names
    // the folder.
    for (const fs::path& folder : {root_ / "a-file", root_ / "a-file" / "below"}) {
        std::string failure;
        auto store = KeyValueStore::open(folder, nullptr, &failure);
        EXPECT_EQ(store, nullptr) << folder;
        EXPECT_TRUE(contains(failure, folder.string())) << failure;
    }
}

// One way to damage a store file: apply takes the good bytes and returns the bad ones. The name
// shows up in the trace when a check fails.
struct Corruption {
    const char* name;
    std::function<std::string(std::string)> apply;
};

const std::vector<Corruption>& corruptions() {
    static const std::vector<Corruption> table = {
        {"truncated mid-line", [](std::string s) { return s.substr(0, s.find("coins") + 3); }},
        {"truncated after a whole line",
         [](std::string s) { return s.substr(0, s.find('\n', s.find("coins")) + 1); }},
        {"last line break missing", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"flipped byte in a value",
         [](std::string s) {
             // Turns the '1' into '0', so the line still reads as a proper number, 0250, and only
             // the checksum can give it away.
             s[s.find("1250")] ^= 0x01;
             return s;
         }},
        {"flipped byte in the header",
         [](std::string s) {
             s[0] ^= 0x20;
             return s;
         }},
        {"wrong checksum",
         [](std::string s) {
             // The last byte is the line break, so the one before it is the final digit of the
             // checksum. It is swapped for a digit that surely differs: '0' becomes '1', anything
             // else becomes '0'.
             char& digit = s[s.size() - 2];
             digit = digit == '0' ? '1' : '0';
             return s;
         }},
        {"wrong entry count",
         [](std::string s) {
             s[s.rfind("end 3 ") + 4] = '2';
             return s;
         }},
        {"a line after the end line", [](std::string s) { return s + "i extra 1\n"; }},
        {"empty file", [](std::string) { return std::string(); }},
        {"garbage binary",
         [](std::string) {
             std::string garbage;
             // 37 shares no factor with 256, so the 600 bytes run through all 256 values at least
             // twice, zero bytes and line breaks included.
             for (int i = 0; i < 600; ++i) garbage += static_cast<char>(i * 37 % 256);
             return garbage;
         }},
    };
    return table;
}

TEST_F(KeyValueStoreTest, ACorruptStoreWithoutACopyStartsFromDefaults) {
    int index = 0;
    for (const Corruption& corruption : corruptions()) {
        SCOPED_TRACE(corruption.name);
        // A folder for each kind of damage, so that no copy or rejected file from the round before
        // can influence this one.
        folder_ = root_ / std::to_string(index++);
        errors_.clear();
        const std::string bad = corruption.apply(writeSampleStore());
        writeBytes(storeFile(), bad);
        // Writing the sample left a good copy behind, which would be restored. Without it the
        // store has nothing to fall back on.
        fs::remove(withSuffix(".bak"));
        // An older rejected file is already there, and the check further down wants the new bad
        // bytes in its place.
        writeBytes(withSuffix(".corrupt"), "an older corrupt file");

        auto store = open();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->hasKey("coins"));
        EXPECT_FALSE(store->hasKey("level"));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_TRUE(contains(errors_[0], storeFile().string())) << errors_[0];
        EXPECT_TRUE(contains(errors_[0], withSuffix(".corrupt").string())) << errors_[0];
        EXPECT_EQ(readBytes(withSuffix(".corrupt")), bad);
        // Nothing replaces the bad file until there is something to save.
        EXPECT_EQ(readBytes(storeFile()), bad);

        // The store works on, the bad file never becomes the copy, and the next start is clean.
        store->setInt("coins", 5);
        EXPECT_FALSE(fs::exists(withSuffix(".bak")));
        // Closes the store first, so the value 5 has to come from the file and the next open
        // starts with an empty error list.
        store.reset();
        errors_.clear();
        EXPECT_EQ(open()->getInt("coins"), 5);
        EXPECT_TRUE(errors_.empty());
    }
}

TEST_F(KeyValueStoreTest, ACorruptStoreIsRestoredFromTheLastGoodCopy) {
    int index = 0;
    for (const Corruption& corruption : corruptions()) {
        SCOPED_TRACE(corruption.name);
        folder_ = root_ / std::to_string(index++);
        errors_.clear();
        {
            // The copy holds the commit before the last: 100 coins and nothing else.
            auto writer = open();
            writer->setInt("coins", 100);
            // Gathers the two sets below into one commit, made when the operation ends. Without it
            // each set would commit, and .bak would hold coins 1250 instead of 100. It is declared
            // after the writer, so it is destroyed first, while the writer still exists.
            KeyValueStore::Operation operation(writer.get());
            writer->setInt("coins", 1250);
            writer->setInt("level", 7);
        }
        const std::string bad = corruption.apply(readBytes(storeFile()));
        writeBytes(storeFile(), bad);

        auto store = open();
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("coins"), 100);
        // The level key was written only in the lost commit, so its absence shows that the whole
        // state came from the copy and nothing was merged from the bad file.
        EXPECT_FALSE(store->hasKey("level"));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_TRUE(contains(errors_[0], storeFile().string())) << errors_[0];
        EXPECT_TRUE(contains(errors_[0], withSuffix(".corrupt").string())) << errors_[0];
        EXPECT_EQ(readBytes(withSuffix(".corrupt")), bad);

        // The store file itself was rewritten from the copy.
        store.reset();
        errors_.clear();
        EXPECT_EQ(open()->getInt("coins"), 100);
        EXPECT_TRUE(errors_.empty());
    }
}

TEST_F(KeyValueStoreTest, ACorruptStoreWithACorruptCopyStartsFromDefaults) {
    const std::string good = writeSampleStore();
    writeBytes(storeFile(), good.substr(0, good.size() / 2));
    // The copy has a header and a well-formed entry but no end line. It must be refused as a
    // whole: reading it line by line would hand out 999999 coins.
    writeBytes(withSuffix(".bak"), "pillion-store 1\ni coins 999999\n");
    errors_.clear();

    auto store = open();
    EXPECT_FALSE(store->hasKey("coins"));
    // Two bad files still make one report, and it names the store file.
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(contains(errors_[0], storeFile().string())) << errors_[0];
    EXPECT_TRUE(fs::exists(withSuffix(".corrupt")));
}

TEST_F(KeyValueStoreTest, AMissingStoreIsRestoredFromTheCopyNotStartedAfresh) {
    // Leaves coins in the copy, from the commit before the last, so 1250 can come back once the
    // store file is gone.
    writeSampleStore();
    const std::string copy = readBytes(withSuffix(".bak"));
    fs::remove(storeFile());
    errors_.clear();

    auto store = open();
    EXPECT_EQ(store->getInt("coins"), 1250);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_TRUE(contains(errors_[0], "missing")) << errors_[0];
    EXPECT_TRUE(contains(errors_[0], withSuffix(".bak").string())) << errors_[0];
    // The store file becomes a byte-for-byte twin of the copy, and the copy itself stays as it
    // was.
    EXPECT_EQ(readBytes(storeFile()), copy);
    EXPECT_EQ(readBytes(withSuffix(".bak")), copy);

    // Starting twice more changes nothing: the copy is never overwritten with defaults.
    for (int start = 0; start < 2; ++start) {
        store.reset();
        errors_.clear();
        store = open();
        EXPECT_EQ(store->getInt("coins"), 1250);
        EXPECT_TRUE(errors_.empty());
    }
}

// A sample of N bytes gives N truncations, from the empty file to one byte short, and 4N versions
// with one changed byte. Each must be noticed, with one report and no coins read.
TEST_F(KeyValueStoreTest, EveryTruncationAndEverySingleByteChangeIsCaught) {
    const std::string good = writeSampleStore();
    std::vector<std::string> damaged;
    for (std::size_t size = 0; size < good.size(); ++size) damaged.push_back(good.substr(0, size));
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The masks flip the lowest bit, the bit between upper and lower case, the top bit that
        // takes a byte out of ASCII, and all eight bits. None is zero, so the byte does change.
        for (unsigned char mask : {0x01, 0x20, 0x80, 0xff}) {
            std::string changed = good;
            changed[at] = static_cast<char>(changed[at] ^ mask);
            damaged.push_back(changed);
        }
    }
    // With no copy to restore from, coins can only appear if a damaged file was accepted.
    fs::remove(withSuffix(".bak"));
    for (const std::string& bytes : damaged) {
        writeBytes(storeFile(), bytes);
        errors_.clear();
        auto store = open();
        ASSERT_NE(store, nullptr);
        EXPECT_FALSE(store->hasKey("coins")) << bytes;
        EXPECT_EQ(errors_.size(), 1u) << bytes;
    }
}

// Throws random content at both the store file and its copy, and asks only that the store opens,
// reports at most one error and still takes a new value.
TEST_F(KeyValueStoreTest, GarbageNeverBreaksTheStore) {
    // Fragments of the file format and near misses: broken escapes, numbers too large for their
    // type, and lone markers. Strung together they get further into the reader than random bytes
    // would.
    const std::vector<std::string> pieces = {
        "pillion-store 1\n",
        "i ",
        "f ",
        "k",
        " ",
        "%",
        "%4",
        "%41",
        "%zz",
        "1",
        "-",
        "1e9999",
        "nan",
        "0x10",
        "\n",
        "\r",
        "end ",
        "0",
        "ffffffff",
        "99999999999999999999",
        "\xff",
    };
    // A fixed seed with plain remainders gives the same 300 inputs on each run and platform, so a
    // failing round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // From 0 to 39 pieces, so an empty file can come up too.
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) {
            // Even rounds use raw bytes, odd rounds use the fragments.
            if (round % 2 == 0) {
                bytes += static_cast<char>(random() % 256);
            } else {
                bytes += pieces[random() % pieces.size()];
            }
        }
        writeBytes(storeFile(), bytes);
        // The same bytes go into the copy, so the fallback path has to cope with them as well.
        writeBytes(withSuffix(".bak"), bytes);
        errors_.clear();
        auto store = open();
        ASSERT_NE(store, nullptr);
        EXPECT_LE(errors_.size(), 1u);
        store->setInt("after", round);
        EXPECT_EQ(store->getInt("after", -1), round);
    }
}

// Memory and disk drift apart here on purpose: each failed write is reported, its change stays
// readable in memory, and the next write that succeeds brings the file up to date.
TEST_F(KeyValueStoreTest, AFailedWriteIsReportedOnceAndKeptInMemory) {
    auto store = open();
    store->setInt("coins", 5);
    store->setFloat("speed", 1.0f);
    // A folder in the temporary file's place makes every write fail, even for root.
    fs::create_directory(withSuffix(".tmp"));

    struct Step {
        const char* what;
        std::function<void(KeyValueStore&)> apply;
        // Checks that the step took effect in memory although nothing reached the disk.
        std::function<bool(const KeyValueStore&)> heldInMemory;
    };
    const std::vector<Step> steps = {
        {"setInt", [](KeyValueStore& s) { s.setInt("coins", 6); },
         [](const KeyValueStore& s) { return s.getInt("coins") == 6; }},
        {"setFloat", [](KeyValueStore& s) { s.setFloat("speed", 2.0f); },
         [](const KeyValueStore& s) { return s.getFloat("speed") == 2.0f; }},
        {"deleteKey", [](KeyValueStore& s) { s.deleteKey("speed"); },
         [](const KeyValueStore& s) { return !s.hasKey("speed"); }},
        {"clear", [](KeyValueStore& s) { s.clear(); },
         [](const KeyValueStore& s) { return !s.hasKey("coins"); }},
        {"setInt after clear", [](KeyValueStore& s) { s.setInt("coins", 7); },
         [](const KeyValueStore& s) { return s.getInt("coins") == 7; }},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        steps[i].apply(*store);
        // One new report for each step: after the third step there are three, so no failure is
        // silent and none is reported twice. The check is fatal because errors_[i] is read next.
        ASSERT_EQ(errors_.size(), i + 1) << steps[i].what;
        EXPECT_TRUE(contains(errors_[i], storeFile().string())) << errors_[i];
        EXPECT_TRUE(steps[i].heldInMemory(*store)) << steps[i].what;
    }
    EXPECT_EQ(readBytes(storeFile()).find("coins 7"), std::string::npos);

    // Writing the value memory already holds still goes to disk, since the file lags behind.
    fs::remove(withSuffix(".tmp"));
    store->setInt("coins", 7);
    // The error count has not grown, so this write succeeded.
    EXPECT_EQ(errors_.size(), steps.size());
    auto reader = open();
    EXPECT_EQ(reader->getInt("coins"), 7);
    // The deletion of speed failed earlier, yet the reader no longer finds the key: a write saves
    // the whole state in memory, not just the key being set.
    EXPECT_FALSE(reader->hasKey("speed"));
}

// A folder in the place of the .tmp file serves as a tripwire: a store that tried to save would
// report an error, so an empty list means the disk was left alone.
TEST_F(KeyValueStoreTest, RewritingTheSameValueDoesNotTouchTheDisk) {
    auto store = open();
    store->setInt("coins", 5);
    store->setFloat("speed", 0.0f);
    fs::create_directory(withSuffix(".tmp"));  // any attempt to write would now be reported

    store->setInt("coins", 5);
    store->setFloat("speed", 0.0f);
    store->deleteKey("absent");
    EXPECT_TRUE(errors_.empty());

    // Values are compared by their bits. With == this set would count as unchanged and the new
    // sign would never be saved.
    store->setFloat("speed", -0.0f);  // a different float, though it compares equal
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(KeyValueStoreTest, OneGameHoldsTheSaveFolderAtATime) {
    folder_ = root_ / "saves";
    std::string failure;
    auto first = SaveFolderLock::acquire(folder_, &failure);
    ASSERT_NE(first, nullptr) << failure;

    // The lock belongs to the open file, so even this process cannot take it twice.
    auto second = SaveFolderLock::acquire(folder_, &failure);
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(contains(failure, "already running")) << failure;
    EXPECT_TRUE(contains(failure, folder_.string())) << failure;

    // Tries to take the lock in a forked child and reports back through the exit status, since a
    // failed check in the child would not reach this process. A child that was killed counts as
    // not getting it.
    const auto otherProcessGetsIt = [this] {
        const pid_t child = ::fork();
        if (child == 0) {
            // The child leaves through _exit, which skips the destructors and exit handlers it
            // inherited from the test program, among them the one of the parent's lock object.
            std::string childFailure;
            ::_exit(SaveFolderLock::acquire(folder_, &childFailure) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child has ended by now and its lock went with it, so the folder can be taken again
        // afterwards.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(otherProcessGetsIt());

    first.reset();
    EXPECT_TRUE(otherProcessGetsIt());
    auto third = SaveFolderLock::acquire(folder_, &failure);
    EXPECT_NE(third, nullptr) << failure;
}

// Remembers the named environment variables and puts them back when it goes out of scope, even if
// a check ends the test early. names_ and saved_ run in parallel, one saved value for each name.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            // The text is copied, as a later setenv may invalidate the pointer from getenv. An
            // unset variable is kept as no value, apart from one that is set but empty.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i].c_str(), saved_[i]);
    }
    // A copy would restore the same variables a second time, perhaps over later changes.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // No value removes the variable, while an empty string sets it to empty. The cases below need
    // both.
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

// Walks down the order of precedence: the override, PILLION_DATA_DIR, XDG_DATA_HOME, HOME, then a
// folder below the current one. An empty setting is passed over at each level. A relative path is
// accepted from PILLION_DATA_DIR but not from XDG_DATA_HOME, so "x" there falls through to HOME
// and gives /h/.local/share/pillion.
TEST(DefaultSaveFolderTest, PicksTheFirstUsableSetting) {
    using Setting = std::optional<std::string>;
    struct Case {
        const char* what;
        std::optional<fs::path> override;
        Setting dataDir, dataHome, home;
        fs::path expected;
    };
    const Setting unset;
    const std::vector<Case> cases = {
        {"override wins", fs::path("/o"), "/p", "/x", "/h", "/o"},
        {"empty override is no override", fs::path(), "/p", "/x", "/h", "/p"},
        {"PILLION_DATA_DIR next", std::nullopt, "/p", "/x", "/h", "/p"},
        {"relative PILLION_DATA_DIR is taken as is", std::nullopt, "saves", "/x", "/h", "saves"},
        {"empty PILLION_DATA_DIR skipped", std::nullopt, "", "/x", "/h", "/x/pillion"},
        {"XDG_DATA_HOME next", std::nullopt, unset, "/x", "/h", "/x/pillion"},
        {"relative XDG_DATA_HOME skipped", std::nullopt, unset, "x", "/h",
         "/h/.local/share/pillion"},
        {"empty XDG_DATA_HOME skipped", std::nullopt, unset, "", "/h", "/h/.local/share/pillion"},
        {"HOME next", std::nullopt, unset, unset, "/h", "/h/.local/share/pillion"},
        {"empty HOME skipped", std::nullopt, unset, unset, "", "./pillion-data"},
        {"nothing set", std::nullopt, unset, unset, unset, "./pillion-data"},
    };
    // Created before the loop changes anything, so the real settings come back after the last
    // case.
    EnvironmentGuard guard({"PILLION_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    for (const Case& c : cases) {
        // All three variables are set or removed for each case, so nothing carries over from the
        // case before.
        EnvironmentGuard::set("PILLION_DATA_DIR", c.dataDir);
        EnvironmentGuard::set("XDG_DATA_HOME", c.dataHome);
        EnvironmentGuard::set("HOME", c.home);
        EXPECT_EQ(defaultSaveFolder(c.override), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace engine
