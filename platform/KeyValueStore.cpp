#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#ifndef __EMSCRIPTEN__
#include <condition_variable>
#include <mutex>
#include <thread>
#endif
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/NumberText.h"
#include "platform/SaveFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using savefiles::Descriptor;
using savefiles::ReadStatus;
using savefiles::withSuffix;

using StoreValue = std::variant<int, float>;

constexpr std::string_view kFileName = "progress.store";
// A store of numbers stays tiny; a file this big is not ours and is not worth holding in memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// Callers may pass null when they don't want the reason.
void fail(std::string* failure, std::string message) {
    if (failure) *failure = std::move(message);
}

// The folder's identity, to notice it being moved away or replaced while the game runs.
bool identify(int fd, std::uint64_t* device, std::uint64_t* inode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    *device = static_cast<std::uint64_t>(info.st_dev);
    *inode = static_cast<std::uint64_t>(info.st_ino);
    return true;
}

// Makes the save folder when it is missing. A link to nowhere in its place is said as such
// (making a folder there would only report that something of the name exists).
bool makeFolder(const fs::path& folder, std::string* failure) {
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error)) && !fs::exists(folder, error)) {
        fail(failure, "the save folder " + folder.string() + " is a link to " +
                          fs::read_symlink(folder, error).string() + ", which does not exist");
        return false;
    }
    fs::create_directories(folder, error);
    if (error) {
        fail(failure, "cannot create the save folder " + folder.string() + ": " + error.message());
        return false;
    }
    return true;
}

bool sameValue(const StoreValue& a, const StoreValue& b) {
    // An int 1 and a float 1.0 count as different, so a change of type is stored. The test also
    // guarantees that b holds the same alternative as a, so the std::get calls below cannot throw.
    if (a.index() != b.index()) return false;
    if (const int* value = std::get_if<int>(&a)) return *value == std::get<int>(b);
    // Bit for bit, so that -0.0 replaces 0.0 and NaN equals itself.
    return floatBits(std::get<float>(a)) == floatBits(std::get<float>(b));
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::open(const fs::path& folder, ErrorLog errorLog,
                                                   std::string* failure) {
    std::error_code error;
    if (!makeFolder(folder, failure)) return nullptr;
    if (!fs::is_directory(folder, error)) {
        fail(failure, "the save folder " + folder.string() + " is not a folder");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(folder, std::move(errorLog)));
    store->folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (store->folderFd_ < 0 ||
        !identify(store->folderFd_, &store->folderDevice_, &store->folderInode_)) {
        fail(failure, "cannot open the save folder " + folder.string() + ": " +
                          savefiles::errnoMessage(errno));
        return nullptr;
    }
    if (!store->load(failure)) return nullptr;
    return store;
}

/// Writes the files handed to it, the latest content of each name, whole and durably. With
/// threads, on a thread of its own started with the first file; in a browser's page (no
/// threads) at once, where the write is to memory and the page's storage copies it later.
struct KeyValueStore::FileWriter {
    using File = std::pair<std::string, std::string>;
    static std::vector<File>::iterator find(std::vector<File>& files, std::string_view name) {
        return std::find_if(files.begin(), files.end(),
                            [&](const File& f) { return f.first == name; });
    }
    FileWriter(fs::path folder, int folderFd) : folder_(std::move(folder)), folderFd_(folderFd) {}
    ~FileWriter() {
#ifndef __EMSCRIPTEN__
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();  // what was handed over is written first
#endif
    }

    void hand(std::vector<File> files) {
#ifdef __EMSCRIPTEN__
        for (File& f : files) write(std::move(f));
#else
        {
            std::lock_guard lock(mutex_);
            for (File& f : files) {
                auto queued = find(queue_, f.first);
                if (queued != queue_.end())
                    queued->second = std::move(f.second);
                else
                    queue_.push_back(std::move(f));
            }
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
#endif
    }

    /// The content on its way to disk under `name`, if any.
    std::optional<std::string> pending(std::string_view name) {
#ifndef __EMSCRIPTEN__
        std::lock_guard lock(mutex_);
        if (auto f = find(queue_, name); f != queue_.end()) return f->second;
        if (writing_ && writing_->first == name) return writing_->second;
#endif
        if (auto f = find(failed_, name); f != failed_.end()) return f->second;
        return std::nullopt;
    }

    /// The files that could not be written, handed back for another try; `why` the last
    /// failure (empty when none failed since the last call).
    std::vector<File> takeFailed(std::string* why) {
#ifndef __EMSCRIPTEN__
        std::lock_guard lock(mutex_);
#endif
        *why = std::exchange(failure_, {});
        return std::exchange(failed_, {});
    }
    /// The last failure since the failed files were last taken back; empty when none.
    std::string failure() {
#ifndef __EMSCRIPTEN__
        std::lock_guard lock(mutex_);
#endif
        return failure_;
    }

    void waitUntilIdle() {
#ifndef __EMSCRIPTEN__
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
#endif
    }

private:
    /// Writes one file; a failure is kept for the store to say and to try again.
    void write(File f) {
        std::string problem;
        const fs::path target = folder_ / f.first;
        bool ok = savefiles::replaceDurably(target, f.second, nullptr, folderFd_, &problem);
#ifndef __EMSCRIPTEN__
        std::lock_guard lock(mutex_);
#endif
        if (ok) return;
        failure_ = "cannot save " + target.string() + ": " + problem;
        if (auto old = find(failed_, f.first); old != failed_.end())
            old->second = std::move(f.second);
        else
            failed_.push_back(std::move(f));
    }

#ifndef __EMSCRIPTEN__
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty()) break;  // stopping, with nothing left to write
            writing_ = std::move(queue_.front());
            queue_.erase(queue_.begin());
            File f = *writing_;
            lock.unlock();
            write(std::move(f));
            lock.lock();
            writing_.reset();
            if (queue_.empty()) idle_.notify_all();
        }
        idle_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<File> queue_;
    std::optional<File> writing_;
    bool stop_ = false;
    std::thread thread_;
#endif
    const fs::path folder_;
    const int folderFd_;
    std::vector<File> failed_;
    std::string failure_;
};

