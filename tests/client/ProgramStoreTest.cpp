/*
 * Exercises an on-disk store of linked program binaries: keep writes one under a key made from a
 * driver string and two sources, and find must hand it back only when the file is intact and was
 * made for that key. Tests that touch the disk work in a Folder of their own, and readAll and
 * writeAll go round the store to its raw files so they can be damaged between a keep and a find.
 * Some tests rely on the file layout and on the file name, so a change to either in the store has
 * to be matched here.
 */
#include "client/ProgramStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using client::ProgramBinary;
using client::ProgramStore;

/// A folder of its own under the temporary folder, removed at the end.
struct Folder {
    fs::path path;
    Folder() {
        static int count = 0;
        // The process id separates test runs going on at once, the counter separates folders
        // within one run.
        path = fs::temp_directory_path() /
               ("pillion-programs-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
        // Process ids are reused, so a run that was killed may have left this path behind. The
        // folder is deliberately not created here: tests rely on the path being free.
        fs::remove_all(path);
    }
    ~Folder() { fs::remove_all(path); }
};

ProgramBinary binaryOf(uint32_t format, const std::string& bytes) {
    ProgramBinary b;
    b.format = format;
    b.bytes.assign(bytes.begin(), bytes.end());
    return b;
}

// A file that can't be opened reads as an empty string, so callers check for that.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so the content is on file before the next find; truncating keeps a
// longer earlier content from leaving its tail.
void writeAll(const fs::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
}

TEST(ProgramStore, KeepsABinaryAndHandsItBackAsItWas) {
    Folder f;
    ProgramStore store(f.path.string());  // the folder is made on the first keep
    const std::string key = ProgramStore::keyOf("driver", "vs", "fs");
    EXPECT_FALSE(store.find(key));
    // The length is given because the text starts with a zero byte, where a plain conversion would
    // stop. Ten counts the nine characters written and the literal's closing zero, so zeros are
    // tested at both ends.
    ASSERT_TRUE(store.keep(key, binaryOf(0x8740, std::string("\0\1binary\xff", 10))));
    std::optional<ProgramBinary> found = store.find(key);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->format, 0x8740u);
    EXPECT_EQ(std::string(found->bytes.begin(), found->bytes.end()),
              std::string("\0\1binary\xff", 10));
    // Another key does not see it; keeping again replaces it.
    EXPECT_FALSE(store.find(ProgramStore::keyOf("driver", "vs", "other fs")));
    ASSERT_TRUE(store.keep(key, binaryOf(7, "newer")));
    EXPECT_EQ(store.find(key)->format, 7u);
    EXPECT_EQ(store.find(key)->bytes.size(), 5u);
}

TEST(ProgramStore, HandsOutNoFileThatIsShortTornOrAltered) {
    Folder f;
    ProgramStore store(f.path.string());
    const std::string key = ProgramStore::keyOf("driver", "vs", "fs");
    ASSERT_TRUE(store.keep(key, binaryOf(0x8740, "a linked program's bytes")));
    fs::path file;
    // One keep leaves one file, so the last entry seen is the one to damage, whatever its name.
    for (const auto& entry : fs::directory_iterator(f.path)) file = entry.path();
    const std::string good = readAll(file);
    ASSERT_FALSE(good.empty());
    // What is left after the 24 payload bytes and the 32 of the key: header, key and payload are
    // taken to lie in that order.
    const size_t header = good.size() - std::string("a linked program's bytes").size() - key.size();
    struct Case {
        const char* name;
        // Takes its text by value, so each case damages a fresh copy of the good file.
        std::function<std::string(std::string)> damage;
    } cases[] = {
        {"empty", [](std::string) { return std::string(); }},
        {"cut inside the header", [](std::string s) { return s.substr(0, 10); }},
        {"last byte lost", [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"a byte too many", [](std::string s) { return s + "x"; }},
        {"a payload byte changed",
         [](std::string s) {
             s.back() ^= 1;
             return s;
         }},
        {"the format changed",
         [](std::string s) {
             // Byte 8 is taken as part of the format. The length stays the same, so a size check
             // alone would miss this.
             s[8] ^= 1;
             return s;
         }},
        {"another file's magic",
         [](std::string s) {
             s[0] = 'X';
             return s;
         }},
        {"the checksum changed",
         [header](std::string s) {
             s[header - 1] ^= 0x40;
             return s;
         }},
    };
    for (const Case& c : cases) {
        writeAll(file, c.damage(good));
        EXPECT_FALSE(store.find(key)) << c.name;
    }
    // The control: with the good bytes back the same key is found again, so the refusals came from
    // the damage and don't stick to the key.
    writeAll(file, good);
    EXPECT_TRUE(store.find(key));
}

// Repeats the store's own naming; it must change along with it.
fs::path fileOf(const fs::path& folder, const std::string& key) {
    return folder / (key + ".bin");
}

TEST(ProgramStore, AFileUnderAnotherKeysNameIsNoProgramOfThatKey) {
    Folder f;
    ProgramStore store(f.path.string());
    const std::string red = ProgramStore::keyOf("driver", "vs", "red"),
                      blue = ProgramStore::keyOf("driver", "vs", "blue");
    ASSERT_TRUE(store.keep(red, binaryOf(1, "red program")));
    ASSERT_TRUE(store.keep(blue, binaryOf(1, "blue program")));

    // Swapped: neither is handed out for the other's key.
    fs::rename(fileOf(f.path, red), f.path / "swap");
    // Red's file had to step aside first, since a rename onto an existing file replaces it and
    // blue's would be lost.
    fs::rename(fileOf(f.path, blue), fileOf(f.path, red));
    fs::rename(f.path / "swap", fileOf(f.path, blue));
    // Both files are whole, so their lengths and checksums are no help in telling that they are
    // misplaced.
    EXPECT_FALSE(store.find(red));
    EXPECT_FALSE(store.find(blue));

    // One linked to the other: only the key it was made for finds it; keeping the other
    // replaces the link with a file of its own and leaves the first as it was.
    ASSERT_TRUE(store.keep(red, binaryOf(1, "red program")));
    // A symlink can't be created over an existing name.
    fs::remove(fileOf(f.path, blue));
    fs::create_symlink(fileOf(f.path, red), fileOf(f.path, blue));
    EXPECT_FALSE(store.find(blue));
    ASSERT_TRUE(store.find(red));
    ASSERT_TRUE(store.keep(blue, binaryOf(1, "blue program")));
    // Had keep written through the link, red's file would now hold blue's program; the two reads
    // below rule that out.
    EXPECT_FALSE(fs::is_symlink(fileOf(f.path, blue)));
    const auto text = [](const ProgramBinary& b) {
        return std::string(b.bytes.begin(), b.bytes.end());
    };
    EXPECT_EQ(text(*store.find(blue)), "blue program");
    EXPECT_EQ(text(*store.find(red)), "red program");
}

TEST(ProgramStore, AFileThatIsNoRegularFileIsRefusedWithoutWaiting) {
    Folder f;
    ProgramStore store(f.path.string());
    const std::string key = ProgramStore::keyOf("driver", "vs", "fs");
    // Nothing has been kept yet, and both mkfifo and create_directory need the parent to exist.
    fs::create_directories(f.path);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> put;
        const char* said;
    } cases[] = {
        {"a named pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a named pipe, not a regular file"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); },
         "it is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's pipe or folder, as mkfifo fails on a name already taken.
        fs::remove_all(fileOf(f.path, key));
        c.put(fileOf(f.path, key));
        std::string refusal;
        ::alarm(30);  // a pipe that blocked the open would hang here: end the test instead
        // Nobody opens the pipe for writing, so an ordinary blocking open for reading would never
        // return. The alarm's signal ends the whole test process, hence its cancelling right
        // after.
        EXPECT_FALSE(store.find(key, &refusal));
        ::alarm(0);
        EXPECT_NE(refusal.find(fileOf(f.path, key).string()), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(c.said), std::string::npos) << refusal;
    }
    // A missing file is no refusal: it is simply not kept yet.
    fs::remove_all(fileOf(f.path, key));
    std::string refusal;
    EXPECT_FALSE(store.find(key, &refusal));
    EXPECT_EQ(refusal, "");
}

