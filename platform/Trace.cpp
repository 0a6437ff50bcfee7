#include "platform/Trace.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

bool isControl(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t') || u == 0x7f;
}

// Lines reach a terminal: a control byte there (an escape sequence, a carriage return)
// would steer it, so each is written out as \xNN.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (!isControl(c)) {
            out.push_back(c);
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += code;
    }
    return out;
}

}  // namespace

void Trace::line(std::string text) {
    if (std::any_of(text.begin(), text.end(), isControl)) text = escaped(text);
    if (listener_) listener_(text);
    if (keep_) lines_.push_back(std::move(text));
}

}  // namespace engine
