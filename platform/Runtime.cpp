#include "platform/Runtime.h"

#include "platform/NullServices.h"
#include "platform/World.h"

namespace engine {

namespace {
// `activeSceneName` returns a reference, so the empty name must outlive the call; a temporary
// would dangle.
const std::string& noScene() {
    static const std::string none;
    return none;
}
}  // namespace

float Runtime::deltaTime() const {
    return world_ ? world_->deltaTime() : 0.0f;
}
float Runtime::fixedDeltaTime() const {
    // The step is a constant of `World`, so attached and detached parts get the same value.
    return float(World::kFixedStep);
}
float Runtime::timeScale() const {
    // Neutral here is 1, not 0: a caller that multiplies by the scale keeps its value.
    return world_ ? world_->timeScale() : 1.0f;
}
void Runtime::setTimeScale(float scale) const {
    if (world_) world_->setTimeScale(scale);
}
double Runtime::scaledTime() const {
    return world_ ? world_->scaledTime() : 0.0;
}
double Runtime::realTime() const {
    return world_ ? world_->realTime() : 0.0;
}
int64_t Runtime::frameCount() const {
    return world_ ? world_->frameCount() : 0;
}

// A detached part's log lines and faults still say what went wrong, in the world whose
// operation is under way.
void Runtime::log(std::string_view line) const {
    if (World* w = world_ ? world_ : World::reportingWorld()) w->log(line);
}
void Runtime::logError(std::string_view line) const {
    if (World* w = world_ ? world_ : World::reportingWorld()) w->logError(line);
}
void Runtime::fault(std::string_view place, std::string_view message) const {
    if (World* w = world_ ? world_ : World::reportingWorld()) w->fault(place, message);
}

void Runtime::loadScene(std::string_view name, bool background, std::string_view place) const {
    if (world_) world_->loadScene(name, background, place);
}
void Runtime::loadScene(int buildIndex, bool background, std::string_view place) const {
    if (world_) world_->loadScene(buildIndex, background, place);
}
const std::string& Runtime::activeSceneName() const {
    return world_ ? world_->activeSceneName() : noScene();
}
int Runtime::activeSceneBuildIndex() const {
    // Index 0 could be a real scene; -1 is what a `SceneRegistry::Scene` holds until it is given
    // one.
    return world_ ? world_->activeSceneBuildIndex() : -1;
}
std::vector<Behaviour*> Runtime::behavioursOfType(std::string_view typeName) const {
    return world_ ? world_->behavioursOfType(typeName) : std::vector<Behaviour*>{};
}

Behaviour* Runtime::firstActiveOfType(std::string_view typeName) const {
    return world_ ? world_->firstActiveOfType(typeName) : nullptr;
}

KeyValueStore& Runtime::store() const {
    return world_ ? world_->store() : World::scratchStore();
}
AdSdk& Runtime::ads() const {
    // Built on the first detached call and then shared by all detached callers.
    static NullAds none;
    return world_ ? world_->ads() : none;
}
AppServices& Runtime::app() const {
    static NullApp none;
    return world_ ? world_->app() : none;
}
Input& Runtime::input() const {
    if (world_) return world_->input();
    // One per thread, so clearing it here cannot disturb a detached caller on another thread. A
    // reference kept from an earlier call on this thread names the same object and is cleared too.
    thread_local Input none;
    none.clear();  // whatever the last detached caller reported is gone
    return none;
}
const PhysicsQueries* Runtime::physics() const {
    // Null has two causes, no world or a world without physics, so callers must test the pointer
    // either way.
    return world_ ? world_->physics() : nullptr;
}
GameObject Runtime::createObject(std::string name) const {
    return world_ ? world_->createObject(std::move(name)) : GameObject();
}
float Runtime::listenerVolume() const {
    return world_ ? world_->listenerVolume() : 1.0f;
}
void Runtime::setListenerVolume(float volume) const {
    if (world_) world_->setListenerVolume(volume);
}
void Runtime::vibrate(int milliseconds) const {
    if (world_) world_->vibrate(milliseconds);
}
bool Runtime::vibrationOn() const {
    return world_ && world_->vibrationOn();
}
void Runtime::setVibrationOn(bool on) const {
    if (world_) world_->setVibrationOn(on);
}
bool Runtime::tiltSteering() const {
    return world_ && world_->tiltSteering();
}
void Runtime::setTiltSteering(bool on) const {
    if (world_) world_->setTiltSteering(on);
}

}  // namespace engine
