#pragma once
#include <GLES3/gl3.h>

#include <functional>
#include <string>
#include <string_view>

#include "client/ProgramStore.h"

namespace client {

/// Links the game's GL programs. Where the driver hands out its linked programs as binaries
/// (not in the browser), each is kept in a ProgramStore and loaded from it on later runs:
/// such a run never starts the GLSL compiler, which on a software renderer costs more of the
/// time to the first frame than anything the game itself does. A binary the driver turns
/// down (a new driver, a damaged file) is compiled again and kept anew.
class Programs {
public:
    /// `warn` hears of a kept program's file that cannot be used at all (it is compiled afresh).
    explicit Programs(ProgramStore store, std::function<void(std::string_view)> warn = {});
    /// A linked program from these sources; 0, with `error`, when it does not compile or link.
    GLuint link(const char* vertexSource, const char* fragmentSource, std::string* error);
    /// Programs loaded from the store, and compiled from their sources, so far.
    int loaded() const { return loaded_; }
    int compiled() const { return compiled_; }

private:
    ProgramStore store_;
    std::function<void(std::string_view)> warn_;
    bool binaries_ = false;
    std::string driver_;
    int loaded_ = 0, compiled_ = 0;
};

}  // namespace client
