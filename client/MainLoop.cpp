#include "client/MainLoop.h"

#include "client/Client.h"

namespace client {

void runMainLoop(const PageHooks&, const std::function<bool()>& iteration) {
    while (iteration()) {
    }
}

void vibrate(int) {}  // a desktop has no motor to run
bool canShare() {
    return false;  // nor a link to hand on: `pillion watch` plays a ride file
}
void share(const std::string&) {}

}  // namespace client
