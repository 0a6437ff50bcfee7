/*
 * Tracks who holds one control: the first holder puts it on the world's input list of held
 * controls and the last to let go takes it off, so further holders don't change the axis.
 */
#include "platform/Control.h"

#include <algorithm>

#include "platform/World.h"

namespace engine {

Control::~Control() {
    // The input stores raw pointers, so a dying control must leave its list.
    if (World* w = world()) w->input().forget(*this);
}

bool Control::heldBy(Holder holder) const {
    return std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
}

bool Control::press(Holder holder) {
    if (heldBy(holder)) return false;
    holders_.push_back(holder);
    if (holders_.size() != 1) return false;
    if (World* w = world()) w->input().hold(*this);
    return true;
}

bool Control::release(Holder holder) {
    auto it = std::find(holders_.begin(), holders_.end(), holder);
    if (it == holders_.end()) return false;
    holders_.erase(it);
    if (!holders_.empty()) return false;
    if (World* w = world()) w->input().forget(*this);
    return true;
}

void Control::releaseAll() {
    holders_.clear();
    if (World* w = world()) w->input().forget(*this);
}

}  // namespace engine
