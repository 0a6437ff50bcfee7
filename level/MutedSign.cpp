/*
 * Keeps the sign's active state in step with the volume, switching it only on a change.
 */
#include "level/MutedSign.h"

void MutedSign::update() {
    if (!sign.exists()) return;
    const bool muted = runtime().listenerVolume() <= 0;
    if (sign.activeSelf() != muted) sign.setActive(muted);
}

void MutedSign::reflect(engine::Reflector& r) {
    r.field("sign", sign);
}
