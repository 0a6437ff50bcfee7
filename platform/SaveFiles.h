#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace engine::savefiles {

/// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();

private:
    int fd_ = -1;
};

std::string errnoMessage(int error);
/// "it is a named pipe, not a regular file": what a file of this `st_mode` is instead.
std::string notRegular(unsigned mode);
std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix);

enum class ReadStatus {
    Missing,   // no such file
    Read,      // `content` holds the whole file
    TooLarge,  // bigger than the limit: not a file this game wrote
    Failed,    // there is a file, but it cannot be read (`problem` says why)
};
/// Reads a whole regular file. Anything else in its place (a folder, a named pipe, a
/// device) is Failed with `problem` naming its kind, and never waits for a writer.
ReadStatus readWholeFile(const std::filesystem::path& file, std::size_t limit, std::string* content,
                         std::string* problem);

/// A new folder only this user can use, under $TMPDIR (when it names a folder by an
/// absolute path) or /tmp, named `prefix` and six random characters. Empty, with `problem`,
/// when none can be made: there is no fixed name to fall back to, which anyone could have
/// made before, or linked elsewhere.
std::filesystem::path makeTemporaryFolder(std::string_view prefix, std::string* problem);

/// Replaces `target` with `content` so that a crash at any point leaves the old file or the
/// new one, never a mix: a fresh temporary file (never one that was there, never through a
/// link), flushed, renamed over the target, and the folder flushed. With `previous`, the
/// old target is first renamed there, so it keeps the last good copy.
bool replaceDurably(const std::filesystem::path& target, std::string_view content,
                    const std::filesystem::path* previous, int folderFd, std::string* problem);

/// Keeps the bytes of `file` under `aside` without moving `file` itself: a second link
/// where the file system allows it, else a durable copy of `content`.
bool keepAside(const std::filesystem::path& file, const std::filesystem::path& aside,
               std::string_view content, int folderFd, std::string* problem);

}  // namespace engine::savefiles
