#include "app/Recorder.h"

#include <sstream>

namespace app {

using namespace engine;

std::string scriptTarget(World& world, GameObject object) {
    if (!object.exists()) return {};
    std::vector<GameObject> chain;
    for (GameObject at = object; at.exists(); at = at.parent()) chain.insert(chain.begin(), at);
    std::string path;
    // The runner takes the first namesake at each step: the path must lead back here.
    std::vector<GameObject> candidates = world.roots();
    for (GameObject step : chain) {
        const std::string& name = step.name();
        if (name.empty() || name.find_first_of(" \t\"#/") != std::string::npos) return {};
        GameObject first;
        for (GameObject c : candidates)
            if (c.name() == name) {
                first = c;
                break;
            }
        if (!(first == step)) return {};
        path += "/" + name;
        candidates = step.children();
    }
    return path;
}

Recorder::Recorder(World& world, std::vector<std::string> header)
    : world_(world), lines_(std::move(header)), lastFrame_(world.frameCount()) {
    world_.input().setObserver([this](const InputEvent& e) {
        std::string target = scriptTarget(world_, e.target);
        if (target.empty()) {
            complete_ = false;
            return;
        }
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                return line("pointer down " + target);
            case InputEvent::Kind::PointerUp:
                return line("pointer up " + target);
            case InputEvent::Kind::Press:
                return line("press " + target);
            case InputEvent::Kind::Slide: {
                std::ostringstream v;
                v.precision(9);
                v << e.value;
                return line("slide " + target + " " + v.str());
            }
        }
    });
}

Recorder::~Recorder() {
    world_.input().setObserver({});
}

void Recorder::flushFrames() {
    int64_t n = world_.frameCount() - lastFrame_;
    if (n > 0) lines_.push_back("frame " + std::to_string(n));
    lastFrame_ = world_.frameCount();
}

void Recorder::line(const std::string& text) {
    flushFrames();
    lines_.push_back(text);
}

std::string Recorder::text() {
    flushFrames();
    std::string out;
    for (const std::string& l : lines_) out += l + "\n";
    return out;
}

}  // namespace app
