// A small saving program for the kill sweep over the kept rides: each round is one
// operation that writes a key and the level's ride file, as a completed level does. After a
// round reaches the disk (its ride too) it prints "saved N". `check` prints the round a fresh
// start reads (the older of the key's and the ride's) twice, and fails when the ride file is
// torn.
//
//   pillion_ride_saver save FOLDER ROUNDS
//   pillion_ride_saver check FOLDER
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"
#include "ride/RideFile.h"

namespace {

constexpr const char* kRide = "ride-stunt-0.scn";
constexpr int kInputs = 400;  // a ride of some length, so a write takes several blocks

std::string rideOf(int round) {
    RideFile ride;
    ride.mode = "stunt";
    ride.complete = true;
    ride.time = round;
    ride.script = "fps 50\nphysics on\nstore int StuntSelectedlevel 0\nstart StuntMode\n";
    for (int i = 0; i < kInputs; ++i)
        ride.script += "pointer down /Canvas/PlayerUI/Accelerate\nframe " + std::to_string(i + 1) +
                       "\npointer up /Canvas/PlayerUI/Accelerate\n";
    ride.script += "expect StuntController.levelComplete active true\n";
    return ride.text();
}

/// The round a ride file holds; -1 when it is missing, -2 when it is not whole.
int roundOf(const engine::KeyValueStore& store) {
    std::optional<std::string> text = store.readFile(kRide);
    if (!text) return -1;
    std::optional<RideFile> ride = RideFile::parse(*text, nullptr);
    if (!ride) return -2;
    return *text == rideOf(int(ride->time)) ? int(ride->time) : -2;
}

}  // namespace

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
    const int key = store->getInt("StuntUnlocked", 0);
    const int ride = roundOf(*store);
    if (mode == "check") {
        if (ride == -2) {
            std::fprintf(stderr, "the ride file is torn\n");
            return 1;
        }
        // What both hold: a round is reported saved only once its ride is on disk too.
        const int read = ride < 0 ? 0 : std::min(key, ride);
        std::printf("%d %d\n", read, read);
        return 0;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    for (int round = key + 1; round <= key + rounds; ++round) {
        {
            engine::KeyValueStore::Operation operation(store.get());
            store->setInt("StuntUnlocked", round);
            store->writeFile(kRide, rideOf(round));
        }
        store->waitForFiles();
        if (store->hasUnsavedChanges()) return 4;
        std::printf("saved %d\n", round);
        std::fflush(stdout);
    }
    return 0;
}
