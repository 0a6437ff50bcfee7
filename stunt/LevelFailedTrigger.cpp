/*
 * Lets the player's contact end the running level as a failure, touching the scene only after the
 * claim on the end succeeds.
 */
#include "stunt/LevelFailedTrigger.h"

#include "ads/AdManager.h"
#include "platform/Handles.h"
#include "stunt/StuntController.h"

void LevelFailedTrigger::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!contact.gameObject.compareTag("Player")) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    // After a completed finish the level stays complete.
    if (!level->claimEnd(StuntEnd::FailureVolume)) return;
    level->lowsound.setActive(false);
    level->hightsound.setActive(false);
    level->idlesound.setActive(false);
    AdManager::Instance->ShowIntertitialAd();
    level->levelFailed.setActive(true);
    // Stops update() from counting down or claiming a timeout.
    level->isStop = true;
}
