/*
 * Adds the frontend's behaviour classes to a type registry.
 */
#include "frontend/FrontendTypes.h"

#include "frontend/LevelSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/ModeSelection.h"
#include "frontend/PlayerSelection.h"
#include "frontend/Rotation.h"
#include "frontend/Splash.h"

void registerFrontendTypes(engine::TypeRegistry& r) {
    r.add<Splash>();
    r.add<mainmenu>();
    r.add<Soundsetting>();
    r.add<modeSelection>();
    r.add<difficulty>();
    // The shared base LevelSelectionScreen is not added: its protected constructor needs a mode,
    // which these three supply.
    r.add<levelSelection>();
    r.add<StuntLevelSelection>();
    r.add<RaceLevelSelection>();
    r.add<playerselection>();
    r.add<PlayerRotation>();
    r.add<RotatePlayer>();
    r.add<Rotator>();
}
