/*
 * Reads ad settings from a small text file of "Name = value" lines into an AdSettings record. The
 * loader reads the whole file within a size limit, then hands the text to the parser, which finds
 * each name's field through the record's own reflection. A failure anywhere returns false with a
 * reason, and the caller's record stays unchanged.
 */
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "scenes/Scenes.h"

namespace scenes {

namespace {

// A settings file holds a few identifiers; anything bigger is not one.
constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;
constexpr std::size_t kMaxSettingsLine = 1024;

std::string_view trim(std::string_view s) {
    // Carriage returns count as blanks, so files with CRLF line ends parse the same.
    const std::size_t a = s.find_first_not_of(" \t\r");
    // A blank line must leave here, since substr throws when its start is npos.
    if (a == std::string_view::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

/// The settings' text fields by name, from the record's own table.
class SettingsFields : public engine::Reflector {
public:
    explicit SettingsFields(std::string_view wanted) : wanted_(wanted) {}
    std::string* found = nullptr;
    std::string names;  // "A, B, C"

protected:
    void onField(std::string_view name, engine::FieldRef ref) override {
        if (ref.kind != engine::FieldRef::Kind::String) return;
        // Names are gathered even after a match, because the unknown-name message lists them all.
        names += (names.empty() ? "" : ", ") + std::string(name);
        if (name == wanted_) found = static_cast<std::string*>(ref.ptr);
    }

private:
    std::string_view wanted_;
};

bool lineProblem(std::string* problem, std::size_t line, const char* what) {
    // Only the line's number: its text may hold the SDK key.
    if (problem) *problem = "line " + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool parseAdSettings(std::string_view text, AdSettings* settings, std::string* problem) {
    // Work goes on in a copy, committed only once every line has passed; fields the text doesn't
    // name keep their current values.
    AdSettings parsed = *settings;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // The last line may lack a newline; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.size() > kMaxSettingsLine)
            return lineProblem(problem, number, "the line is too long");
        if (raw.find('\0') != std::string_view::npos)
            return lineProblem(problem, number, "the line holds a NUL byte");
        const std::string_view line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // Splitting at the first '=' lets a value contain more of them: "A = b=c" gives "b=c". A
        // repeated name takes its last value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return lineProblem(problem, number, "expected Name = value");
        SettingsFields fields(trim(line.substr(0, eq)));
        parsed.reflect(fields);
        if (!fields.found) {
            const std::string what = "unknown name (the names are " + fields.names + ")";
            return lineProblem(problem, number, what.c_str());
        }
        *fields.found = std::string(trim(line.substr(eq + 1)));
    }
    *settings = std::move(parsed);
    return true;
}

bool loadAdSettings(const std::string& path, AdSettings* settings, std::string* problem) {
    const auto failed = [&](const std::string& why) {
        if (problem) *problem = "ad settings " + path + ": " + why;
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return failed(std::strerror(errno));
    std::string text;
    std::array<char, 4096> chunk{};
    int error = 0;
    for (;;) {
        const ssize_t count = ::read(fd, chunk.data(), chunk.size());
        if (count < 0 && errno == EINTR) continue;
        // Saved at once, as the close below may overwrite errno.
        if (count < 0) error = errno;
        if (count <= 0) break;
        text.append(chunk.data(), std::size_t(count));
        // Stopping just past the limit bounds memory, yet leaves text long enough for the size
        // check below to reject it.
        if (text.size() > kMaxSettingsFileSize) break;
    }
    ::close(fd);
    if (error != 0) return failed(std::strerror(error));
    if (text.size() > kMaxSettingsFileSize)
        return failed("larger than " + std::to_string(kMaxSettingsFileSize / 1024) +
                      " KiB, so not a settings file");
    std::string lineError;
    if (!parseAdSettings(text, settings, &lineError)) return failed(lineError);
    return true;
}

}  // namespace scenes