KeyValueStore::KeyValueStore(fs::path folder, ErrorLog errorLog)
    : folder_(std::move(folder)), errorLog_(std::move(errorLog)) {}

KeyValueStore::~KeyValueStore() {
    writer_.reset();  // the files handed over reach the disk before the folder closes
    if (folderFd_ >= 0) ::close(folderFd_);
}

fs::path KeyValueStore::filePath() const {
    return folder_ / kFileName;
}

bool KeyValueStore::load(std::string* failure) {
    const fs::path file = filePath();
    const fs::path backup = withSuffix(file, ".bak");
    std::string content;
    std::string problem;
    const ReadStatus status = savefiles::readWholeFile(file, kMaxFileSize, &content, &problem);
    std::string backupContent;
    std::string backupProblem;
    const ReadStatus backupStatus =
        savefiles::readWholeFile(backup, kMaxFileSize, &backupContent, &backupProblem);
    // The player's progress may well be in there: never replace what cannot be read.
    const auto refuse = [failure](const fs::path& path, const std::string& why) {
        fail(failure,
             "cannot read the save file " + path.string() + ": " + why + " (it is left as it is)");
        return false;
    };
    if (status == ReadStatus::Failed) return refuse(file, problem);
    if (backupStatus == ReadStatus::Failed) return refuse(backup, backupProblem);

    std::optional<StoreEntries> entries;
    if (status == ReadStatus::Read) entries = parseStore(content, &problem);
    if (status == ReadStatus::TooLarge) problem = "the file is far too large";
    if (entries) {
        values_ = std::move(*entries);
        fileIsGood_ = true;
        return true;
    }
    if (status == ReadStatus::Missing && backupStatus == ReadStatus::Missing) return true;

    std::optional<StoreEntries> restored;
    if (backupStatus == ReadStatus::Read) restored = parseStore(backupContent, &backupProblem);
    if (backupStatus == ReadStatus::TooLarge) backupProblem = "the file is far too large";

    std::string line;
    if (status == ReadStatus::Missing) {
        line = "save file " + file.string() + " is missing; ";
    } else {
        // The bad file stays where it is until its replacement is safely on disk, so a
        // crash during recovery only means recovering again.
        line = "save file " + file.string() + " is corrupt (" + problem + "); ";
        const fs::path corrupt = withSuffix(file, ".corrupt");
        std::string asideProblem;
        if (savefiles::keepAside(file, corrupt, content, folderFd_, &asideProblem)) {
            line += "kept it as " + corrupt.string() + "; ";
        } else {
            line += "could not keep it as " + corrupt.string() + " (" + asideProblem + "); ";
        }
    }
    if (restored) {
        values_ = std::move(*restored);
        line += "restored the last good copy " + backup.string();
        std::string rewriteProblem;
        if (savefiles::replaceDurably(file, backupContent, nullptr, folderFd_, &rewriteProblem)) {
            fileIsGood_ = true;
        } else {
            line += ", but could not save it back (" + rewriteProblem + ")";
            unsaved_ = true;
            saveFailure_ = "cannot save " + file.string() + ": " + rewriteProblem;
        }
    } else if (backupStatus == ReadStatus::Missing) {
        line += "starting from defaults";
    } else {
        line += "the last good copy " + backup.string() + " is unusable too (" + backupProblem +
                "); starting from defaults";
    }
    if (errorLog_) errorLog_(line);
    return true;
}

