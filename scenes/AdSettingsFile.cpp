#include <cerrno>

#include "platform/SaveFiles.h"
#include "scenes/Scenes.h"

namespace scenes {

namespace {

// A settings file holds a few identifiers; anything bigger is not one.
constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;
constexpr std::size_t kMaxSettingsLine = 1024;

std::string_view trim(std::string_view s) {
    const std::size_t a = s.find_first_not_of(" \t\r");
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
    AdSettings parsed = *settings;
    std::size_t number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (raw.size() > kMaxSettingsLine)
            return lineProblem(problem, number, "the line is too long");
        if (raw.find('\0') != std::string_view::npos)
            return lineProblem(problem, number, "the line holds a NUL byte");
        const std::string_view line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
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
    namespace files = engine::savefiles;
    std::string text, why;
    switch (files::readWholeFile(path, kMaxSettingsFileSize, &text, &why)) {
        case files::ReadStatus::Read:
            break;
        case files::ReadStatus::Missing:
            return failed(files::errnoMessage(ENOENT));
        case files::ReadStatus::TooLarge:
            return failed("larger than " + std::to_string(kMaxSettingsFileSize / 1024) +
                          " KiB, so not a settings file");
        case files::ReadStatus::Failed:
            return failed(why);
    }
    std::string lineError;
    if (!parseAdSettings(text, settings, &lineError)) return failed(lineError);
    return true;
}

}  // namespace scenes
