#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class Behaviour;
class KeyValueStore;
class AdSdk;
class AppServices;
class Input;
class PhysicsQueries;
class GameObject;

/// What the game's rules may ask of the world they live in: time, the debug log and
/// set-up faults, scene loads, the key-value store, the ad SDK, the app services, input,
/// the physics queries, the audio listener, the device's vibration and tilt steering, making
/// an object and finding behaviours by class. Not the world's frame stepping, launch or
/// shutdown, which belong to the program that runs the world.
///
/// Made on the fly by `Behaviour::runtime()`; a detached part (a stand-in for an empty
/// handle) gets one with no world, whose reads are neutral and whose writes go nowhere.
class Runtime {
public:
    explicit Runtime(World* world) : world_(world) {}

    // ---- Time ----
    float deltaTime() const;
    float fixedDeltaTime() const;
    float timeScale() const;
    void setTimeScale(float scale) const;
    double scaledTime() const;
    double realTime() const;
    int64_t frameCount() const;

    // ---- Debug log and set-up faults ----
    void log(std::string_view line) const;
    void logError(std::string_view line) const;
    void fault(std::string_view place, std::string_view message) const;

    // ---- Scenes ----
    void loadScene(std::string_view name, bool background = false,
                   std::string_view place = {}) const;
    void loadScene(int buildIndex, bool background = false, std::string_view place = {}) const;
    const std::string& activeSceneName() const;
    int activeSceneBuildIndex() const;
    /// Every behaviour of a class (by its name) in the loaded scenes.
    std::vector<Behaviour*> behavioursOfType(std::string_view typeName) const;
    /// The first of them whose object is active in the hierarchy, or null.
    Behaviour* firstActiveOfType(std::string_view typeName) const;

    // ---- Services ----
    KeyValueStore& store() const;
    AdSdk& ads() const;
    AppServices& app() const;
    Input& input() const;
    /// The running simulation's ray casts and contacts; null with physics off.
    const PhysicsQueries* physics() const;

    // ---- Objects ----
    /// A new root object of the active scene (a detached caller gets an empty handle).
    GameObject createObject(std::string name) const;
    float listenerVolume() const;
    void setListenerVolume(float volume) const;

    // ---- Device ----
    /// A short buzz of the device, when vibration is on (see World::vibrationOn).
    void vibrate(int milliseconds) const;
    bool vibrationOn() const;
    void setVibrationOn(bool on) const;
    /// Whether the device's tilt steers (see World::tiltSteering).
    bool tiltSteering() const;
    void setTiltSteering(bool on) const;

    explicit operator bool() const { return world_ != nullptr; }

private:
    World* world_;
};

}  // namespace engine
