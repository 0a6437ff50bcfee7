// A small saving program for the kill sweep: each round is one operation that writes two
// keys, like a finished level's selection and unlock. After a round reaches the disk it
// prints "saved N". `check` prints what a fresh start reads and fails when the two keys
// disagree (an operation half saved).
//
//   pillion_store_saver save FOLDER ROUNDS
//   pillion_store_saver check FOLDER
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string_view mode = argv[1];
    std::string failure;
    auto store = engine::KeyValueStore::open(
        argv[2],
        [](std::string_view line) {
            std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
        },
        &failure);
    if (!store) {
        std::fprintf(stderr, "cannot open: %s\n", failure.c_str());
        return 3;
    }
    const int a = store->getInt("Selectedlevel", 0);
    const int b = store->getInt("UnlockedLevel", 0);
    if (mode == "check") {
        std::printf("%d %d\n", a, b);
        return a == b ? 0 : 1;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    for (int round = a + 1; round <= a + rounds; ++round) {
        {
            engine::KeyValueStore::Operation operation(store.get());
            store->setInt("Selectedlevel", round);
            store->setInt("UnlockedLevel", round);
        }
        if (store->hasUnsavedChanges()) return 4;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
