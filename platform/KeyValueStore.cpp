#include "platform/KeyValueStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace engine {
namespace {

namespace fs = std::filesystem;

using StoreValue = std::variant<int, float>;
using Entries = std::map<std::string, StoreValue, std::less<>>;

// File layout, one record a line:
//   pillion-store 1
//   i <key> <int>
//   f <key> <float>
//   end <entry count> <CRC-32 of every byte above, 8 lowercase hex digits>
// Keys are percent-escaped so that they never hold a space or a line break.
constexpr std::string_view kFileName = "progress.store";
constexpr std::string_view kHeader = "pillion-store 1\n";
constexpr std::string_view kEndTag = "end ";
constexpr std::string_view kLockFileName = "pillion.lock";
// A store of numbers stays tiny; a file this big is not ours and is not worth holding in memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

std::string errnoMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += suffix;
    return result;
}

void report(const KeyValueStore::ErrorLog& errorLog, const std::string& line) {
    if (errorLog) errorLog(line);
}

void fail(std::string* failure, std::string message) {
    if (failure) *failure = std::move(message);
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

bool isPlainKeyByte(unsigned char byte) {
    return byte > ' ' && byte < 0x7F && byte != '%';
}

void appendEscapedKey(std::string& out, std::string_view key) {
    constexpr std::string_view kHexDigits = "0123456789ABCDEF";
    for (unsigned char byte : key) {
        if (isPlainKeyByte(byte)) {
            out += static_cast<char>(byte);
        } else {
            out += '%';
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 0xFu];
        }
    }
}

// Only the upper case the writer uses: anything else did not come from us.
int escapeDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> unescapeKey(std::string_view text) {
    std::string key;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = escapeDigit(text[i + 1]);
            const int low = escapeDigit(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            key += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (isPlainKeyByte(byte)) {
            key += static_cast<char>(byte);
        } else {
            return std::nullopt;
        }
    }
    return key;
}

