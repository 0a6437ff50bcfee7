/*
 * Each update projects the bike onto every active rival's path, turns both distances into totals
 * that include laps, and places the bike after the rivals with the larger total. Lap counts are
 * inferred from jumps in distance, so `tracks_` must carry the last distances from one update to
 * the next. The label is written only when its text changes.
 */
#include "guide/RacePosition.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Handles.h"

namespace {

/// How far along a closed path the point nearest to `p` lies (seen from above).
float along(const engine::SplineFollower& f, engine::Vec3 p) {
    const std::vector<engine::Vec3>& path = f.path;
    // `run` is the length of the segments already passed, so a hit lies at `run` plus its share of
    // the current segment. On the path (0,0), (10,0), (10,10) the point (12,4) is nearest to the
    // second segment at t = 0.4, which gives 10 + 4 = 14.
    float best = std::numeric_limits<float>::max(), at = 0, run = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        engine::Vec3 a = path[i], b = path[(i + 1) % path.size()];
        // An open path has no segment from its last point back to the first.
        if (!f.loop && i + 1 == path.size()) break;
        float dx = b.x - a.x, dz = b.z - a.z;
        float len2 = dx * dx + dz * dz;
        // Two equal neighbouring points make a segment of no length; t = 0 avoids dividing by
        // zero.
        float t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
        float d2 = ex * ex + ez * ez;
        float len = std::sqrt(len2);
        if (d2 < best) {
            best = d2;
            at = run + len * t;
        }
        run += len;
    }
    return at;
}

/// Counts the laps of a distance that wraps at `length`.
void follow(float now, float& last, int& laps, float length) {
    // A jump of more than half the path is read as crossing the start. With length 100, going from
    // 98 to 3 adds a lap and going from 3 back to 98 takes it away.
    if (now < last - length / 2) ++laps;
    if (now > last + length / 2) --laps;
    last = now;
}

const char* suffix(int n) {
    // 11 to 13 are tested on the last two digits first, so 111 gets "th" while 21 still gets "st".
    if (n % 100 >= 11 && n % 100 <= 13) return "th";
    switch (n % 10) {
        case 1:
            return "st";
        case 2:
            return "nd";
        case 3:
            return "rd";
        default:
            return "th";
    }
}

}  // namespace

void RacePosition::update() {
    if (!bike.exists()) return;
    tracks_.resize(rivals.size());
    engine::Vec3 at = bike.position();
    int ahead = 0;
    for (size_t i = 0; i < rivals.size(); ++i) {
        engine::GameObject r = rivals[i];
        if (!r.exists() || !r.activeInHierarchy()) continue;
        const engine::SplineFollower* f = r.get<engine::SplineFollower>().get();
        if (!f || f->path.size() < 2) continue;
        float length = f->length();
        if (length <= 0) continue;
        Track& t = tracks_[i];
        float bikeAlong = along(*f, at);
        if (!t.started) {
            // On the grid the bike may stand just behind the path's start: that is the end
            // of the lap before the first.
            t = {true, f->distance, bikeAlong, 0, bikeAlong > length / 2 ? -1 : 0};
        }
        follow(f->distance, t.rival, t.rivalLaps, length);
        follow(bikeAlong, t.bike, t.bikeLaps, length);
        float rivalDone = float(t.rivalLaps) * length + t.rival;
        float bikeDone = float(t.bikeLaps) * length + t.bike;
        // Strictly greater, so a rival exactly level with the bike does not push it down a place.
        if (rivalDone > bikeDone) ++ahead;
    }
    place = 1 + ahead;
    if (label.get()) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%s", place, suffix(place));
        if (label->text != text) label->text = text;
    }
}

void RacePosition::reflect(engine::Reflector& r) {
    r.field("bike", bike);
    r.field("rivals", rivals);
    r.field("label", label);
    r.field("place", place);
}
