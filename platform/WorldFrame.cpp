/*
 * Runs a world through one frame in a fixed order: ad events, touches, start callbacks, physics
 * steps, updates, timers, then removals and scene changes. The start, physics and update stages
 * first copy the serials to call, then look each one up again at its turn, so callbacks may create
 * or destroy things meanwhile. Waiting sequences and delayed calls share one timer list, which
 * addTimer keeps sorted and runTimers works off as far as the scaled clock has come. Contacts
 * reported through triggerEnter are kept as volume and body pairs, from which the physics step
 * makes its stay callbacks.
 */
#include <algorithm>

#include "platform/World.h"

namespace engine {

// ---------------------------------------------------------------- frame

void World::runFrame() {
    inFrame_ = true;
    // Time is computed from the start of a stretch of constant scale and rate, not summed, so
    // rounding errors don't pile up. A change opens a new stretch before the frame counter moves,
    // so the coming frame already runs at the new rate. At 60 fps and scale 1, frame 120 gives 2.0
    // s; with scale 0.5 from there, frame 150 gives 2.0 + 30 * 0.5 / 60 = 2.25 s.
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
        Operation op(*this);
        ads().deliverDueEvents();
    }

    // 2. Touches.
    input_.beginFrame();

    refreshListings();

    // 3. Start callbacks (of the behaviours active when the stage begins).
    if (!unstarted_.empty()) {
        receivingOf(unstarted_, startCallees_);
        for (Serial s : startCallees_) {
            Behaviour* b = liveBehaviour(s);
            if (receives(b) && !b->started_) {
                // Marked before the call, so that code reached from start() already sees the
                // behaviour as started.
                b->started_ = true;
                Operation op(*this);
                b->start();
            }
        }
        // Pruning is put off while the listings are dirty; started entries left behind are skipped
        // by the started_ test above.
        if (!listingsDirty_) {
            std::erase_if(unstarted_, [this](Serial s) {
                Behaviour* b = liveBehaviour(s);
                return !b || b->started_;
            });
        }
    }

    // 4. Physics steps that are due.
    while (double(physicsSteps_ + 1) * kFixedStep <= scaledTime_ + kTimeEpsilon) {
        // Due steps follow from the total count, so a long frame runs several and a time scale of
        // 0 runs none. If the step were 0.02 s, a clock at 0.05 s would have steps 1 and 2 done,
        // with the third waiting for 0.06 s.
        ++physicsSteps_;
        runPhysicsStep();
    }

