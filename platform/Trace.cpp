/*
 * Hands each line to the listener before storing it, since storing moves the text away.
 */
#include "platform/Trace.h"

namespace engine {

void Trace::line(std::string text) {
    if (listener_) listener_(text);
    if (keep_) lines_.push_back(std::move(text));
}

}  // namespace engine
