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
    out << ",\"frame\":" << world.frameCount() << ",\"time\":" << world.scaledTime()
        << ",\"timeScale\":" << world.timeScale() << ",\"width\":" << width
        << ",\"height\":" << height << ",\"ad\":";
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
        if (const engine::Button* b = h.object.get<engine::Button>().get()) {
            out << ",\"interactable\":" << (b->interactable ? "true" : "false");
            if (!b->onClick.empty()) {
                out << ",\"op\":";
                quoted(out, b->onClick.front().op);
                const auto& args = b->onClick.front().args;
                if (!args.empty() && std::holds_alternative<int>(args.front()))
                    out << ",\"arg\":" << std::get<int>(args.front());
            }
        }
        if (const engine::TextLabel* t = h.object.get<engine::TextLabel>().get()) {
            out << ",\"text\":";
            quoted(out, t->text);
        }
        out << ",\"x\":" << h.x << ",\"y\":" << (float(height) - h.y - h.h) << ",\"w\":" << h.w
            << ",\"h\":" << h.h << "}";
    }
    out << "]}";
    return out.str();
}

}  // namespace client
