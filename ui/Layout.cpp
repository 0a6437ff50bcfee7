/*
 * Turns a world's objects into a flat list of screen rectangles, then answers hit tests from it.
 * compute walks the objects parents first, so each rectangle takes its unit, content box and layer
 * from an ancestor already in the list, referred to by index. Drawing order and touch blocking
 * come afterwards, since both need the finished list and the full set of open modals. topmostAt
 * and within only read those results, so compute has to run before them.
 */
#include "ui/Layout.h"

#include <algorithm>

#include "platform/Control.h"

namespace ui {

using engine::GameObject;
using engine::UiPlace;
using engine::UiRole;
using engine::Visual;

const char* toString(Kind kind) {
    switch (kind) {
        case Kind::Button:
            return "button";
        case Kind::Slider:
            return "slider";
        case Kind::Control:
            return "control";
        case Kind::Label:
            return "label";
        case Kind::Image:
            return "image";
        case Kind::Panel:
            return "panel";
    }
    // Reached only by a value outside the enum.
    return "panel";
}

namespace {

// The order decides when an object carries several components: a button that also has an image is
// a Button. A DragArea role makes a Control without the component.
Kind kindOf(GameObject o, const Visual& v) {
    if (o.get<engine::Button>().get()) return Kind::Button;
    if (o.get<engine::Slider>().get()) return Kind::Slider;
    if (o.get<engine::Control>().get() || v.role == UiRole::DragArea) return Kind::Control;
    if (o.get<engine::TextLabel>().get()) return Kind::Label;
    if (o.get<engine::Image>().get()) return Kind::Image;
    return Kind::Panel;
}

/// One axis of an anchored placement: where the rectangle starts along a parent span.
float along(float start, float span, float size, float offset, int side) {
    // With start 0, span 100, size 20 and offset 5, the three sides give 5, 75 and, centred, 45.
    // At the far end a positive offset moves inward.
    if (side < 0) return start + offset;
    if (side > 0) return start + span - size - offset;
    return start + (span - size) / 2 + offset;
}

Box place(const UiPlace& p, const Box& parent, float unit) {
    // Here x and y are margins taken from both sides, and w, h and the anchor are ignored: x 10 in
    // a parent 100 wide at unit 1 leaves 80.
    if (p.fill)
        return {parent.x + p.x * unit, parent.y + p.y * unit, parent.w - 2 * p.x * unit,
                parent.h - 2 * p.y * unit};
    // Indexed by the anchor's value, in rows from the top, left to right: 5 gives (1, 0), the
    // middle of the right edge. The enum's order must match.
    static constexpr int kSideX[] = {-1, 0, 1, -1, 0, 1, -1, 0, 1};
    static constexpr int kSideY[] = {-1, -1, -1, 0, 0, 0, 1, 1, 1};
    int a = int(p.anchor);
    float w = p.w * unit, h = p.h * unit;
    return {along(parent.x, parent.w, w, p.x * unit, kSideX[a]),
            along(parent.y, parent.h, h, p.y * unit, kSideY[a]), w, h};
}

/// A rectangle kept clear of the ads (see UiPlace::clearOfAds), and the unit it ends with.
Box clearOfAds(const UiPlace& p, const Box& parent, float& unit, const Screen& screen) {
    Box r = place(p, parent, unit);
    const Box banner = screen.banner(), room = screen.besideAds();
    const float gap = 4 * screen.density;
    // Already clear of both: it stays where it was placed.
    if (!r.overlaps(banner) && !r.overlaps(screen.mrec())) return r;
    if (r.y < banner.bottom() - 0.5f && r.h <= banner.h + 0.5f) {
        // Beside the banner (a title, the timer): it ends where the banner begins.
        if (r.overlaps(banner)) r.w = std::max(0.0f, banner.x - gap - r.x);
        return r;
    }
    if (r.inside(room)) return r;
    // Too big for the room: 500x300 in 400x300 scales the unit by 0.8. The unit is the caller's
    // variable, so text and children shrink along with the box.
    if (r.w > room.w || r.h > room.h) {
        unit *=
            std::max(0.1f, std::min(room.w / std::max(r.w, 1.0f), room.h / std::max(r.h, 1.0f)));
        r = place(p, parent, unit);
    }
    // The outer max wins, so a box still larger than the room lines up with its left and top
    // edges.
    r.x = std::max(room.x, std::min(r.x, room.right() - r.w));
    r.y = std::max(room.y, std::min(r.y, room.bottom() - r.h));
    return r;
}

// Boxes that do not meet give a zero size, not a negative one.
Box intersect(const Box& a, const Box& b) {
    float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0f, std::min(a.right(), b.right()) - x),
            std::max(0.0f, std::min(a.bottom(), b.bottom()) - y)};
}

}  // namespace

