/*
 * Calls iteration back to back, without pacing, until it returns false.
 */
#include "client/MainLoop.h"

namespace client {

void runMainLoop(const PageHooks&, const std::function<bool()>& iteration) {
    while (iteration()) {
    }
}

}  // namespace client
