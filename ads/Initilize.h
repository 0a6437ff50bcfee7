#pragma once
#include "ads/Ids.h"
#include "platform/Behaviour.h"

/// Starts the ad-mediation SDK once per run and, when it reports ready, has the ad service
/// prepare every format.
class Initilize : public engine::Behaviour {
    PILLION_BEHAVIOUR(Initilize)
public:
    engine::Ref<::Ids> Ids;

    void start() override;
    void reflect(engine::Reflector& r) override { r.field("Ids", Ids); }
};
