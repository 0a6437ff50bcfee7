/*
 * Stores linked program binaries on disk, one file per key, and checks each file on its way back
 * in. The key hashed from the driver and shader texts names the file; keep writes header, bytes
 * and key, and find hands a binary out only if magic, size, key and checksum all agree. Both rely
 * on the same header layout and checksum, so a change to one side needs the same change to the
 * other. With an empty folder both return at once.
 */
#include "client/ProgramStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/SaveFiles.h"

namespace client {

namespace {

namespace fs = std::filesystem;
namespace files = engine::savefiles;

// The file: magic, format, size, checksum, the binary's bytes, then the key it was made for
// (to the file's end), so a file put under another key's name is no program of that key.
constexpr char kMagic[8] = {'P', 'L', 'N', 'P', 'R', 'O', 'G', '2'};
constexpr size_t kHeader = sizeof kMagic + 4 + 4 + 8;  // magic, format, size, checksum
constexpr size_t kLargest = 16u << 20;                 // no program of this game comes near

// `h` lets calls be chained: hashing one text and passing the result in as the start of the next
// gives the hash of the two joined.
uint64_t fnv1a(std::string_view bytes, uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Lowest byte first whatever the machine's own order: 0x0102 in 4 bytes becomes 02 01 00 00. Bits
// of `v` beyond `bytes` are dropped.
void putLittle(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The caller makes sure that `at + bytes` lies within `in`. The cast to unsigned char matters
// where char is signed: a byte of 0x80 or more would otherwise widen with its upper bits set.
uint64_t getLittle(const std::string& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(static_cast<unsigned char>(in[at + size_t(i)])) << (8 * i);
    return v;
}

/// The checksum of a binary: its format, bytes and key.
uint64_t checksumOf(uint32_t format, std::string_view bytes, std::string_view key) {
    std::string f;
    putLittle(f, format, 4);
    return fnv1a(key, fnv1a(bytes, fnv1a(f)));
}

// Padded to 16 digits, so the two hashes joined by keyOf make 32 characters even when one starts
// with zeros; the 17th char is the terminator.
std::string hex(uint64_t v) {
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
    return s;
}

}  // namespace

std::string ProgramStore::defaultFolder() {
    // A variable that is set but empty counts as unset.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache) return (fs::path(cache) / "pillion" / "programs").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".cache" / "pillion" / "programs").string();
    return {};
}

std::string ProgramStore::keyOf(std::string_view driver, std::string_view vertexSource,
                                std::string_view fragmentSource) {
    std::string all;
    for (std::string_view part : {driver, vertexSource, fragmentSource}) {
        // For example "ab" then "c" and "a" then "bc" join to the same text, but their lengths
        // differ.
        putLittle(all, part.size(), 8);  // lengths first: no two splits of one text collide
        all.append(part);
    }
    // Two hashes of different starts: 128 bits, no chance collision between a few programs.
    return hex(fnv1a(all)) + hex(fnv1a(all, 0x84222325cbf29ce4ull));
}

std::string ProgramStore::pathOf(const std::string& key) const {
    return (fs::path(folder_) / (key + ".bin")).string();
}

std::optional<ProgramBinary> ProgramStore::find(const std::string& key,
                                                std::string* refusal) const {
    if (folder_.empty()) return std::nullopt;
    std::string content, problem;
    const std::string path = pathOf(key);
    const files::ReadStatus status = files::readWholeFile(path, kLargest, &content, &problem);
    if (status == files::ReadStatus::Failed && refusal)
        *refusal = "the kept program " + path + " cannot be used (" + problem + ")";
    if (status != files::ReadStatus::Read) return std::nullopt;
    // The size test comes first: it keeps memcmp and the reads of the header fields below within
    // the content.
    if (content.size() < kHeader || std::memcmp(content.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const size_t at = sizeof kMagic;
    uint32_t format = uint32_t(getLittle(content, at, 4));
    uint64_t size = getLittle(content, at + 4, 4), checksum = getLittle(content, at + 8, 8);
    // The subtraction cannot wrap, as the content holds at least a header. A 100-byte file has 76
    // bytes after it, so a stated size of 80 is refused.
    if (size > content.size() - kHeader) return std::nullopt;
    std::string_view bytes(content.data() + kHeader, size_t(size));
    std::string_view madeFor = std::string_view(content).substr(kHeader + size_t(size));
    if (madeFor != key || checksumOf(format, bytes, madeFor) != checksum) return std::nullopt;
    ProgramBinary binary;
    binary.format = format;
    binary.bytes.assign(bytes.begin(), bytes.end());
    return binary;
}

bool ProgramStore::keep(const std::string& key, const ProgramBinary& binary) const {
    if (folder_.empty() || binary.bytes.empty() || binary.bytes.size() > kLargest) return false;
    std::error_code ec;
    // A folder that is already there is no error.
    fs::create_directories(folder_, ec);
    if (ec) return false;
    std::string_view bytes(reinterpret_cast<const char*>(binary.bytes.data()), binary.bytes.size());
    std::string file(kMagic, sizeof kMagic);
    putLittle(file, binary.format, 4);
    // Four bytes are enough, since the size was held to kLargest above.
    putLittle(file, bytes.size(), 4);
    putLittle(file, checksumOf(binary.format, bytes, key), 8);
    file.append(bytes);
    file.append(key);
    files::Descriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return false;
    std::string problem;
    return files::replaceDurably(pathOf(key), file, nullptr, folder.get(), &problem);
}

}  // namespace client
