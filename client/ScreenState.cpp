/*
 * Writes a snapshot of the running game as one line of JSON text, built by hand in a string
 * stream. Scene-wide values come first, then the player and ghost found by scanning the world's
 * objects, then two arrays: one from the touch rectangles, one from the layout's draw order.
 * Strings that come from the scene pass through one escaping helper. The world, hits and layout
 * are only read, and the text is returned whole.
 */
#include "client/ScreenState.h"

#include <cstdio>
#include <sstream>

#include "platform/Control.h"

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
                           const ui::Layout& layout, const AdOverlay& ads, int width, int height,
                           int draws) {
    // The stream keeps its default precision of six significant digits, so a coordinate of
    // 1234.567 comes out as 1234.57.
    std::ostringstream out;
    out << "{\"scene\":";
    quoted(out, world.activeSceneName());
    out << ",\"frame\":" << world.frameCount() << ",\"draws\":" << draws
        << ",\"time\":" << world.scaledTime() << ",\"timeScale\":" << world.timeScale()
        << ",\"width\":" << width << ",\"height\":" << height << ",\"ad\":";
    quoted(out, ads.showing ? ads.showing() : std::string());
    for (const engine::AdFormatRow& row : engine::kAdFormats)
        if (row.view)
            out << ",\"" << row.name
                << "\":" << (ads.viewVisible && ads.viewVisible(row.format) ? "true" : "false");
    out << ",\"tiltSteering\":" << (world.tiltSteering() ? "true" : "false")
        << ",\"vibration\":" << (world.vibrationOn() ? "true" : "false");
    out << ",\"player\":";
    bool found = false;
    for (const engine::GameObject& o : world.allObjects()) {
        // The first match in the world's order wins. A tagged object without a rigid body is
        // passed over, so the search goes on to the body itself.
        if (!o.activeInHierarchy() || !o.compareTag("Player") || !o.get<engine::RigidBody>().get())
            continue;
        const engine::Vec3 p = o.position();
        out << "{\"name\":";
        quoted(out, o.name());
        out << ",\"x\":" << p.x << ",\"y\":" << p.y << ",\"z\":" << p.z
            << ",\"heading\":" << o.eulerAngles().y << "}";
        found = true;
        break;
    }
    if (!found) out << "null";
    // A ghost riding beside the player (tagged "Ghost"), where one shows.
    out << ",\"ghost\":";
    found = false;
    for (const engine::GameObject& o : world.allObjects()) {
        if (!o.activeInHierarchy() || !o.compareTag("Ghost")) continue;
        const engine::Vec3 p = o.position();
        out << "{\"x\":" << p.x << ",\"y\":" << p.y << ",\"z\":" << p.z << "}";
        found = true;
        break;
    }
    if (!found) out << "null";
    out << ",\"ui\":[";
    bool first = true;
    for (const UiHit& h : hits) {
        // Skipped before the comma is written, so a hit whose object is gone or inactive leaves no
        // gap in the array.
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
                // Only the first operation's first argument is reported, and only if it is an int;
                // std::get would throw on another type.
                if (!args.empty() && std::holds_alternative<int>(args.front()))
                    out << ",\"arg\":" << std::get<int>(args.front());
            }
        }
        if (const engine::Control* c = h.object.get<engine::Control>().get()) {
            // A riding control: what holding it does, as its icon tells the player.
            out << ",\"axis\":";
            quoted(out, std::string(c->axis.name()));
            out << ",\"value\":" << c->value << ",\"held\":" << (c->held() ? "true" : "false");
        }
        if (const engine::TextLabel* t = h.object.get<engine::TextLabel>().get()) {
            out << ",\"text\":";
            quoted(out, t->text);
        }
        // Hits measure y from the bottom up, so it is flipped to the top edge: at height 720, y 20
        // and h 100 give 600.
        out << ",\"x\":" << h.x << ",\"y\":" << (float(height) - h.y - h.h) << ",\"w\":" << h.w
            << ",\"h\":" << h.h << "}";
    }
    out << "],\"drawn\":[";
    first = true;
    for (int index : layout.drawOrder()) {
        const ui::Element& e = layout.elements()[size_t(index)];
        const engine::GameObject& o = e.object;
        if (!o.exists()) continue;
        if (!first) out << ',';
        first = false;
        out << "{\"name\":";
        quoted(out, o.name());
        out << ",\"kind\":\"" << ui::toString(e.kind) << '"';
        if (const engine::TextLabel* t = o.get<engine::TextLabel>().get();
            t && t->enabled && e.text.lines > 0) {
            out << ",\"text\":";
            quoted(out, t->text);
        }
        if (const engine::Visual* v = o.get<engine::Visual>().get(); v && !v->icon.empty()) {
            out << ",\"icon\":";
            quoted(out, v->icon);
            // The pointer is drawn turned by the object's own rotation (clockwise on screen
            // for a turn about z that is negative).
            if (v->icon == "arrow") out << ",\"angle\":" << -o.eulerAngles().z;
        }
        // Layout rectangles are written as they stand, without the flip the touch rectangles need.
        out << ",\"x\":" << e.rect.x << ",\"y\":" << e.rect.y << ",\"w\":" << e.rect.w
            << ",\"h\":" << e.rect.h << "}";
    }
    out << "]}";
    return out.str();
}

}  // namespace client