    // 5. Updates: built-in movers first, then the behaviours.
    for (Component* c : partsOfType(typeIdOf<SplineFollower>())) {
        auto* f = static_cast<SplineFollower*>(c);
        if (f->enabled && activeInHierarchy(f->object_))
            f->advance(f->gameObject(), float(deltaTime_));
    }
    refreshListings();
    receivingOf(updateList_, updateCallees_);
    for (Serial s : updateCallees_) {
        Behaviour* b = liveBehaviour(s);
        // A behaviour whose start() hasn't run yet gets no update, so one created after the start
        // stage waits at least until the next frame.
        if (receives(b) && b->started_) {
            Operation op(*this);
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
    refreshListings();
    receivingOf(fixedList_, fixedCallees_);
    for (Serial s : fixedCallees_) {
        Behaviour* b = liveBehaviour(s);
        if (receives(b) && b->started_) {
            Operation op(*this);
            b->fixedUpdate();
        }
    }
    // The hook comes after fixedUpdate, so forces queued there count in this step. They are
    // cleared right afterwards, or the next step would apply them a second time.
    if (physicsStepHook_) physicsStepHook_(*this, kFixedStep);
    for (Component* c : partsOfType(typeIdOf<RigidBody>())) {
        auto* body = static_cast<RigidBody*>(c);
        body->pendingForce = {};
        body->pendingTorque = {};
    }

    // Stay callbacks, once per step for every body inside, volumes in object order and each
    // volume's bodies in the order they entered.
    if (inside_.empty()) return;
    refreshListings();
    stays_.clear();
    for (size_t i = 0; i < inside_.size(); ++i) {
        const ObjectRec* rec = object(inside_[i].first);
        if (!rec) continue;
        // The object order fills the high 32 bits and the entry index the low 32, so one
        // comparison sorts by volume first and by entry second. Order 3 with index 5 gives 3 *
        // 2^32 + 5 = 12884901893. The pair is copied because callbacks may change inside_.
        stays_.emplace_back((uint64_t(rec->order) << 32) | uint64_t(i), inside_[i]);
    }
    std::sort(stays_.begin(), stays_.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t k = 0; k < stays_.size(); ++k) {
        auto [volume, body] = stays_[k].second;
        // An earlier callback in this loop may have ended the contact, so the copied pair is
        // checked against the current ones.
        if (!isInside(GameObject(volume), GameObject(body))) continue;
        if (!activeInHierarchy(volume)) continue;
        forEachReceiver(volume, [body = body](Behaviour& b) {
            b.onTriggerStay({GameObject(body), GameObject(body)});
        });
    }
}

// Returns end() when nothing may run now. Both breaks rely on timers_ being sorted by due time.
// The tie window is measured from the first eligible timer and doesn't move when a later entry
// with a lower order wins, so a chain of close dues can't stretch it.
std::vector<World::Timer>::iterator World::nextDueTimer() {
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
        // Copied and erased before anything runs, because the call may add timers and invalidate
        // the iterator. The search then starts afresh, so a new timer can still run in this pass
        // if it is due and its notBeforeFrame allows it.
        Timer t = *it;
        timers_.erase(it);
        // Sequence 0 marks a delayed call made by invoke; its operation is looked up by name now,
        // and a failure is reported as a fault under the behaviour's type name.
        if (t.sequence == 0) {
            Behaviour* b = liveBehaviour(t.owner);
            if (!b) continue;
            std::string error;
            if (!callOperation(*b, t.op, {}, &error)) fault(b->typeName(), error);
            continue;
        }
        SequenceRec* seq = findSequence(t.sequence);
        if (!seq) continue;
        uint64_t id = t.sequence;
        seq->running = true;
        // The resumed code may start or end sequences, which moves the records in sequences_.
        // Hence the handle and id are copied, and the record is looked up again afterwards; it is
        // gone if the sequence finished.
        auto handle = seq->handle;
        {
            Operation op(*this);
            handle.resume();
        }
        if (SequenceRec* after = findSequence(id)) {
            after->running = false;
            if (after->cancelled) eraseSequence(id);
        }
    }
    inTimers_ = false;
}

void World::endOfFrame() {
    if (pendingDestroys_ > 0) {
        refreshListings();
        // The serials are gathered first, so that removeNow isn't working on the list being
        // walked.
        doomed_.clear();
        for (Serial s : objectOrder_) {
            ObjectRec* rec = object(s);
            if (rec && rec->pendingDestroy) doomed_.push_back(s);
        }
        for (Serial s : doomed_) removeNow(s);
    }

    if (pendingLoad_ && pendingLoad_->dueFrame <= frame_) {
        int index = pendingLoad_->buildIndex;
        // Cleared before the switch, so a load requested while the new scene is being set up is
        // kept for later.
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
    // Only the request is stored; endOfFrame carries it out once the frame is reached, and a later
    // request replaces this one. With currentFrame() at 10, a plain load is due at 10 and a
    // background load at 11. A name that fails the check above leaves an earlier request standing.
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

template <class F>
void World::forEachReceiver(Serial objectSerial, F&& call) {
    ObjectRec* rec = object(objectSerial);
    if (!rec) return;
    // Only the parts there when the call began; a callback may add more, never remove.
    size_t n = rec->components.size();
    // Walks by index because a callback that adds a part may reallocate the vector.
    for (size_t i = 0; i < n && i < rec->components.size(); ++i) {
        Behaviour* b = liveBehaviour(rec->components[i]->serial());
        if (!receives(b)) continue;
        Operation op(*this);
        call(*b);
    }
}

bool World::isInside(GameObject volume, GameObject body) const {
    std::pair<Serial, Serial> key{volume.serial(), body.serial()};
    return std::find(inside_.begin(), inside_.end(), key) != inside_.end();
}

void World::triggerEnter(GameObject volume, GameObject body) {
    if (!activeInHierarchy(volume.serial()) || !object(body.serial())) return;
    std::pair<Serial, Serial> key{volume.serial(), body.serial()};
    // Entering twice keeps a single pair, so there is one stay callback per step, but the enter
    // callbacks below run again. The pair is stored first, so those callbacks already find the
    // body inside.
    if (std::find(inside_.begin(), inside_.end(), key) == inside_.end()) inside_.push_back(key);
    forEachReceiver(volume.serial(), [&](Behaviour& b) { b.onTriggerEnter({body, body}); });
}

void World::triggerExit(GameObject volume, GameObject body) {
    std::pair<Serial, Serial> key{volume.serial(), body.serial()};
    auto pos = std::find(inside_.begin(), inside_.end(), key);
    // An exit without a recorded entry is ignored, and a repeated exit therefore calls nobody.
    if (pos == inside_.end()) return;
    inside_.erase(pos);
    forEachReceiver(volume.serial(), [&](Behaviour& b) { b.onTriggerExit({body, body}); });
}

void World::collide(GameObject target, GameObject body) {
    if (!activeInHierarchy(target.serial()) || !object(body.serial())) return;
    Collision c{body, body, body.get<RigidBody>()};
    forEachReceiver(target.serial(), [&](Behaviour& b) { b.onCollisionEnter(c); });
}

void World::applicationPause(bool paused) {
    refreshListings();
    receivingOf(pauseList_, pauseCallees_);
    for (Serial s : pauseCallees_) {
        Behaviour* b = liveBehaviour(s);
        if (!receives(b)) continue;
        Operation op(*this);
        b->onApplicationPause(paused);
    }
}

// ---------------------------------------------------------------- sequences

World::SequenceRec* World::findSequence(uint64_t id) {
    for (SequenceEntry& e : sequences_)
        if (e.id == id) return &e.rec;
    return nullptr;
}

// Drops the record before destroying the coroutine, since destroying it runs the destructors of
// its locals, and those must not find a half-dead entry. An unknown id does nothing.
void World::eraseSequence(uint64_t id) {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].id != id) continue;
        auto handle = sequences_[i].rec.handle;
        sequences_.erase(sequences_.begin() + long(i));
        handle.destroy();
        return;
    }
}

