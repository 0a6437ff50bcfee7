#include "client/ScreenState.h"

#include <cstdio>
#include <sstream>

namespace client {

namespace {

void quoted(std::ostringstream& out, const std::string& text) {
    out << '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
        } else {
            out << c;
        }
    }
    out << '"';
}

}  // namespace

std::string describeScreen(engine::World& world, const std::vector<UiHit>& hits,
                           const AdOverlay& ads, int width, int height) {
    std::ostringstream out;
    out << "{\"scene\":";
    quoted(out, world.activeSceneName());
    out << ",\"frame\":" << world.frameCount() << ",\"timeScale\":" << world.timeScale()
        << ",\"width\":" << width << ",\"height\":" << height << ",\"ad\":";
    quoted(out, ads.showing ? ads.showing() : std::string());
    out << ",\"banner\":" << (ads.bannerVisible && ads.bannerVisible() ? "true" : "false")
        << ",\"mrec\":" << (ads.mrecVisible && ads.mrecVisible() ? "true" : "false");
    out << ",\"player\":";
    bool found = false;
    for (const engine::GameObject& o : world.allObjects()) {
        if (!o.activeInHierarchy() || !o.compareTag("Player") || !o.get<engine::RigidBody>().get())
            continue;
        const engine::Vec3 p = o.position();
        out << "{\"name\":";
        quoted(out, o.name());
        out << ",\"x\":" << p.x << ",\"y\":" << p.y << ",\"z\":" << p.z << "}";
        found = true;
        break;
    }
    if (!found) out << "null";
    out << ",\"ui\":[";
    bool first = true;
    for (const UiHit& h : hits) {
        if (!h.object.exists() || !h.object.activeInHierarchy()) continue;
        if (!first) out << ',';
        first = false;
        out << "{\"name\":";
        quoted(out, h.object.name());
        const bool button = h.object.get<engine::Button>().get() != nullptr;
        out << ",\"button\":" << (button ? "true" : "false") << ",\"x\":" << h.x
            << ",\"y\":" << (float(height) - h.y - h.h) << ",\"w\":" << h.w << ",\"h\":" << h.h
            << "}";
    }
    out << "]}";
    return out.str();
}

}  // namespace client
