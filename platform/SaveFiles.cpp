/*
 * Reads, replaces and sets aside save files through POSIX calls, reporting failure by return value
 * with the reason in `problem`. A replacement is written and flushed under a temporary name,
 * renamed into place, and then the folder is flushed; setting a file aside falls back on the same
 * path when it cannot be linked. The caller owns `folderFd`, which must be the folder holding the
 * files, because flushing it is what makes the new names last.
 */
#include "platform/SaveFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace engine::savefiles {

namespace fs = std::filesystem;

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its dead number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release() {
    // The caller must close what it gets; the -1 left behind makes the destructor do nothing.
    return std::exchange(fd_, -1);
}

std::string errnoMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    // `+=` adds no separator, so "save" and ".tmp" give "save.tmp", where `/` would give
    // "save/.tmp".
    fs::path result = file;
    result += suffix;
    return result;
}

std::string notRegular(unsigned mode) {
    const char* kind = "not a regular file";
    if (S_ISDIR(mode)) kind = "a folder";
    if (S_ISFIFO(mode)) kind = "a named pipe";
    if (S_ISCHR(mode)) kind = "a character device";
    if (S_ISBLK(mode)) kind = "a block device";
    if (S_ISSOCK(mode)) kind = "a socket";
    return std::string("it is ") + kind + ", not a regular file";
}

ReadStatus readWholeFile(const fs::path& file, std::size_t limit, std::string* content,
                         std::string* problem) {
    // A read that fails midway can leave part of the file here, so use `content` only on `Read`.
    content->clear();
    // Opened without waiting: a named pipe or a device put in a file's place would block the
    // open itself until a writer came, and the game with it.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return ReadStatus::Missing;
        *problem = errnoMessage(errno);
        return ReadStatus::Failed;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file checked is the one read even if
    // the name changes hands.
    if (::fstat(fd.get(), &info) != 0) {
        *problem = errnoMessage(errno);
        return ReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        *problem = notRegular(info.st_mode);
        return ReadStatus::Failed;
    }
    std::array<char, 16384> chunk{};
    for (;;) {
        const ssize_t count = ::read(fd.get(), chunk.data(), chunk.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            *problem = errnoMessage(errno);
            return ReadStatus::Failed;
        }
        // An empty file ends here at once and counts as `Read`.
        if (count == 0) return ReadStatus::Read;
        content->append(chunk.data(), static_cast<std::size_t>(count));
        // Tested after each chunk, so memory use passes the limit by at most one chunk. With a
        // limit of 20000, full reads of 16384 and 3616 bytes are accepted; one byte more is
        // `TooLarge`.
        if (content->size() > limit) {
            content->clear();
            return ReadStatus::TooLarge;
        }
    }
}

fs::path makeTemporaryFolder(std::string_view prefix, std::string* problem) {
    const char* variable = std::getenv("TMPDIR");
    const fs::path base = variable && fs::path(variable).is_absolute() ? variable : "/tmp";
    // `mkdtemp` overwrites the six X in place, so they must come last in a writable string.
    // `prefix` must be relative, since an absolute one would replace `base`.
    std::string pattern = (base / prefix).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data())) return pattern;
    *problem =
        "cannot make a private temporary folder in " + base.string() + ": " + errnoMessage(errno);
    return {};
}

namespace {

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        // A write may take only part: if 4096 of 10000 bytes go out, the next turn sends the other
        // 5904.
        const ssize_t count = ::write(fd, content.data(), content.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

bool flushFolder(int folderFd, std::string* problem) {
    // Some file systems cannot flush a folder at all (EINVAL); nothing more can be done there.
    if (::fsync(folderFd) == 0 || errno == EINVAL) return true;
    *problem = "cannot flush the save folder: " + errnoMessage(errno);
    return false;
}

// A brand-new temporary file beside `target`: whatever had its name (a leftover of a
// crash, or a link planted there) is removed, never written through.
bool writeTemporary(const fs::path& temporary, std::string_view content, std::string* problem) {
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) {
        *problem = "cannot remove the stale " + temporary.string() + ": " + errnoMessage(errno);
        return false;
    }
    Descriptor fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        *problem = "cannot create " + temporary.string() + ": " + errnoMessage(errno);
        return false;
    }
    int error = 0;
    // The flush must precede the rename, or a crash could leave the new name on incomplete data.
    // `errno` is saved at once because the calls below may change it.
    if (!writeAll(fd.get(), content) || ::fsync(fd.get()) != 0) error = errno;
    // Closed by hand because the destructor would lose a late write error; `release` prevents a
    // second close, and the first error wins.
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        *problem = "cannot write " + temporary.string() + ": " + errnoMessage(error);
        return false;
    }
    return true;
}

}  // namespace

bool replaceDurably(const fs::path& target, std::string_view content, const fs::path* previous,
                    int folderFd, std::string* problem) {
    // Kept in the target's folder because a rename cannot cross file systems.
    const fs::path temporary = withSuffix(target, ".tmp");
    // Nothing has been renamed yet, so a failed write leaves both the target and the previous copy
    // as they were.
    if (!writeTemporary(temporary, content, problem)) return false;
    // A crash between the two renames leaves no target but a good previous copy, which the
    // next start restores.
    if (previous && std::rename(target.c_str(), previous->c_str()) != 0 && errno != ENOENT) {
        *problem = "cannot keep " + target.string() + " as " + previous->string() + ": " +
                   errnoMessage(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        *problem = "cannot replace " + target.string() + ": " + errnoMessage(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    // A false from here still means the new content is under `target`; only its survival of a
    // crash is in doubt.
    return flushFolder(folderFd, problem);
}

bool keepAside(const fs::path& file, const fs::path& aside, std::string_view content, int folderFd,
               std::string* problem) {
    // `link` refuses a name that exists, so an older copy has to go first.
    if (::unlink(aside.c_str()) != 0 && errno != ENOENT) {
        *problem = errnoMessage(errno);
        return false;
    }
    // Both names now share one file. A later `replaceDurably` on `file` swaps the name and leaves
    // these bytes alone, whereas writing in place would change both.
    if (::link(file.c_str(), aside.c_str()) == 0) return flushFolder(folderFd, problem);
    return replaceDurably(aside, content, nullptr, folderFd, problem);
}

}  // namespace engine::savefiles
