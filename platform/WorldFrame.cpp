#include <algorithm>

#include "platform/World.h"

namespace engine {

// ---------------------------------------------------------------- frame

void World::runFrame() {
    inFrame_ = true;
    if (timeScale_ != segmentScale_ || fps_ != segmentFps_) {
        segmentStartTime_ = scaledTime_;
        segmentStartFrame_ = frame_;
        segmentScale_ = timeScale_;
        segmentFps_ = fps_;
    }
    ++frame_;
    deltaTime_ = (1.0 / fps_) * timeScale_;
    scaledTime_ = segmentStartTime_ +
                  double(frame_ - segmentStartFrame_) * double(segmentScale_) / segmentFps_;

    // 1. Ad-network events.
    {
        KeyValueStore::Operation writes(services_.store);
        ads().deliverDueEvents();
    }

    // 2. Touches.
    input_.beginFrame();

    // 3. Start callbacks.
    for (Behaviour* b : activeBehaviours()) {
        if (receives(b) && !b->started_) {
            b->started_ = true;
            KeyValueStore::Operation writes(services_.store);
            b->start();
        }
    }

    // 4. Physics steps that are due.
    while (double(physicsSteps_ + 1) * kFixedStep <= scaledTime_ + kTimeEpsilon) {
        ++physicsSteps_;
        runPhysicsStep();
    }

    // 5. Updates: built-in movers first, then the behaviours.
    for (SplineFollower* f : componentsOfType<SplineFollower>()) {
        if (f->enabled && activeInHierarchy(f->gameObject().serial()))
            f->advance(f->gameObject(), float(deltaTime_));
    }
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b) && b->started_) {
            KeyValueStore::Operation writes(services_.store);
            b->update();
        }
    }

    // 6. Sequences and delayed calls.
    runTimers();

    // 7. End of frame.
    endOfFrame();
    inFrame_ = false;
}

void World::runPhysicsStep() {
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b) && b->started_) {
            KeyValueStore::Operation writes(services_.store);
            b->fixedUpdate();
        }
    }
    if (physicsStepHook_) physicsStepHook_(*this, kFixedStep);
    for (RigidBody* body : componentsOfType<RigidBody>()) body->pendingForce = {};

    // Stay callbacks, once per step for every body inside, volumes in object order.
    std::vector<std::pair<Serial, Serial>> stays;
    for (GameObject o : allObjects()) {
        auto it = inside_.find(o.serial());
        if (it == inside_.end()) continue;
        for (Serial body : it->second) stays.emplace_back(o.serial(), body);
    }
    for (auto [volume, body] : stays) {
        if (!isInside(GameObject(volume), GameObject(body))) continue;
        if (!activeInHierarchy(volume)) continue;
        ObjectRec* rec = object(volume);
        std::vector<Serial> parts;
        for (auto& c : rec->components) parts.push_back(c->serial());
        for (Serial p : parts) {
            Behaviour* b = liveBehaviour(p);
            if (!receives(b)) continue;
            KeyValueStore::Operation writes(services_.store);
            b->onTriggerStay({GameObject(body), GameObject(body)});
        }
    }
}

std::set<World::Timer>::iterator World::nextDueTimer() {
    // Earliest due first; dues within the time tolerance of the earliest count as a tie,
    // and ties go in the order the waits were started.
    auto best = timers_.end();
    double earliest = 0;
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->due > scaledTime_ + kTimeEpsilon) break;
        if (it->notBeforeFrame > frame_) continue;
        if (best == timers_.end()) {
            best = it;
            earliest = it->due;
            continue;
        }
        if (it->due > earliest + kTimeEpsilon) break;
        if (it->order < best->order) best = it;
    }
    return best;
}

void World::runTimers() {
    inTimers_ = true;
    for (;;) {
        auto it = nextDueTimer();
        if (it == timers_.end()) break;
        Timer t = *it;
        timers_.erase(it);
        if (t.sequence == 0) {
            Behaviour* b = liveBehaviour(t.owner);
            if (!b) continue;
            std::string error;
            if (!callOperation(*b, t.op, {}, &error)) fault(b->typeName(), error);
            continue;
        }
        auto seq = sequences_.find(t.sequence);
        if (seq == sequences_.end()) continue;
        uint64_t id = t.sequence;
        seq->second.running = true;
        {
            KeyValueStore::Operation writes(services_.store);
            seq->second.handle.resume();
        }
        auto after = sequences_.find(id);
        if (after != sequences_.end()) {
            after->second.running = false;
            if (after->second.cancelled) {
                after->second.handle.destroy();
                sequences_.erase(after);
            }
        }
    }
    inTimers_ = false;
}

void World::endOfFrame() {
    std::vector<Serial> doomed;
    for (GameObject o : allObjects()) {
        ObjectRec* rec = object(o.serial());
        if (rec && rec->pendingDestroy) doomed.push_back(o.serial());
    }
    for (Serial s : doomed) removeNow(s);

    if (pendingLoad_ && pendingLoad_->dueFrame <= frame_) {
        int index = pendingLoad_->buildIndex;
        pendingLoad_.reset();
        switchScene(index);
    }
    input_.endFrame();
}

