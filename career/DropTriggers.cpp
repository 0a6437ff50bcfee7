/*
 * Ends a career level when the player's collider enters a volume. Two volumes share one path:
 * arrive() freezes the bike and starts the fade, dropoff() lets the subclass swap the passengers,
 * and completion() reports the end to the controller. The third reports it at once. All of them
 * work through Gamecontroller::instance, so the controller must have woken before a volume is
 * entered.
 */
#include "career/DropTriggers.h"

#include "career/Gamecontroller.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"

namespace {

// A kinematic body ignores forces, so the bike stays where it is. The drop-offs never switch this
// back.
void holdBike(Gamecontroller& gc) {
    gc.playerBike.get<engine::RigidBody>()->isKinematic = true;
}

}  // namespace

void DropOff::arrive() {
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.playerUI.setActive(false);
    holdBike(gc);
    gc.engineSounds(false);
    gc.img.setActive(true);
    gc.img.get<engine::Animator>()->setBool("Fade", true);
    startSequence(dropoff());
}

engine::Sequence DropOff::dropoff() {
    co_await engine::wait(3);
    changeSeats();
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.img.setActive(false);
    // A level that timed out during the fade keeps its controls hidden under the failed panel.
    if (!gc.hasFailed()) gc.playerUI.setActive(true);
    startSequence(completion());
}

engine::Sequence DropOff::completion() {
    co_await engine::wait(2);
    // Only the first end of a level counts: after a time-out this shows nothing and asks
    // for no ad.
    Gamecontroller::instance->completeLevel();
}

void Droptriggerlvl1::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    log("Player");
    arrive();
}

void Droptriggerlvl1::changeSeats() {
    Gamecontroller& gc = *Gamecontroller::instance;
    // Level indexes 0 and 4 have no `dropped` entry, so no passenger is swapped for them; the
    // sequence still goes on to complete the level.
    if (const Casting* c = Gamecontroller::selectedCasting(); c && c->dropped) {
        if (c->dropNote) log(c->dropNote);
        (gc.*c->seat).setActive(false);
        (gc.*c->dropped).setActive(true);
    }
}

void lvltrigger4::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    arrive();
}

void lvltrigger4::changeSeats() {
    Gamecontroller& gc = *Gamecontroller::instance;
    gc.sitingplayer1.setActive(false);
    gc.PlayerOn2.setActive(true);
}

void lvlcompletetrigger::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    Gamecontroller& gc = *Gamecontroller::instance;
    holdBike(gc);
    gc.engineSounds(false);
    gc.completeLevel();
}
