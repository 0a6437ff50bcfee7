#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/StoreFormat.h"

namespace engine {

/// Integers and floats under string keys, kept in one file in a save folder.
///
/// A read always sees the last write. The writes of one operation (see `Operation`) are
/// committed together when it ends, and a write outside any operation at once: the whole
/// store goes to a fresh temporary file, which is flushed; the file it replaces becomes the
/// ".bak" copy; the temporary file is renamed into place and the folder is flushed. So the
/// file always holds a whole commit and the copy the one before. A torn or corrupt file
/// never stops the game: it is kept aside with a ".corrupt" suffix and the store starts
/// from the copy (or empty), with one error line. A file that cannot be read at all (no
/// permission, an I/O error) is never replaced: the store refuses to open.
class KeyValueStore {
public:
    using ErrorLog = std::function<void(std::string_view)>;

    /// Opens (creating the folder when missing) the store in `folder`.
    /// Returns null and fills `failure` when the folder or its save files cannot be used.
    static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& folder,
                                               ErrorLog errorLog, std::string* failure);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    /// One operation the platform runs (a callback, a button press, a script command):
    /// while the outermost one is open, writes wait in memory; its end commits them.
    /// A null store makes it do nothing.
    class Operation {
    public:
        explicit Operation(KeyValueStore* store) : store_(store) {
            if (store_) store_->beginOperation();
        }
        ~Operation() {
            if (store_) store_->endOperation();
        }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        KeyValueStore* store_;
    };
    void beginOperation() { ++depth_; }
    void endOperation();

    bool hasKey(std::string_view key) const;
    /// A key that is absent or holds a float reads as `fallback`.
    int getInt(std::string_view key, int fallback = 0) const;
    /// A key that is absent or holds an integer reads as `fallback`.
    float getFloat(std::string_view key, float fallback = 0.0f) const;
    /// The value held under `key`, with its kind; empty when absent.
    std::optional<std::variant<int, float>> find(std::string_view key) const;
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void deleteKey(std::string_view key);
    /// Removes every key (a fresh install).
    void clear();
    /// Every key held, in order.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& entry : values_) out.push_back(entry.first);
        return out;
    }

    /// Files of the game's own beside the keys (kept rides), by a plain name: letters,
    /// digits, '-', '_' and '.', not starting with a dot, at most 64 characters, so that no
    /// name reaches outside the save folder or onto the store's own files. A write waits
    /// with the operation's key writes and goes to disk with their commit: each file
    /// written whole to a fresh temporary file, flushed, renamed into place and the folder
    /// flushed, so a kill at any point leaves the old file or the new one. Where the
    /// platform has threads that happens on a writer thread of the store's own, so the
    /// disk's flush never holds up the frame that kept the file. False for a name that is
    /// not plain.
    bool writeFile(std::string_view name, std::string content);
    /// The file as last written (a write still on its way to disk included); empty when it
    /// is missing, cannot be read or the name is not plain.
    std::optional<std::string> readFile(std::string_view name) const;
    static bool plainFileName(std::string_view name);
    /// Waits until every file written so far is on disk (or has failed, said by
    /// hasUnsavedChanges and saveFailure).
    void waitForFiles();

    /// True while memory holds writes the file does not (the last commit failed, or a file
    /// could not be written).
    bool hasUnsavedChanges() const;
    /// Why the last commit failed; empty once a commit succeeds.
    const std::string& saveFailure() const;
    /// Commits that reached the disk since the store was opened.
    std::uint64_t commitCount() const { return commits_; }
    /// Runs after every commit that reached the disk.
    void setAfterCommit(std::function<void()> hook) { afterCommit_ = std::move(hook); }

    const std::filesystem::path& folder() const { return folder_; }
    /// The store file's path inside the folder.
    std::filesystem::path filePath() const;

private:
    using Value = std::variant<int, float>;
    KeyValueStore(std::filesystem::path folder, ErrorLog errorLog);
    bool load(std::string* failure);
    bool folderStillOurs(std::string* problem) const;
    void written();
    void commit();
    void put(std::string_view key, Value value);

    std::filesystem::path folder_;
    ErrorLog errorLog_;
    StoreEntries values_;
    std::function<void()> afterCommit_;
    int folderFd_ = -1;
    std::uint64_t folderDevice_ = 0;
    std::uint64_t folderInode_ = 0;
    int depth_ = 0;
    bool pending_ = false;      // the open operation wrote something
    bool keysWritten_ = false;  // ... to the keys (else only files)
    // Files written and not yet handed to disk, in the order written.
    std::vector<std::pair<std::string, std::string>> pendingFiles_;
    /// The writer of the files (on a thread of its own where there are threads).
    struct FileWriter;
    std::unique_ptr<FileWriter> writer_;
    void takeWriterFailure(bool say) const;
    mutable std::string saidFailure_;
    // The file lags behind memory after a failed commit, so the next write must go to disk
    // even when it changes nothing in memory.
    mutable bool unsaved_ = false;
    // The file on disk is a whole commit, worth keeping as the copy when it is replaced.
    bool fileIsGood_ = false;
    mutable std::string saveFailure_;
    std::uint64_t commits_ = 0;
};

/// One running game owns its save folder: an exclusive advisory lock on the folder itself,
/// so removing any file in it cannot let a second game in.
class SaveFolderLock {
public:
    /// Returns null and fills `failure` with a clear message when another game holds it.
    static std::unique_ptr<SaveFolderLock> acquire(const std::filesystem::path& folder,
                                                   std::string* failure);
    ~SaveFolderLock();
    SaveFolderLock(const SaveFolderLock&) = delete;
    SaveFolderLock& operator=(const SaveFolderLock&) = delete;

private:
    explicit SaveFolderLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

/// The platform's per-user data folder for the game: $XDG_DATA_HOME/pillion, else
/// ~/.local/share/pillion. `override` (from --data-dir) wins, then PILLION_DATA_DIR.
std::filesystem::path defaultSaveFolder(const std::optional<std::filesystem::path>& override);

}  // namespace engine