TEST(ProgramStore, WithoutAFolderItKeepsNothingAndFailsQuietly) {
    ProgramStore none("");
    const std::string key = ProgramStore::keyOf("d", "v", "f");
    EXPECT_FALSE(none.keep(key, binaryOf(1, "x")));
    EXPECT_FALSE(none.find(key));
    // A file where the folder should be: nothing kept, nothing thrown.
    Folder f;
    writeAll(f.path, "not a folder");
    // A path beneath a regular file can't be created by any user, root included, which a folder
    // with its write permission removed would not ensure.
    ProgramStore blocked((f.path / "programs").string());
    EXPECT_FALSE(blocked.keep(key, binaryOf(1, "x")));
    EXPECT_FALSE(blocked.find(key));
    fs::remove(f.path);
}

TEST(ProgramStore, KeysDifferWithTheDriverAndEitherSource) {
    const std::string base = ProgramStore::keyOf("llvmpipe 22.3", "vs", "fs");
    // Keys must come out equal on every call, or a program kept earlier would never be found.
    EXPECT_EQ(base, ProgramStore::keyOf("llvmpipe 22.3", "vs", "fs"));
    EXPECT_EQ(base.size(), 32u);
    EXPECT_NE(base, ProgramStore::keyOf("llvmpipe 23.0", "vs", "fs"));
    EXPECT_NE(base, ProgramStore::keyOf("llvmpipe 22.3", "vs ", "fs"));
    EXPECT_NE(base, ProgramStore::keyOf("llvmpipe 22.3", "vs", "fs "));
    // The same text cut in other places is another program.
    EXPECT_NE(ProgramStore::keyOf("d", "ab", "c"), ProgramStore::keyOf("d", "a", "bc"));
}

TEST(ProgramStore, LivesInTheUsersCache) {
    const char* savedCache = std::getenv("XDG_CACHE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate what getenv returned; afterwards the
    // pointers only tell whether each variable was set.
    std::string cache = savedCache ? savedCache : "", home = savedHome ? savedHome : "";
    ::setenv("XDG_CACHE_HOME", "/c", 1);
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(ProgramStore::defaultFolder(), "/c/pillion/programs");
    ::setenv("XDG_CACHE_HOME", "", 1);
    // An empty XDG_CACHE_HOME counts as unset, so the path falls back to .cache under HOME.
    EXPECT_EQ(ProgramStore::defaultFolder(), "/h/.cache/pillion/programs");
    ::unsetenv("XDG_CACHE_HOME");
    ::unsetenv("HOME");
    EXPECT_EQ(ProgramStore::defaultFolder(), "");
    // Both are unset by now, so one that was missing at the start stays missing rather than coming
    // back empty. The checks above are EXPECTs so that a failure still reaches this.
    if (savedCache) ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    if (savedHome) ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