void World::loadScene(std::string_view name, bool background, std::string_view place) {
    const SceneRegistry::Scene* scene = scenes_.find(name);
    if (!scene || !scene->build) {
        std::string where =
            place.empty() ? std::string("scene ") + std::string(name) : std::string(place);
        fault(where, "scene \"" + std::string(name) + "\" is not in the build");
        return;
    }
    pendingLoad_ = PendingLoad{scene->buildIndex, currentFrame() + (background ? 1 : 0)};
}

void World::loadScene(int buildIndex, bool background, std::string_view place) {
    const SceneRegistry::Scene* scene = scenes_.find(buildIndex);
    if (!scene || !scene->build) {
        std::string where =
            place.empty() ? "scene #" + std::to_string(buildIndex) : std::string(place);
        fault(where,
              "scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    pendingLoad_ = PendingLoad{scene->buildIndex, currentFrame() + (background ? 1 : 0)};
}

// ---------------------------------------------------------------- contacts

bool World::isInside(GameObject volume, GameObject body) const {
    auto it = inside_.find(volume.serial());
    if (it == inside_.end()) return false;
    return std::find(it->second.begin(), it->second.end(), body.serial()) != it->second.end();
}

void World::triggerEnter(GameObject volume, GameObject body) {
    if (!activeInHierarchy(volume.serial()) || !object(body.serial())) return;
    auto& bodies = inside_[volume.serial()];
    if (std::find(bodies.begin(), bodies.end(), body.serial()) == bodies.end())
        bodies.push_back(body.serial());
    std::vector<Serial> parts;
    for (auto& c : object(volume.serial())->components) parts.push_back(c->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (!receives(b)) continue;
        KeyValueStore::Operation writes(services_.store);
        b->onTriggerEnter({body, body});
    }
}

void World::triggerExit(GameObject volume, GameObject body) {
    auto it = inside_.find(volume.serial());
    if (it == inside_.end()) return;
    auto pos = std::find(it->second.begin(), it->second.end(), body.serial());
    if (pos == it->second.end()) return;
    it->second.erase(pos);
    if (!object(volume.serial())) return;
    std::vector<Serial> parts;
    for (auto& c : object(volume.serial())->components) parts.push_back(c->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (!receives(b)) continue;
        KeyValueStore::Operation writes(services_.store);
        b->onTriggerExit({body, body});
    }
}

void World::collide(GameObject target, GameObject body) {
    if (!activeInHierarchy(target.serial()) || !object(body.serial())) return;
    Collision c{body, body, body.get<RigidBody>()};
    std::vector<Serial> parts;
    for (auto& comp : object(target.serial())->components) parts.push_back(comp->serial());
    for (Serial p : parts) {
        Behaviour* b = liveBehaviour(p);
        if (!receives(b)) continue;
        KeyValueStore::Operation writes(services_.store);
        b->onCollisionEnter(c);
    }
}

void World::applicationPause(bool paused) {
    std::vector<Serial> order;
    for (Behaviour* b : activeBehaviours()) order.push_back(b->serial());
    for (Serial s : order) {
        Behaviour* b = liveBehaviour(s);
        if (!receives(b)) continue;
        KeyValueStore::Operation writes(services_.store);
        b->onApplicationPause(paused);
    }
}

// ---------------------------------------------------------------- sequences

void World::registerSequence(Sequence::promise_type& promise) {
    promise.id = nextSequenceId_++;
    SequenceRec rec;
    rec.handle = coro::coroutine_handle<Sequence::promise_type>::from_promise(promise);
    rec.owner = promise.owner->serial();
    rec.running = true;  // it runs at once, up to its first wait
    // Started by a behaviour whose object is not active: like one whose object was just
    // deactivated, it finishes this first step and ends at its first wait.
    rec.cancelled = !activeInHierarchy(promise.owner->object_);
    sequences_.emplace(promise.id, rec);
}

void World::scheduleWait(uint64_t sequenceId, double seconds) {
    auto it = sequences_.find(sequenceId);
    if (it == sequences_.end()) return;
    if (it->second.cancelled) {
        // Its owner went away during the step: the sequence ends here, at its wait.
        auto handle = it->second.handle;
        sequences_.erase(it);
        handle.destroy();
        return;
    }
    it->second.running = false;
    if (!(seconds >= 0)) seconds = 0;  // also NaN
    timers_.insert(Timer{scaledTime_ + seconds,
                         nextTimerOrder_++,
                         sequenceId,
                         it->second.owner,
                         {},
                         timerNotBefore()});
}

void World::sequenceFinished(uint64_t sequenceId) {
    auto it = sequences_.find(sequenceId);
    if (it == sequences_.end()) return;
    auto handle = it->second.handle;
    sequences_.erase(it);
    handle.destroy();
}

void World::invoke(Behaviour& owner, std::string_view op, double delay) {
    // A delayed call ends with its owner's object like a sequence does, so one asked for by
    // a behaviour whose object is inactive never runs.
    if (!component(owner.serial()) || !activeInHierarchy(owner.object_)) return;
    if (!(delay >= 0)) delay = 0;  // also NaN
    timers_.insert(Timer{scaledTime_ + delay, nextTimerOrder_++, 0, owner.serial(), std::string(op),
                         timerNotBefore()});
}

}  // namespace engine
