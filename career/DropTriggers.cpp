/*
 * Ends a career level when an object tagged Player enters a trigger. The two passenger drop-offs
 * hand over to arrive(), which holds the bike and starts the fade; dropoff() then swaps the
 * passengers and completion() ends the level, while lvlcompletetrigger does so at once. The scene
 * objects come from Gamecontroller::instance, which is used unchecked and so must be set before
 * the first contact.
 */
#include "career/DropTriggers.h"

#include "career/Gamecontroller.h"
#include "platform/World.h"
#include "progress/Gamemanager.h"

namespace {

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
    // The countdown is not stopped here: a rider who arrives with 4 seconds left times out about
    // 3.5 seconds later, before completion() ends its wait at 5.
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
    // The seat emptied must be the one Gamecontroller::fade() filled for the same index:
    // sitingplayer1 for 1 and 3, sitingplayer2 for 2 and 5. Another index swaps nobody, yet the
    // sequence still goes on to complete the level.
    if (Gamemanager::instance->Selectedlevel == 1) {
        gc.sitingplayer1.setActive(false);
        gc.dropplayer1.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 2) {
        gc.sitingplayer2.setActive(false);
        gc.dropplayer2.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 3) {
        gc.sitingplayer1.setActive(false);
        gc.dropplayer3.setActive(true);
    }
    if (Gamemanager::instance->Selectedlevel == 5) {
        log("Level6");
        gc.sitingplayer2.setActive(false);
        gc.dropplayer6.setActive(true);
    }
}

void lvltrigger4::onTriggerEnter(const engine::TriggerContact& other) {
    if (!other.gameObject.compareTag("Player")) return;
    arrive();
}

void lvltrigger4::changeSeats() {
    Gamecontroller& gc = *Gamecontroller::instance;
    // The second passenger was put on this seat by lvl1trigger3::pickup().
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
