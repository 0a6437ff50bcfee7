#include "app/Demo.h"

#include <ostream>

#include "career/Gamecontroller.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "scenes/Scenes.h"

namespace app {

using namespace engine;

namespace {

void seconds(World& w, double s) {
    for (int i = 0; i < int(s * w.fps() + 0.5); ++i) w.runFrame();
}

void press(GameObject o) {
    if (auto b = o.get<Button>().get(); b && o.activeInHierarchy() && b->interactable) b->click();
}

}  // namespace

int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> override;
    if (options.dataDir) override = *options.dataDir;
    std::filesystem::path folder = defaultSaveFolder(override);
    std::string failure;
    auto lock = SaveFolderLock::acquire(folder, &failure);
    if (!lock) {
        err << "pillion: " << failure << "\n";
        return 1;
    }
    scenes::AdSettings ads;
    if (options.adSettings) {
        std::string problems;
        ads = scenes::loadAdSettings(*options.adSettings, &problems);
        if (!problems.empty()) err << problems;
    }

    out << "Pillion is running headless (no window): a built-in rider plays a career level and "
           "the game's trace is printed below.\n";
    World world;
    world.trace().setKeepLines(false);
    world.trace().setListener([&](std::string_view line) { out << line << "\n"; });
    auto store = KeyValueStore::open(folder, [&](std::string_view l) { world.logError(l); }, &failure);
    if (!store) {
        err << "pillion: cannot use the save folder " << folder << ": " << failure << "\n";
        return 1;
    }
    bool online = true;
    HeadlessApp appServices(world.trace(), online);
    SimulatedAdSettings adSettings;
    SimulatedAdNetwork network(world.trace(), {[&] { return world.currentFrame(); }, [&] { return world.fps(); }},
                               adSettings);
    world.setServices({store.get(), &network, &appServices});
    scenes::registerScenes(world.scenes());
    world.launch([&](World& w) { scenes::makeLaunchObjects(w, ads); }, "GamePlay");

    world.runFrame();
    Gamecontroller* gc = Gamecontroller::instance.get();
    if (!gc) {
        err << "pillion: the career scene did not start\n";
        return 1;
    }
    press(gc->mobile);
    seconds(world, 9);
    gc->timeresume();
    seconds(world, 3);
    gc->timestop();
    seconds(world, 1);
    gc->timeresume();
    seconds(world, 2);
    out << "timer " << gc->timerTxT->text << "\n";
    gc->next();
    world.runFrame();
    out << "save folder " << folder.string() << ": Selectedlevel " << store->getInt("Selectedlevel", 0)
        << ", UnlockedLevel " << store->getInt("UnlockedLevel", 1) << "\n";
    return 0;
}

}  // namespace app
