#pragma once
#include "platform/Behaviour.h"

/// The mode choice: each mode leads to its own level selection screen.
class modeSelection : public engine::Behaviour {
    PILLION_BEHAVIOUR(modeSelection)
public:
    engine::GameObject loading;
    /// Plays the screen's opening animation; switched off once it has played.
    engine::Ref<engine::Animator> anim;

    void start() override;
    void reflect(engine::Reflector& r) override;

    void StuntMode();
    void CareerMode();
    void RaceMode();
    void back();

private:
    engine::Sequence animm();
    engine::Sequence loading1();
    engine::Sequence loading2();
    engine::Sequence loading3();
};

/// The last screen before a career level. The difficulty offered is not recorded: every
/// control leads to the same level.
class difficulty : public engine::Behaviour {
    PILLION_BEHAVIOUR(difficulty)
public:
    engine::GameObject loading;

    void reflect(engine::Reflector& r) override;

    void difficultybtn();
    void levelback();

private:
    engine::Sequence loadings();
};