// Looks the path up afresh and compares device and inode with those recorded in open(). If the
// folder was renamed and a new one made under the old name, the path still exists but the inode
// differs, so the save is refused.
bool KeyValueStore::folderStillOurs(std::string* problem) const {
    struct stat info {};
    if (::stat(folder_.c_str(), &info) == 0 &&
        static_cast<std::uint64_t>(info.st_dev) == folderDevice_ &&
        static_cast<std::uint64_t>(info.st_ino) == folderInode_)
        return true;
    *problem = "the save folder was moved, removed or replaced while the game ran";
    return false;
}

void KeyValueStore::commit() {
    const bool keys = keysWritten_ || unsaved_;
    pending_ = false;
    keysWritten_ = false;
    const fs::path file = filePath();
    const fs::path backup = withSuffix(file, ".bak");
    std::string problem;
    fs::path failed = file;
    bool ok = folderStillOurs(&problem);
    // The files go to their writer (those that failed before go again), the keys to disk
    // now.
    if (ok && (writer_ || !pendingFiles_.empty())) {
        if (!writer_) writer_ = std::make_unique<FileWriter>(folder_, folderFd_);
        std::string earlier;
        std::vector<FileWriter::File> files = writer_->takeFailed(&earlier);
        for (auto& f : pendingFiles_) {
            auto old = std::find_if(files.begin(), files.end(),
                                    [&](const auto& g) { return g.first == f.first; });
            if (old != files.end())
                old->second = std::move(f.second);
            else
                files.push_back(std::move(f));
        }
        pendingFiles_.clear();
        if (!earlier.empty() && saveFailure_ == earlier) saveFailure_.clear();  // tried again
        if (!files.empty()) writer_->hand(std::move(files));
    }
    if (ok && keys)
        ok = savefiles::replaceDurably(file, serializeStore(values_),
                                       fileIsGood_ ? &backup : nullptr, folderFd_, &problem);
    if (ok && writer_ && !writer_->failure().empty()) {
        takeWriterFailure(true);
        return;
    }
    if (ok) {
        unsaved_ = false;
        if (keys) fileIsGood_ = true;
        saveFailure_.clear();
        ++commits_;
        if (afterCommit_) afterCommit_();
        return;
    }
    unsaved_ = true;
    saveFailure_ = "cannot save " + failed.string() + ": " + problem;
    if (errorLog_) errorLog_(saveFailure_ + "; the change holds only until the game closes");
}

void KeyValueStore::takeWriterFailure(bool say) const {
    if (!writer_) return;
    // Only looked at: the failed files stay with the writer for the next commit's try.
    std::string why = writer_->failure();
    if (why.empty()) return;
    unsaved_ = true;
    saveFailure_ = why;
    // Said once, where the game stands between operations (a commit, a wait for the
    // files), never in the middle of a caller's own report of it.
    if (!say || why == saidFailure_) return;
    saidFailure_ = why;
    if (errorLog_) errorLog_(why + "; the change holds only until the game closes");
}

bool KeyValueStore::hasUnsavedChanges() const {
    takeWriterFailure(false);
    return unsaved_;
}

const std::string& KeyValueStore::saveFailure() const {
    takeWriterFailure(false);
    return saveFailure_;
}

void KeyValueStore::waitForFiles() {
    if (!writer_) return;
    writer_->waitUntilIdle();
    takeWriterFailure(true);
}

void KeyValueStore::written() {
    keysWritten_ = true;
    if (depth_ > 0)
        pending_ = true;
    else
        commit();
}

void KeyValueStore::endOperation() {
    if (depth_ > 0 && --depth_ == 0 && (pending_ || !pendingFiles_.empty())) commit();
}

