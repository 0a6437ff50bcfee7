#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// Integers and floats under string keys, kept in one file in a save folder.
///
/// Every write is durable at once and atomic: the whole store is written to a temporary
/// file, flushed, renamed over the old file and the folder is flushed. A torn or corrupt
/// file never stops the game: it is set aside with a ".corrupt" suffix, the store starts
/// from the last good copy (or empty) and one error line goes to the error callback.
class KeyValueStore {
public:
    using ErrorLog = std::function<void(std::string_view)>;

    /// Opens (creating the folder when missing) the store in `folder`.
    /// Returns null and fills `failure` when the folder cannot be used at all.
    static std::unique_ptr<KeyValueStore> open(const std::filesystem::path& folder,
                                               ErrorLog errorLog, std::string* failure);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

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

    const std::filesystem::path& folder() const { return folder_; }
    /// The store file's path inside the folder.
    std::filesystem::path filePath() const;

private:
    using Value = std::variant<int, float>;
    KeyValueStore(std::filesystem::path folder, ErrorLog errorLog);
    void load();
    void persist();
    void put(std::string_view key, Value value);

    std::filesystem::path folder_;
    ErrorLog errorLog_;
    std::map<std::string, Value, std::less<>> values_;
    // The file lags behind memory after a failed write, so the next write must go to disk
    // even when it changes nothing in memory.
    bool unsaved_ = false;
};

/// One running game owns its save folder: an exclusive advisory lock on a lock file in it.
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
