#include "stunt/Finish.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "progress/Gamemanager.h"
#include "stunt/StuntController.h"

void Finish::onCollisionEnter(const engine::Collision& collision) {
    if (!collision.gameObject.compareTag("Player")) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    // The arrival itself plays even on a level that has already failed; only its completion
    // (the panel and its interstitial) gives way to the end that came first.
    particleeffect.setActive(true);
    level->biker.setActive(false);
    level->bikermodel.setActive(true);
    if (Gamemanager::instance->StuntSelectedlevel == 3) {
        level->dropplayer.setActive(true);
        level->sitting1.setActive(false);
    }
    level->lowsound.setActive(false);
    level->hightsound.setActive(false);
    level->idlesound.setActive(false);
    startSequence(completion());
}

engine::Sequence Finish::completion() {
    co_await engine::wait(5);
    // The countdown goes on during the wait; if it ran out (or the rider fell into a failure
    // volume) meanwhile, that end stands and no completion follows it.
    StuntController* level = StuntController::running();
    if (!level) co_return;
    if (!level->claimEnd(StuntEnd::Finish)) co_return;
    AdManager::Instance->ShowIntertitialAd();
    level->levelComplete.setActive(true);
    runtime().vibrate(LevelController::kFinishVibration);
    level->isStop = true;
}

void Finish::reflect(engine::Reflector& r) {
    r.field("particleeffect", particleeffect);
}
