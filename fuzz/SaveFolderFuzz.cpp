// A save folder of fuzzed files (the store, its .bak copy, a .corrupt file kept aside, a
// .tmp left by a crash) opened through the store's real recovery: a folder of readable files
// never refuses the start, the state the store starts from is the store file's when that is
// whole, else the copy's when that is, else empty, and the folder then holds it.
//
// The input: one byte saying which files there are (bit 0 the store, 1 the copy, 2 .corrupt,
// 3 .tmp), then their bytes in that order, separated by the two bytes FF FE.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/KeyValueStore.h"
#include "platform/SaveFiles.h"
#include "platform/StoreFormat.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSeparator = "\xff\xfe";
constexpr const char* kSuffixes[] = {"", ".bak", ".corrupt", ".tmp"};

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "save folder fuzz: %s\n", what);
    std::abort();
}

fs::path made;  // the run's folder, removed when it ends

const fs::path& folder() {
    if (made.empty()) {
        std::string problem;
        made = engine::savefiles::makeTemporaryFolder("pillion-fuzz-folder", &problem);
        check(!made.empty(), "no temporary folder");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(made, error);
        });
    }
    return made;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool same(const engine::StoreEntries& a, const engine::StoreEntries& b) {
    if (a.size() != b.size()) return false;
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
        if (x->first != y->first || x->second.index() != y->second.index()) return false;
        // Floats bit for bit: NaN is the same NaN.
        if (std::holds_alternative<int>(x->second)
                ? x->second != y->second
                : std::bit_cast<std::uint32_t>(std::get<float>(x->second)) !=
                      std::bit_cast<std::uint32_t>(std::get<float>(y->second)))
            return false;
    }
    return true;
}

engine::StoreEntries stateOf(const engine::KeyValueStore& store) {
    engine::StoreEntries entries;
    for (const std::string& key : store.keys()) entries.emplace(key, *store.find(key));
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned present = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::optional<std::string>> files(4);
    for (int i = 0; i < 4; ++i) {
        const std::size_t cut = rest.find(kSeparator);
        const std::string_view part = rest.substr(0, cut);
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + kSeparator.size());
        if (present & (1u << i)) files[size_t(i)] = std::string(part);
    }

    const fs::path& dir = folder();
    const fs::path store = dir / "progress.store";
    for (int i = 0; i < 4; ++i) {
        const fs::path file = engine::savefiles::withSuffix(store, kSuffixes[i]);
        fs::remove(file);
        if (!files[size_t(i)]) continue;
        std::ofstream(file, std::ios::binary) << *files[size_t(i)];
    }

    std::string problem;
    std::optional<engine::StoreEntries> main, copy;
    if (files[0]) main = engine::parseStore(*files[0], &problem);
    if (files[1]) copy = engine::parseStore(*files[1], &problem);
    const engine::StoreEntries expected = main ? *main : copy ? *copy : engine::StoreEntries{};

    std::string failure;
    auto opened = engine::KeyValueStore::open(dir, {}, &failure);
    check(opened != nullptr, "a folder of readable files refused the start");
    check(same(stateOf(*opened), expected), "the state is not the store's, the copy's or empty");
    check(!opened->hasUnsavedChanges(), "recovery left the state unsaved");
    opened.reset();

    // The folder now holds that state: a second start reads it from the store file itself.
    if (main || copy) {
        const auto kept = engine::parseStore(readAll(store), &problem);
        check(kept && same(*kept, expected), "the store file does not hold the restored state");
    }
    if (files[0] && !main)
        check(readAll(engine::savefiles::withSuffix(store, ".corrupt")) == *files[0],
              "the corrupt store file was not kept aside whole");
    auto again = engine::KeyValueStore::open(dir, {}, &failure);
    check(again != nullptr && same(stateOf(*again), expected), "a second start differs");
    return 0;
}
