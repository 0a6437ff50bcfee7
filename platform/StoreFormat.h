#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// The save file's text: a header line, one line per key, and an end line with the entry
/// count and a CRC-32 of everything above it, so that a torn or altered file is never
/// mistaken for a good one.
using StoreEntries = std::map<std::string, std::variant<int, float>, std::less<>>;

std::string serializeStore(const StoreEntries& entries);

/// The entries of a whole file; empty (with the reason in `problem`) when it is not one
/// this store wrote in full.
std::optional<StoreEntries> parseStore(std::string_view text, std::string* problem);

}  // namespace engine
