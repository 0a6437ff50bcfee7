#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

/// A linked GL program as the driver hands it out: its binary format and bytes.
struct ProgramBinary {
    uint32_t format = 0;
    std::vector<unsigned char> bytes;
};

/// Keeps the driver's linked programs between runs, one file each in a folder of the user's
/// cache, named by a hash of everything that made them (the driver's names and versions, the
/// shaders' sources): a driver or a shader that changes asks for another file. A file is
/// written whole under another name and then renamed over, and carries the key it was made
/// for and a checksum; one that is short, torn, altered or made for another key (a file
/// renamed, or linked to another's) is not handed out. No GL here: the caller links and
/// loads.
class ProgramStore {
public:
    /// `folder` empty: nothing is kept, nothing found.
    explicit ProgramStore(std::string folder) : folder_(std::move(folder)) {}
    /// The user's cache for these: $XDG_CACHE_HOME/pillion/programs, else
    /// $HOME/.cache/pillion/programs; empty when neither is set.
    static std::string defaultFolder();
    /// The key of a program made by `driver` (its vendor, renderer and versions) from these
    /// sources.
    static std::string keyOf(std::string_view driver, std::string_view vertexSource,
                             std::string_view fragmentSource);

    /// The program kept for `key`, if a whole one is. A file there that cannot be read at all
    /// (a named pipe, a folder, no permission) fills `refusal` with a line saying so.
    std::optional<ProgramBinary> find(const std::string& key, std::string* refusal = nullptr) const;
    /// False when it could not be kept (no folder, a full disk): the game goes on without.
    bool keep(const std::string& key, const ProgramBinary& binary) const;
    const std::string& folder() const { return folder_; }

private:
    std::string pathOf(const std::string& key) const;
    std::string folder_;
};

}  // namespace client
