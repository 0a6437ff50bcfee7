/*
 * Brings up one run of the game in a fixed order: lock the save folder, read the ad settings, hook
 * up the trace, open the store, then build the world on it and attach the physics. When the lock,
 * the ad settings or the store fails, open() prints why and returns null. The caller then launches
 * a scene and ends with finish(), which turns unsaved progress into exit status 1.
 */
#include "app/Session.h"

#include <ostream>

namespace app {

using namespace engine;

std::unique_ptr<Session> Session::open(const DemoOptions& options, std::ostream& out,
                                       std::ostream& err) {
    std::unique_ptr<Session> s(new Session());  // the constructor is private: open() is the way in
    std::optional<std::filesystem::path> override;
    if (options.dataDir) override = *options.dataDir;
    s->folder_ = defaultSaveFolder(override);
    std::string failure;
    s->lock_ = SaveFolderLock::acquire(s->folder_, &failure);
    if (!s->lock_) {
        err << "pillion: " << failure << "\n";
        return nullptr;
    }
    if (options.adSettings && !scenes::loadAdSettings(*options.adSettings, &s->ads_, &failure)) {
        err << "pillion: " << failure << "\n";
        return nullptr;
    }
    World& world = s->world;
    world.trace().setKeepLines(false);
    // Holds out by reference, as the store's error handler below holds err, so both streams must
    // outlive the session.
    world.trace().setListener([&out](std::string_view line) { out << line << std::endl; });
    // Store errors go to the trace like every error line, and to the terminal: a player
    // must learn that progress is not being kept.
    s->store_ = KeyValueStore::open(
        s->folder_,
        [&world, &err](std::string_view l) {
            world.logError(l);
            err << "pillion: " << l << std::endl;
        },
        &failure);
    if (!s->store_) {
        err << "pillion: cannot use the save folder " << s->folder_ << ": " << failure << "\n";
        return nullptr;
    }
    setUpGameWorld(world, s->store_.get(), s->online_, s->adSettings, s->services_);
    s->physics_.attach(world);
    return s;
}

Session::~Session() {
    // Members are destroyed only after this body, so a session that opened still has its store,
    // services and physics while the world shuts down.
    world.shutdown();
}

int Session::finish(int status, std::ostream& err) const {
    if (!saveFailed()) return status;
    err << "pillion: progress could not be saved (" << store_->saveFailure() << ")\n";
    return 1;
}

void Session::launch(const std::string& firstScene) {
    launchGame(world, ads_, firstScene);
}

}  // namespace app
