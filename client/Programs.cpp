/*
 * Turns shader sources into linked GL programs, going through the store of binaries first. The
 * constructor asks the driver whether it offers binary formats and builds the text that stands for
 * this driver in every key; it calls GL, so a context must be current by then. link tries the kept
 * binary, falls back to compiling both shaders, and then stores the fresh result under the same
 * key.
 */
#include "client/Programs.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace client {

namespace {

// Returns 0 on failure, with the shader already deleted, so the caller has nothing to clean up.
// `error` may be null.
GLuint compile(GLenum type, const char* source, std::string* error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("a shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

/// The processors this process may run on: a software renderer's binaries are made for
/// them, and turned down by a run pinned to another set.
int processorsAvailable() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    // Also reached on Linux when the affinity call fails; the standard lets this return 0 when the
    // count is unknown.
    return int(std::thread::hardware_concurrency());
}

// glGetString may return null, from which a std::string must not be built.
std::string glText(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

Programs::Programs(ProgramStore store, std::function<void(std::string_view)> warn)
    : store_(std::move(store)), warn_(std::move(warn)) {
    // Stays 0 in the browser, which leaves binaries_ false there.
    GLint formats = 0;
#ifndef __EMSCRIPTEN__  // WebGL hands out no program binaries
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
#endif
    binaries_ = formats > 0 && !store_.folder().empty();
    if (binaries_)
        driver_ = glText(GL_VENDOR) + "\n" + glText(GL_RENDERER) + "\n" + glText(GL_VERSION) +
                  "\n" + glText(GL_SHADING_LANGUAGE_VERSION) + "\nprocessors " +
                  std::to_string(processorsAvailable());
}

GLuint Programs::link(const char* vertexSource, const char* fragmentSource, std::string* error) {
    std::string key;
#ifndef __EMSCRIPTEN__
    if (binaries_) {
        // Kept for the end of the function too: a binary turned down here is replaced under the
        // same name.
        key = ProgramStore::keyOf(driver_, vertexSource, fragmentSource);
        std::string refusal;
        std::optional<ProgramBinary> kept = store_.find(key, &refusal);
        if (!refusal.empty() && warn_) warn_(refusal + "; compiling it afresh");
        if (kept) {
            GLuint p = glCreateProgram();
            glProgramBinary(p, GLenum(kept->format), kept->bytes.data(),
                            GLsizei(kept->bytes.size()));
            // A driver reports a binary it will not take through the link status, just as for a
            // failed link.
            GLint ok = 0;
            glGetProgramiv(p, GL_LINK_STATUS, &ok);
            if (ok) {
                ++loaded_;
                return p;
            }
            glDeleteProgram(p);
        }
    }
#endif
    GLuint v = compile(GL_VERTEX_SHADER, vertexSource, error);
    // Skipped when the vertex shader failed, so `error` keeps that shader's log.
    GLuint f = v ? compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
#ifndef __EMSCRIPTEN__
    // Has to come before glLinkProgram, as the hint takes effect at the next link.
    if (binaries_) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(p);
    // GL only marks an attached shader for deletion; it goes when the program does, so no handles
    // need keeping.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("a program did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    ++compiled_;
#ifndef __EMSCRIPTEN__
    if (binaries_) {
        GLint length = 0;
        glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
        ProgramBinary binary;
        binary.bytes.resize(size_t(std::max(length, 0)));
        GLsizei written = 0;
        GLenum format = 0;
        if (length > 0) {
            glGetProgramBinary(p, length, &written, &format, binary.bytes.data());
            // Cut to what the driver wrote, which may be less than the length it announced.
            binary.bytes.resize(size_t(written));
            binary.format = format;
            store_.keep(key, binary);  // if it cannot be kept, the next run compiles again
        }
    }
#endif
    return p;
}

}  // namespace client
