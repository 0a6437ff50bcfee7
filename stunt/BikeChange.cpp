#include "stunt/BikeChange.h"

#include "platform/Handles.h"
#include "stunt/StuntController.h"

// In every swap the vehicle to switch off goes first, so a volume whose vehicle to switch off
// is already inactive still brings its own vehicle in (two can then be active together).

namespace {
bool riderEnters(const engine::TriggerContact& contact) {
    return contact.gameObject.compareTag("Player");
}
}  // namespace

void bikechange::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!riderEnters(contact)) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->selectedBike().setActive(false);
    level->bike1.setActive(true);
}

void bikechange2::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!riderEnters(contact)) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->selectedBike().setActive(false);
    level->bike2.setActive(true);
}

void bikechange3::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!riderEnters(contact)) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->bike2.setActive(false);
    level->bike3.setActive(true);
}

void bikechange4::onTriggerEnter(const engine::TriggerContact& contact) {
    if (!riderEnters(contact)) return;
    StuntController* level = StuntController::running();
    if (!level) return;
    level->bike3.setActive(false);
    level->bike1.setActive(true);
}
