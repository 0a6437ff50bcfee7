#include "stunt/StuntModetrigger1.h"

#include "platform/World.h"
#include "progress/Gamemanager.h"
#include "stunt/StuntController.h"

namespace {
/// The bar is full at exactly this value; the slider's maximum is expected to be the same, so
/// that clamping lands on it.
constexpr float kFull = 200;
constexpr float kAfterLeaving = 15;
}  // namespace

void StuntModetrigger1::remove() {
    gameObject().destroy();
    removing = true;
}

void StuntModetrigger1::onTriggerStay(const engine::TriggerContact& contact) {
    if (removing || !contact.gameObject.compareTag("Player")) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->Slider1.setActive(true);
    log("yes");
    level->Slider->setValue(level->Slider->value() + level->value * timeScale());
    if (Gamemanager::instance->StuntSelectedlevel == 3 && level->Slider->value() == kFull) {
        remove();
        level->Slider->setValue(0);
        level->Slider1.setActive(false);
        level->walking();
    }
}

void StuntModetrigger1::onTriggerExit(const engine::TriggerContact& contact) {
    if (!contact.gameObject.compareTag("Player")) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->Slider1.setActive(false);
    log("yes");
    level->Slider->setValue(kAfterLeaving);
}

void StuntModetrigger1::update() {
    StuntController* level = StuntController::running();
    if (level && level->Slider->value() == kFull) remove();
}

void StuntModetrigger1::reflect(engine::Reflector& r) {
    r.field("removing", removing);
}
