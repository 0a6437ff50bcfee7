/*
 * Turns the store's entries into checksummed text and back. serializeStore writes the header and
 * the entries in key order, takes the checksum of that text, and adds the end line. parseStore
 * starts from the other end: it splits off the last line, checks the checksum of everything before
 * it, and only then reads the header and entries. One bad line rejects the whole file, so a caller
 * gets either the full set or a reason.
 */
#include "platform/StoreFormat.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "platform/NumberText.h"

namespace engine {
namespace {

using StoreValue = std::variant<int, float>;

// File layout, one record a line:
//   pillion-store 1
//   i <key> <int>
//   f <key> <float>
//   end <entry count> <CRC-32 of every byte above, 8 lowercase hex digits>
// Keys are percent-escaped so that they never hold a space or a line break.
constexpr std::string_view kHeader = "pillion-store 1\n";
constexpr std::string_view kEndTag = "end ";

// Built at compile time: entry i is the byte i after eight steps of the reflected CRC-32
// polynomial. For i = 128, seven shifts bring it to 1 and the eighth gives 0xEDB88320.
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

// Starting from all ones makes leading zero bytes count; from zero they would leave the value at
// zero.
std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) crc = kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Both the writer and the reader use this test, so they agree on which bytes may stand bare. '%'
// is excluded because it opens an escape.
bool isPlainKeyByte(unsigned char byte) {
    return byte > ' ' && byte < 0x7F && byte != '%';
}

// The key "a b%" becomes "a%20b%25". An empty key adds nothing.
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
            // Both digits must be present: in "a%2", i is 1 and the size 3, so 3 >= 3 refuses it.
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

// Exactly eight digits fill the 32 bits, so no shift pushes a digit out, and lowercase only
// matches what serializeStore writes.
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

}  // namespace

std::string serializeStore(const StoreEntries& entries) {
    std::string out(kHeader);
    for (const auto& [key, value] : entries) {
        out += std::holds_alternative<int>(value) ? "i " : "f ";
        appendEscapedKey(out, key);
        out += ' ';
        std::visit([&out](auto number) { appendNumber(out, number); }, value);
        out += '\n';
    }
    // Taken before the end line is added, so it covers the same bytes that parseStore calls the
    // body, the last line break included.
    const std::uint32_t checksum = crc32(out);
    out += kEndTag;
    appendNumber(out, entries.size());
    out += ' ';
    constexpr std::string_view kHexDigits = "0123456789abcdef";
    // Highest digit first with leading zeros kept: 0x1F is written as 0000001f, the full width
    // parseChecksum demands.
    for (int shift = 28; shift >= 0; shift -= 4) out += kHexDigits[(checksum >> shift) & 0xFu];
    out += '\n';
    return out;
}

namespace {

// The first space after the tag ends the key, which is sound because escaped keys hold none. An
// empty key works too: in "i  5" the space is found at position 0, giving the key "" and the
// number 5.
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

}  // namespace

std::optional<StoreEntries> parseStore(std::string_view text, std::string* problem) {
    std::string ignored;
    // Lets the code below write a reason without testing for null each time.
    if (!problem) problem = &ignored;
    if (text.empty()) {
        *problem = "the file is empty";
        return std::nullopt;
    }
    if (text.back() != '\n') {
        *problem = "the file is cut short";
        return std::nullopt;
    }
    // The search starts at size - 2 to step over the closing line break. In "ab\ncd\n" it starts
    // at 4 and finds 2, so the body is 3 bytes and the end line "cd". The size test keeps a
    // one-byte text from wrapping below zero.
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
    // The checksum has already matched, so this means an intact text with a different first line,
    // not a damaged one.
    if (!body.starts_with(kHeader)) {
        *problem = "unknown header";
        return std::nullopt;
    }

    StoreEntries entries;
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
        // insert() leaves an existing key alone and returns false, so without this test a repeated
        // key would silently lose its second value.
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

}  // namespace engine