void World::addTimer(Timer timer) {
    // Inserting at the upper bound keeps the list sorted, which nextDueTimer depends on.
    timers_.insert(std::upper_bound(timers_.begin(), timers_.end(), timer), std::move(timer));
}

void World::registerSequence(Sequence::promise_type& promise) {
    promise.id = nextSequenceId_++;
    SequenceRec rec;
    rec.handle = coro::coroutine_handle<Sequence::promise_type>::from_promise(promise);
    rec.owner = promise.owner->serial();
    rec.running = true;  // it runs at once, up to its first wait
    // Started by a behaviour whose object is not active: like one whose object was just
    // deactivated, it finishes this first step and ends at its first wait.
    rec.cancelled = !activeInHierarchy(promise.owner->object_);
    sequences_.push_back({promise.id, rec});
}

// Turns a sequence's wait into a timer on the scaled clock: at 4.0 s, a wait of 1.5 is due at 5.5,
// and a negative wait counts as 0.
void World::scheduleWait(uint64_t sequenceId, double seconds) {
    SequenceRec* seq = findSequence(sequenceId);
    if (!seq) return;
    if (seq->cancelled) {
        // Its owner went away during the step: the sequence ends here, at its wait.
        eraseSequence(sequenceId);
        return;
    }
    seq->running = false;
    if (!(seconds >= 0)) seconds = 0;  // also NaN
    addTimer(Timer{
        scaledTime_ + seconds, nextTimerOrder_++, sequenceId, seq->owner, {}, timerNotBefore()});
}

void World::sequenceFinished(uint64_t sequenceId) {
    eraseSequence(sequenceId);
}

void World::invoke(Behaviour& owner, std::string_view op, double delay) {
    // A delayed call ends with its owner's object like a sequence does, so one asked for by
    // a behaviour whose object is inactive never runs.
    if (!component(owner.serial()) || !activeInHierarchy(owner.object_)) return;
    if (!(delay >= 0)) delay = 0;  // also NaN
    addTimer(Timer{scaledTime_ + delay, nextTimerOrder_++, 0, owner.serial(), std::string(op),
                   timerNotBefore()});
}

}  // namespace engine
