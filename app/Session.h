#pragma once
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/Demo.h"
#include "app/GameWorld.h"
#include "platform/KeyValueStore.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "platform/physics/PhysicsSimulation.h"
#include "scenes/Scenes.h"

namespace app {

/// One run of the game for a player: the save folder (locked for the run) with its
/// key-value store, the world with the game's scenes, the simulated ad network, the app
/// services and the physics simulation. The trace goes to `out` as it happens.
class Session {
public:
    /// Null (with a message on `err`) when the save folder is taken or unusable.
    static std::unique_ptr<Session> open(const DemoOptions& options, std::ostream& out,
                                         std::ostream& err);
    ~Session();

    /// Launches the game: the launch objects, then `firstScene`.
    void launch(const std::string& firstScene);

    /// True once some progress could not be saved (the store said why on `err`).
    /// The files the store is still writing are waited for first: none is taken for saved
    /// before it is.
    bool saveFailed() const {
        store_->waitForFiles();
        return store_->hasUnsavedChanges();
    }
    /// A program's exit status: `status`, or 1 with a message when progress is unsaved.
    int finish(int status, std::ostream& err) const;

    engine::World world;
    engine::SimulatedAdSettings adSettings;
    const std::filesystem::path& folder() const { return folder_; }
    engine::KeyValueStore& store() { return *store_; }
    engine::SimulatedAdNetwork& network() { return *services_.ads; }
    engine::HeadlessApp& app() { return *services_.app; }

private:
    Session() = default;
    std::filesystem::path folder_;
    std::unique_ptr<engine::SaveFolderLock> lock_;
    std::unique_ptr<engine::KeyValueStore> store_;
    bool online_ = true;
    HeadlessServices services_;
    engine::PhysicsSimulation physics_;
    scenes::AdSettings ads_;
};

}  // namespace app
