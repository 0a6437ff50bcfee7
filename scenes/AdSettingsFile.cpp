#include <algorithm>
#include <cerrno>
#include <map>

#include "platform/SaveFiles.h"
#include "scenes/Scenes.h"

namespace scenes {

namespace {

// A settings file holds a few identifiers; anything bigger is not one.
constexpr std::size_t kMaxSettingsFileSize = 64 * 1024;
constexpr std::size_t kMaxSettingsLine = 1024;
// Ad-unit identifiers, SDK keys and user ids run to a few dozen characters.
constexpr std::size_t kMaxValue = 256;
// Some editors start a UTF-8 file with a byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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
    std::string foundName;
    std::string names;  // "A, B, C"

protected:
    void onField(std::string_view name, engine::FieldRef ref) override {
        if (ref.kind != engine::FieldRef::Kind::String) return;
        names += (names.empty() ? "" : ", ") + std::string(name);
        if (name == wanted_) {
            found = static_cast<std::string*>(ref.ptr);
            foundName = std::string(name);
        }
    }

private:
    std::string_view wanted_;
};

bool lineProblem(std::string* problem, std::size_t line, const std::string& what) {
    // Only the line's number: its text may hold the SDK key.
    if (problem) *problem = "line " + std::to_string(line) + ": " + what;
    return false;
}

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

// The SDK key and the user id are empty until an account gives them, and the rules hand
// them on as they are; an ad unit without an identifier is a mistake.
bool mayBeEmpty(std::string_view name) {
    return name == "Ads_SDKKey" || name == "Ads_UserId";
}

}  // namespace

bool parseAdSettings(std::string_view text, AdSettings* settings, std::string* problem) {
    AdSettings parsed = *settings;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    std::map<std::string, std::size_t> setOn;  // each name's line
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
        // Values reach the trace and the terminal: no byte there may steer a terminal.
        if (std::find_if(line.begin(), line.end(), isControl) != line.end())
            return lineProblem(problem, number, "the line holds a control character");
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return lineProblem(problem, number, "expected Name = value");
        SettingsFields fields(trim(line.substr(0, eq)));
        parsed.reflect(fields);
        if (!fields.found)
            return lineProblem(problem, number,
                               "unknown name (the names are " + fields.names + ")");
        const auto [first, fresh] = setOn.emplace(fields.foundName, number);
        if (!fresh)
            return lineProblem(problem, number,
                               fields.foundName + " is set a second time (first on line " +
                                   std::to_string(first->second) + ")");
        const std::string_view value = trim(line.substr(eq + 1));
        if (value.empty() && !mayBeEmpty(fields.foundName))
            return lineProblem(problem, number, fields.foundName + " is empty");
        if (value.size() > kMaxValue)
            return lineProblem(
                problem, number,
                fields.foundName + " is longer than " + std::to_string(kMaxValue) + " characters");
        *fields.found = std::string(value);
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