template <typename Number>
void appendNumber(std::string& out, Number value) {
    // Shortest round-trip form: the exact float comes back, whatever the locale.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), result.ptr);
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

std::optional<std::uint32_t> parseChecksum(std::string_view text) {
    if (text.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::string serialize(const Entries& entries) {
    std::string out(kHeader);
    for (const auto& [key, value] : entries) {
        out += std::holds_alternative<int>(value) ? "i " : "f ";
        appendEscapedKey(out, key);
        out += ' ';
        std::visit([&out](auto number) { appendNumber(out, number); }, value);
        out += '\n';
    }
    const std::uint32_t checksum = crc32(out);
    out += kEndTag;
    appendNumber(out, entries.size());
    out += ' ';
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(checksum >> shift) & 0xFu];
    out += '\n';
    return out;
}

std::optional<std::pair<std::string, StoreValue>> parseEntry(std::string_view line) {
    if (line.size() < 2 || line[1] != ' ') return std::nullopt;
    const std::string_view rest = line.substr(2);
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::optional<std::string> key = unescapeKey(rest.substr(0, space));
    if (!key) return std::nullopt;
    const std::string_view number = rest.substr(space + 1);
    if (line[0] == 'i') {
        if (auto value = parseNumber<int>(number)) return std::pair{std::move(*key), *value};
    } else if (line[0] == 'f') {
        if (auto value = parseNumber<float>(number)) return std::pair{std::move(*key), *value};
    }
    return std::nullopt;
}

std::optional<Entries> parseStore(std::string_view text, std::string* problem) {
    if (text.empty()) {
        *problem = "the file is empty";
        return std::nullopt;
    }
    if (text.back() != '\n') {
        *problem = "the file is cut short";
        return std::nullopt;
    }
    const std::size_t lastBreak =
        text.size() >= 2 ? text.rfind('\n', text.size() - 2) : std::string_view::npos;
    const std::size_t bodySize = lastBreak == std::string_view::npos ? 0 : lastBreak + 1;
    const std::string_view body = text.substr(0, bodySize);
    const std::string_view endLine = text.substr(bodySize, text.size() - bodySize - 1);

    if (!endLine.starts_with(kEndTag)) {
        *problem = "the end line is missing";
        return std::nullopt;
    }
    const std::string_view endFields = endLine.substr(kEndTag.size());
    const std::size_t space = endFields.find(' ');
    const std::optional<std::size_t> count =
        space == std::string_view::npos ? std::nullopt
                                        : parseNumber<std::size_t>(endFields.substr(0, space));
    const std::optional<std::uint32_t> checksum =
        space == std::string_view::npos ? std::nullopt : parseChecksum(endFields.substr(space + 1));
    if (!count || !checksum) {
        *problem = "the end line is malformed";
        return std::nullopt;
    }
    if (crc32(body) != *checksum) {
        *problem = "checksum mismatch";
        return std::nullopt;
    }
    if (!body.starts_with(kHeader)) {
        *problem = "unknown header";
        return std::nullopt;
    }

    Entries entries;
    std::size_t lineNumber = 1;
    for (std::string_view lines = body.substr(kHeader.size()); !lines.empty();) {
        ++lineNumber;
        // The body ends in a line break, so every line has one.
        const std::size_t lineEnd = lines.find('\n');
        auto entry = parseEntry(lines.substr(0, lineEnd));
        lines.remove_prefix(lineEnd + 1);
        if (!entry) {
            *problem = "line " + std::to_string(lineNumber) + " is malformed";
            return std::nullopt;
        }
        if (!entries.insert(std::move(*entry)).second) {
            *problem = "a key repeats on line " + std::to_string(lineNumber);
            return std::nullopt;
        }
    }
    if (entries.size() != *count) {
        *problem = "the entry count does not match";
        return std::nullopt;
    }
    return entries;
}

enum class ReadStatus { Missing, Read, Failed };

ReadStatus readWholeFile(const fs::path& file, std::string* content, std::string* problem) {
    content->clear();
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT) return ReadStatus::Missing;
        *problem = "it cannot be read: " + errnoMessage(errno);
        return ReadStatus::Failed;
    }
    std::array<char, 16384> chunk{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            *problem = "it cannot be read: " + errnoMessage(errno);
            return ReadStatus::Failed;
        }
        if (count == 0) return ReadStatus::Read;
        content->append(chunk.data(), static_cast<std::size_t>(count));
        if (content->size() > kMaxFileSize) {
            *problem = "the file is far too large";
            return ReadStatus::Failed;
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A crash at any point leaves either the old file or the new one in place, never a mix.
bool writeDurably(const fs::path& target, std::string_view content, std::string* problem) {
    const fs::path temporary = withSuffix(target, ".tmp");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
    if (!file) {
        *problem = "cannot create " + temporary.string() + ": " + errnoMessage(errno);
        return false;
    }
    const bool written =
        std::fwrite(content.data(), 1, content.size(), file.get()) == content.size() &&
        std::fflush(file.get()) == 0 && ::fsync(::fileno(file.get())) == 0;
    int error = errno;
    const bool closed = std::fclose(file.release()) == 0;
    if (written && !closed) error = errno;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        *problem = "cannot write " + temporary.string() + ": " + errnoMessage(error);
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        *problem = "cannot replace " + target.string() + ": " + errnoMessage(error);
        return false;
    }
    // The rename only survives a power cut once the folder's entry is on disk too.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Some file systems cannot flush a folder at all (EINVAL); nothing more can be done there.
    if (folderFd.get() < 0 || (::fsync(folderFd.get()) != 0 && errno != EINVAL)) {
        *problem = "cannot flush the folder " + folder.string() + ": " + errnoMessage(errno);
        return false;
    }
    return true;
}

bool sameValue(const StoreValue& a, const StoreValue& b) {
    if (a.index() != b.index()) return false;
    if (const int* value = std::get_if<int>(&a)) return *value == std::get<int>(b);
    // Bit for bit, so that -0.0 replaces 0.0 and NaN equals itself.
    return std::bit_cast<std::uint32_t>(std::get<float>(a)) ==
           std::bit_cast<std::uint32_t>(std::get<float>(b));
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::open(const fs::path& folder, ErrorLog errorLog,
                                                   std::string* failure) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        fail(failure, "cannot create the save folder " + folder.string() + ": " + error.message());
        return nullptr;
    }
    if (!fs::is_directory(folder, error)) {
        fail(failure, "the save folder " + folder.string() + " is not a folder");
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(folder, std::move(errorLog)));
    store->load();
    return store;
}