void Layout::compute(const engine::World& world, const Screen& screen) {
    screen_ = screen;
    elements_.clear();
    order_.clear();
    open_.clear();
    layer_.clear();
    stack_.clear();
    const Box full{0, 0, float(screen.width), float(screen.height)};
    const Box safe = screen.safeArea();
    const float screenUnit = screen.unit();
    covered_ = screen.belowFloor();

    // Depth first: the visit stack gives each object its nearest UI ancestor.
    int overlayLayer = 1 << 20;
    for (engine::Serial serial : world.objectsInOrder()) {
        GameObject o(serial);
        engine::Serial parentSerial = o.parent().exists() ? o.parent().serial() : 0;
        while (!stack_.empty() && stack_.back().serial != parentSerial) stack_.pop_back();
        int uiParent = stack_.empty() ? -1 : stack_.back().ui;
        const Visual* v = o.get<Visual>().get();
        // Skipped objects still go on the stack, carrying their ancestor's index. Without the
        // entry, a child would find no matching parent, empty the stack and lose its UI ancestor.
        if (!o.activeInHierarchy() || !v || v->shape != Visual::Shape::Rect) {
            stack_.push_back({o.serial(), uiParent});
            continue;
        }
        Element e;
        e.object = o;
        e.parent = uiParent;
        e.kind = kindOf(o, *v);
        float unit = uiParent < 0 ? screenUnit : elements_[size_t(uiParent)].unit;
        // A read-only gauge is drawn as a slider but does not act on a touch.
        const engine::Slider* slider = o.get<engine::Slider>().get();
        e.touch = e.kind == Kind::Button || e.kind == Kind::Control ||
                  (e.kind == Kind::Slider && slider->interactable);
        // Without a placement the fractions are of the whole screen, whatever the parent: {0.1,
        // 0.2, 0.5, 0.3} on 1000x500 gives x 100, y 250, 500 wide, 150 high.
        if (!v->place.set) {
            // Screen fractions from the bottom left.
            e.rect = {v->rect[0] * full.w, full.h - (v->rect[1] + v->rect[3]) * full.h,
                      v->rect[2] * full.w, v->rect[3] * full.h};
        } else {
            // True for a root rectangle and its direct children. When these fill, they cover the
            // whole screen, margins included, while their content is cut back to the safe area
            // below.
            bool onCanvas = uiParent < 0 || elements_[size_t(uiParent)].parent < 0;
            Box within = uiParent < 0 ? safe : elements_[size_t(uiParent)].content;
            if (onCanvas && v->place.fill) within = full;
            e.rect = v->place.clearOfAds ? clearOfAds(v->place, within, unit, screen)
                                         : place(v->place, within, unit);
        }
        // Stored only now because clearOfAds may have reduced it.
        e.unit = unit;
        e.content = e.rect;
        if (uiParent < 0 || (v->place.set && v->place.fill &&
                             (uiParent < 0 || elements_[size_t(uiParent)].parent < 0)))
            e.content = intersect(e.rect, safe);
        if (const engine::TextLabel* t = o.get<engine::TextLabel>().get();
            t && t->enabled && !t->text.empty()) {
            float pad = 2 * unit;
            e.text = fitText(font_, t->text, std::max(0.0f, e.rect.w - 2 * pad),
                             std::max(0.0f, e.rect.h - pad), t->fontSize * unit);
            e.fits = e.text.fits;
        }
        // Measured only for the verdict; the drawn text stays as fitted above. This runs even when
        // the current text is empty.
        if (const engine::TextLabel* t = o.get<engine::TextLabel>().get();
            t && !t->widest.empty()) {
            float pad = 2 * unit;
            e.fits = e.fits && fitText(font_, t->widest, std::max(0.0f, e.rect.w - 2 * pad),
                                       std::max(0.0f, e.rect.h - pad), t->fontSize * unit)
                                   .fits;
        }
        int layer = uiParent < 0 ? 0 : layer_[size_t(uiParent)];
        int index = int(elements_.size());
        // Modals get layers 1, 2 and so on as they are met, overlays count up from 1 << 20 and so
        // draw above them, and everything else inherits its ancestor's layer.
        if (v->role == UiRole::Modal) {
            e.open = true;
            open_.push_back(index);
            layer = int(open_.size());
        } else if (v->role == UiRole::Overlay) {
            layer = overlayLayer++;
        }
        elements_.push_back(e);
        layer_.push_back(layer);
        stack_.push_back({o.serial(), index});
    }

    for (int i = 0; i < int(elements_.size()); ++i) order_.push_back(i);
    // Ties keep hierarchy order; a plain sort on (layer, index) needs no scratch buffer,
    // where a stable sort takes one from the heap each call.
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        int la = layer_[size_t(a)], lb = layer_[size_t(b)];
        return la != lb ? la < lb : a < b;
    });
    // Only the last modal met and its descendants stay unblocked; earlier modals and outside
    // overlays are blocked too.
    if (!open_.empty()) {
        int top = open_.back();
        for (int i = 0; i < int(elements_.size()); ++i)
            elements_[size_t(i)].blocked = !within(i, top);
    }
    if (covered_)
        for (Element& e : elements_) e.blocked = true;
}

// Ends because a parent's index is always lower than its child's.
bool Layout::within(int index, int ancestor) const {
    for (int at = index; at >= 0; at = elements_[size_t(at)].parent)
        if (at == ancestor) return true;
    return false;
}

// Elements that take no touch are passed over, so a label above a button does not hide it. The
// pointer refers into elements_ and holds only until the next compute.
const Element* Layout::topmostAt(float x, float y) const {
    if (covered_) return nullptr;
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
        const Element& e = elements_[size_t(*it)];
        if (e.blocked || !e.rect.contains(x, y)) continue;
        if (e.touch || (e.open && *it == open_.back())) return &e;
    }
    return nullptr;
}

// Built from the object upwards, each name put in front; an object that does not exist gives an
// empty path.
std::string pathOf(GameObject object) {
    std::string path;
    for (GameObject at = object; at.exists(); at = at.parent()) path = "/" + at.name() + path;
    return path;
}

}  // namespace ui