bool KeyValueStore::plainFileName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        if (!plain) return false;
    }
    // Never one of the store's own files, nor a temporary file of a commit.
    return name.rfind(kFileName, 0) != 0;
}

bool KeyValueStore::writeFile(std::string_view name, std::string content) {
    if (!plainFileName(name)) return false;
    auto it = std::find_if(pendingFiles_.begin(), pendingFiles_.end(),
                           [&](const auto& f) { return f.first == name; });
    if (it != pendingFiles_.end())
        it->second = std::move(content);
    else
        pendingFiles_.emplace_back(std::string(name), std::move(content));
    if (depth_ == 0) commit();
    return true;
}

std::optional<std::string> KeyValueStore::readFile(std::string_view name) const {
    if (!plainFileName(name)) return std::nullopt;
    for (const auto& [pendingName, content] : pendingFiles_)
        if (pendingName == name) return content;
    if (writer_)
        if (std::optional<std::string> onItsWay = writer_->pending(name)) return onItsWay;
    std::string content, problem;
    if (savefiles::readWholeFile(folder_ / std::string(name), kMaxFileSize, &content, &problem) !=
        ReadStatus::Read)
        return std::nullopt;
    return content;
}

// The value is changed in memory first and saved afterwards, so readers see it even if the save
// fails or is still pending.
void KeyValueStore::put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        // Games set the same value every frame; only a change is worth a flush to disk.
        if (sameValue(it->second, value) && !unsaved_) return;
        it->second = value;
    }
    written();
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// A key holding the other type counts as absent and is not converted: after setFloat(key, 2),
// getInt(key, 7) gives 7.
int KeyValueStore::getInt(std::string_view key, int fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

float KeyValueStore::getFloat(std::string_view key, float fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* value = std::get_if<float>(&it->second);
    return value ? *value : fallback;
}

std::optional<std::variant<int, float>> KeyValueStore::find(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void KeyValueStore::setInt(std::string_view key, int value) {
    put(key, value);
}

void KeyValueStore::setFloat(std::string_view key, float value) {
    put(key, value);
}

void KeyValueStore::deleteKey(std::string_view key) {
    const auto it = values_.find(key);
    // Deleting an absent key normally costs no save, but after a failed one it serves as another
    // chance to write.
    if (it == values_.end() && !unsaved_) return;
    if (it != values_.end()) values_.erase(it);
    written();
}

void KeyValueStore::clear() {
    if (values_.empty() && !unsaved_) return;
    values_.clear();
    written();
}

std::unique_ptr<SaveFolderLock> SaveFolderLock::acquire(const fs::path& folder,
                                                        std::string* failure) {
    if (!makeFolder(folder, failure)) return nullptr;
    // The folder itself carries the lock: no file in it can be removed to break it.
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        fail(failure, "cannot open the save folder " + folder.string() + ": " +
                          savefiles::errnoMessage(errno));
        return nullptr;
    }
    int result = 0;
    do {
        result = ::flock(fd.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        if (errno == EWOULDBLOCK) {
            fail(failure,
                 "another Pillion game is already running with the save folder " + folder.string());
        } else {
            fail(failure, "cannot lock the save folder " + folder.string() + ": " +
                              savefiles::errnoMessage(errno));
        }
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<SaveFolderLock> lock(new SaveFolderLock(fd.get()));
    fd.release();
    return lock;
}

SaveFolderLock::~SaveFolderLock() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

// The first usable choice wins: the override, PILLION_DATA_DIR, XDG_DATA_HOME, HOME, then a folder
// under the current directory. An empty variable counts as unset. With XDG_DATA_HOME set to the
// relative "data" and HOME to "/home/rider", the result is "/home/rider/.local/share/pillion".
fs::path defaultSaveFolder(const std::optional<fs::path>& override) {
    if (override && !override->empty()) return *override;
    const auto environment = [](const char* name) -> std::string_view {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (const std::string_view dataDir = environment("PILLION_DATA_DIR"); !dataDir.empty()) {
        return fs::path(dataDir);
    }
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const std::string_view dataHome = environment("XDG_DATA_HOME");
        !dataHome.empty() && fs::path(dataHome).is_absolute()) {
        return fs::path(dataHome) / "pillion";
    }
    if (const std::string_view home = environment("HOME"); !home.empty()) {
        return fs::path(home) / ".local" / "share" / "pillion";
    }
    return fs::path(".") / "pillion-data";
}

}  // namespace engine