KeyValueStore::KeyValueStore(fs::path folder, ErrorLog errorLog)
    : folder_(std::move(folder)), errorLog_(std::move(errorLog)) {}

KeyValueStore::~KeyValueStore() = default;

fs::path KeyValueStore::filePath() const {
    return folder_ / kFileName;
}

void KeyValueStore::load() {
    const fs::path file = filePath();
    std::string content;
    std::string problem;
    const ReadStatus status = readWholeFile(file, &content, &problem);
    if (status == ReadStatus::Missing) return;  // A fresh install.
    if (status == ReadStatus::Read) {
        if (std::optional<Entries> entries = parseStore(content, &problem)) {
            values_ = std::move(*entries);
            std::string backupProblem;
            if (!writeDurably(withSuffix(file, ".bak"), content, &backupProblem)) {
                report(errorLog_, "cannot keep a last good copy of the save file " + file.string() +
                                      ": " + backupProblem);
            }
            return;
        }
    }

    std::string line = "save file " + file.string() + " is corrupt (" + problem + "); ";
    const fs::path corrupt = withSuffix(file, ".corrupt");
    std::error_code error;
    fs::rename(file, corrupt, error);
    if (error) {
        line += "could not keep it as " + corrupt.string() + " (" + error.message() + ")";
    } else {
        line += "kept it as " + corrupt.string();
    }

    const fs::path backup = withSuffix(file, ".bak");
    std::string backupContent;
    std::string backupProblem;
    const ReadStatus backupStatus = readWholeFile(backup, &backupContent, &backupProblem);
    std::optional<Entries> restored;
    if (backupStatus == ReadStatus::Read) restored = parseStore(backupContent, &backupProblem);
    if (restored) {
        values_ = std::move(*restored);
        line += " and restored the last good copy";
        std::string rewriteProblem;
        if (!writeDurably(file, backupContent, &rewriteProblem)) {
            line += ", but could not save it back (" + rewriteProblem + ")";
            unsaved_ = true;
        }
    } else if (backupStatus == ReadStatus::Missing) {
        line += "; starting from defaults";
    } else {
        line += "; the last good copy " + backup.string() + " is unusable too (" + backupProblem +
                "); starting from defaults";
    }
    report(errorLog_, line);
}

void KeyValueStore::persist() {
    std::string problem;
    if (writeDurably(filePath(), serialize(values_), &problem)) {
        unsaved_ = false;
        return;
    }
    unsaved_ = true;
    report(errorLog_, "cannot save " + filePath().string() + ": " + problem +
                          "; the change holds only until the game closes");
}

void KeyValueStore::put(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        // Games set the same value every frame; only a change is worth a flush to disk.
        if (sameValue(it->second, value) && !unsaved_) return;
        it->second = value;
    }
    persist();
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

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
    if (it == values_.end() && !unsaved_) return;
    if (it != values_.end()) values_.erase(it);
    persist();
}

void KeyValueStore::clear() {
    if (values_.empty() && !unsaved_) return;
    values_.clear();
    persist();
}

std::unique_ptr<SaveFolderLock> SaveFolderLock::acquire(const fs::path& folder,
                                                        std::string* failure) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        fail(failure, "cannot create the save folder " + folder.string() + ": " + error.message());
        return nullptr;
    }
    const fs::path lockFile = folder / kLockFileName;
    FileDescriptor fd(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        fail(failure,
             "cannot open the lock file " + lockFile.string() + ": " + errnoMessage(errno));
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
            fail(failure,
                 "cannot lock the save folder " + folder.string() + ": " + errnoMessage(errno));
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
