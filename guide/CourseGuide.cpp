#include "guide/CourseGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "platform/Handles.h"
#include "platform/NumberText.h"
#include "riding/Motorbike.h"

using engine::GameObject;
using engine::TextLabel;
using engine::Vec3;

namespace {

/// A change of direction of more than 30 degrees is a bend worth showing.
constexpr float kBendCosine = 0.866f;

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

/// The nearest point to p on segment ab (in the ground plane) and its distance.
Vec3 project(Vec3 p, Vec3 a, Vec3 b, float& distance) {
    Vec3 ab = flat(b - a);
    float len2 = engine::dot(ab, ab);
    float t = len2 > 0 ? engine::dot(flat(p - a), ab) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    Vec3 q = a + (b - a) * t;
    distance = flat(p - q).length();
    return q;
}

float pathLength(const std::vector<Vec3>& path) {
    float total = 0;
    for (size_t i = 0; i + 1 < path.size(); ++i) total += flat(path[i + 1] - path[i]).length();
    return total;
}

/// The point `ahead` metres along the path from its start (its end when shorter).
Vec3 along(const std::vector<Vec3>& path, float ahead) {
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        float len = flat(path[i + 1] - path[i]).length();
        if (ahead <= len && len > 0) return path[i] + (path[i + 1] - path[i]) * (ahead / len);
        ahead -= len;
    }
    return path.empty() ? Vec3{} : path.back();
}

}  // namespace

void CourseGuide::way(const GuideCourse& c, Vec3 from, bool& stop) {
    path_.clear();
    const std::vector<std::pair<int, int>>* links = &c.links;
    if (links->empty()) {
        if (lineCourse_ != &c) {
            lineCourse_ = &c;
            lineLinks_.clear();
            for (int i = 0; i + 1 < int(c.points.size()); ++i) lineLinks_.emplace_back(i, i + 1);
        }
        links = &lineLinks_;
    }
    int n = int(c.points.size());
    Vec3 goal = c.points.empty() ? from : c.points.back();
    stop = false;
    bool haveGoal = false;
    target_ = nullptr;
    for (const GuideTarget& t : c.targets) {
        if (t.place.exists() && t.place.activeInHierarchy()) {
            goal = t.place.position();
            stop = t.stop;
            haveGoal = true;
            target_ = &t;
            break;
        }
    }
    if (links->empty()) {
        path_.push_back(from);
        path_.push_back(goal);
        return;
    }

    // The bike and the goal join the graph where they meet its nearest ways.
    auto nearest = [&](Vec3 p, Vec3& at) {
        size_t best = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (size_t i = 0; i < links->size(); ++i) {
            float d;
            Vec3 q = project(p, c.points[size_t((*links)[i].first)],
                             c.points[size_t((*links)[i].second)], d);
            if (d < bestDistance) bestDistance = d, best = i, at = q;
        }
        return best;
    };
    Vec3 bikeAt;
    size_t bikeLink = bikeStreet(c, *links, from, bikeAt);
    // The goal stands still for long stretches: where it joins the graph is kept.
    bool sameGoal =
        routes_.course == &c && routes_.haveGoal == haveGoal && (!haveGoal || routes_.goal == goal);
    if (!sameGoal) {
        routes_.goalAt = goal;
        routes_.goalLink = haveGoal ? nearest(goal, routes_.goalAt) : links->size();
    }
    Vec3 goalAt = routes_.goalAt;
    size_t goalLink = routes_.goalLink;

    // The ways on from either end of the bike's street to the goal are searched once while
    // the bike stays on that street and the goal stays put; each frame only picks the end.
    if (!sameGoal || routes_.bikeLink != bikeLink) {
        routes_.course = &c;
        routes_.haveGoal = haveGoal;
        routes_.goal = goal;
        routes_.bikeLink = bikeLink;
        search(c, *links, goalLink, goalAt, haveGoal, (*links)[bikeLink].first, routes_.viaFirst);
        search(c, *links, goalLink, goalAt, haveGoal, (*links)[bikeLink].second, routes_.viaSecond);
    }
    auto pointOf = [&](int i) { return i == n ? goalAt : c.points[size_t(i)]; };
    auto cost = [&](const Route& r) {
        if (r.nodes.empty()) return std::numeric_limits<float>::infinity();
        return flat(pointOf(r.nodes.front()) - bikeAt).length() + r.length;
    };
    float first = cost(routes_.viaFirst), second = cost(routes_.viaSecond);
    float direct = goalLink == bikeLink ? flat(goalAt - bikeAt).length()
                                        : std::numeric_limits<float>::infinity();
    if (std::isinf(first) && std::isinf(second) && std::isinf(direct)) {
        path_.push_back(from);
        path_.push_back(goal);
        return;
    }
    path_.push_back(bikeAt);
    if (direct <= first && direct <= second) {
        path_.push_back(goalAt);
        return;
    }
    for (int node : (first <= second ? routes_.viaFirst : routes_.viaSecond).nodes)
        path_.push_back(pointOf(node));
}

size_t CourseGuide::bikeStreet(const GuideCourse& c, const std::vector<std::pair<int, int>>& links,
                               Vec3 from, Vec3& at) {
    if (street_.course != &c || street_.links != &links || street_.boxes.size() != links.size()) {
        street_.course = &c;
        street_.links = &links;
        street_.known = false;
        street_.boxes.clear();
        for (const auto& [i, j] : links) {
            Vec3 a = c.points[size_t(i)], b = c.points[size_t(j)];
            street_.boxes.push_back(
                {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.z, b.z), std::max(a.z, b.z)});
        }
    }
    // A bike standing still is on the street it was on.
    if (street_.known && from == street_.from) {
        at = street_.at;
        return street_.link;
    }
    // Every other street lay at least `runnerUp` from where the streets were last looked
    // at; moved `moved` metres from there, none can be nearer than runnerUp - moved. While
    // the street it was on stays nearer than that (with a margin for rounding), it is still
    // the nearest, and the only one.
    if (street_.known) {
        const auto& [i, j] = links[street_.link];
        float d;
        Vec3 q = project(from, c.points[size_t(i)], c.points[size_t(j)], d);
        float moved = flat(from - street_.lookedFrom).length();
        if (d + moved + 0.1f + 1e-4f * (d + moved) < street_.runnerUp) {
            street_.from = from;
            street_.at = at = q;
            return street_.link;
        }
    }
    // No street lies nearer than the one the bike was on is now: only streets whose bounds
    // come within that distance (and a margin for rounding) can be the nearest, and they are
    // tried in order, so the answer is the one a look at every street gives.
    float reach = std::numeric_limits<float>::infinity();
    if (street_.known) {
        const auto& [i, j] = links[street_.link];
        float d;
        project(from, c.points[size_t(i)], c.points[size_t(j)], d);
        reach = d + 0.05f + d * 1e-4f;
    }
    size_t best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    // The nearest distance to any street but the best so far: exact for those measured, the
    // bounds' distance (never more than the street's) for those passed over.
    float runnerUp = std::numeric_limits<float>::infinity();
    for (size_t k = 0; k < links.size(); ++k) {
        const StreetBounds& box = street_.boxes[k];
        float dx = std::max({box.minX - from.x, 0.0f, from.x - box.maxX});
        float dz = std::max({box.minZ - from.z, 0.0f, from.z - box.maxZ});
        float near2 = dx * dx + dz * dz;
        if (near2 > reach * reach) {
            runnerUp = std::min(runnerUp, std::sqrt(near2));
            continue;
        }
        float d;
        Vec3 q =
            project(from, c.points[size_t(links[k].first)], c.points[size_t(links[k].second)], d);
        if (d < bestDistance) {
            if (bestDistance < runnerUp) runnerUp = bestDistance;
            bestDistance = d, best = k, at = q;
        } else {
            runnerUp = std::min(runnerUp, d);
        }
    }
    street_.known = true;
    street_.from = street_.lookedFrom = from;
    street_.at = at;
    street_.link = best;
    street_.runnerUp = runnerUp;
    return best;
}

void CourseGuide::search(const GuideCourse& c, const std::vector<std::pair<int, int>>& links,
                         size_t goalLink, Vec3 goalAt, bool haveGoal, int source, Route& out) {
    // Nodes: the points, then the goal (n).
    int n = int(c.points.size());
    size_t count = size_t(n + 1);
    if (edges_.size() < count) edges_.resize(count);
    for (size_t i = 0; i < count; ++i) edges_[i].clear();
    auto pointOf = [&](int i) { return i == n ? goalAt : c.points[size_t(i)]; };
    auto join = [&](int a, int b) {
        float d = flat(pointOf(b) - pointOf(a)).length();
        edges_[size_t(a)].emplace_back(b, d);
        edges_[size_t(b)].emplace_back(a, d);
    };
    for (const auto& [a, b] : links) join(a, b);
    if (haveGoal) {
        join(n, links[goalLink].first);
        join(n, links[goalLink].second);
    } else {
        join(n, n - 1);  // the line's end is the goal
    }

    constexpr float kFar = std::numeric_limits<float>::max();
    distance_.assign(count, kFar);
    previous_.assign(count, -1);
    done_.assign(count, 0);
    distance_[size_t(source)] = 0;
    for (size_t round = 0; round < count; ++round) {
        int u = -1;
        for (size_t i = 0; i < count; ++i)
            if (!done_[i] && (u < 0 || distance_[i] < distance_[size_t(u)])) u = int(i);
        if (u < 0 || distance_[size_t(u)] == kFar) break;
        done_[size_t(u)] = 1;
        for (const auto& [v, d] : edges_[size_t(u)]) {
            if (distance_[size_t(u)] + d < distance_[size_t(v)]) {
                distance_[size_t(v)] = distance_[size_t(u)] + d;
                previous_[size_t(v)] = u;
            }
        }
    }
    out.nodes.clear();
    out.length = distance_[size_t(n)];
    if (out.length == kFar) return;
    for (int at = n; at >= 0; at = previous_[size_t(at)]) out.nodes.push_back(at);
    std::reverse(out.nodes.begin(), out.nodes.end());
}

void CourseGuide::lapWay(const GuideCourse& c, Vec3 from) {
    size_t n = c.points.size();
    // Search about the segment last ridden, so that a lap never jumps to a nearby part of
    // the track: from the one before it (a crash can set the bike back over a corner) to two
    // on. The whole lap when the course is new.
    bool fresh = lastCourse_ != &c;
    lastCourse_ = &c;
    size_t first = fresh ? 0 : (lapSegment_ + n - 1) % n,
           count = fresh ? n : std::min<size_t>(n, 4);
    float best = std::numeric_limits<float>::max();
    Vec3 at;
    for (size_t k = 0; k < count; ++k) {
        size_t i = (first + k) % n;
        float d;
        Vec3 q = project(from, c.points[i], c.points[(i + 1) % n], d);
        if (d < best - 1e-3f) best = d, lapSegment_ = i, at = q;
    }
    path_.clear();
    path_.push_back(at);
    for (size_t k = 1; k <= n; ++k) path_.push_back(c.points[(lapSegment_ + k) % n]);
}

void CourseGuide::update() {
    if (TextLabel* m = mission.get(); m && m->widest.empty()) {
        // Every place's words must fit the label, not only the first place's.
        for (const GuideCourse& c : courses)
            for (const GuideTarget& t : c.targets)
                if (t.say.size() > m->widest.size()) m->widest = t.say;
    }
    const GuideCourse* course = nullptr;
    for (const GuideCourse& c : courses)
        if (c.LevelObject.exists() && c.LevelObject.activeInHierarchy()) course = &c;
    if (!course || course->points.empty() || !bike.exists()) return;

    Vec3 at = bike.position();
    bool stop = false;
    target_ = nullptr;
    if (course->loop && course->points.size() > 1)
        lapWay(*course, at);
    else
        way(*course, at, stop);
    const std::vector<Vec3>& path = path_;
    Vec3 aim = along(path, lookahead);
    remaining = pathLength(path);
    if (course->loop) {
        // Round a lap, what is left is the way to its first point (the finish line).
        size_t n = course->points.size();
        size_t toStart = (n - lapSegment_) % n;
        if (toStart == 0) toStart = n;
        remaining = 0;
        for (size_t i = 0; i < toStart; ++i) remaining += flat(path[i + 1] - path[i]).length();
    }

    // What the label shows: the way to its next bend, or to its end when it runs straight
    // there; the stop sign only once nothing but straight road lies before the stop.
    toBend = pathLength(path);
    bool bendAhead = false;
    float travelled = 0, bendCosine = 1;
    turn = 0;
    for (size_t i = 1; i + 1 < path.size() && !bendAhead; ++i) {
        Vec3 in = flat(path[i] - path[i - 1]), out = flat(path[i + 1] - path[i]);
        travelled += in.length();
        float li = in.length(), lo = out.length();
        if (li < 1e-3f || lo < 1e-3f) continue;
        bendCosine = engine::dot(in, out) / (li * lo);
        if (bendCosine < kBendCosine) {
            toBend = travelled;
            bendAhead = true;
            // Turning from +z towards +x is a turn to the right.
            turn = in.z * out.x - in.x * out.z > 0 ? 1 : -1;
        }
    }
    stop = stop && !bendAhead;
    if (!bendAhead || toBend > kPromptAhead) turn = 0;

    Vec3 forward = bike.rotation().rotate({0, 0, 1});
    float heading = engine::headingOf(forward);
    Vec3 to = flat(aim - at);
    float wanted = to.length() > 1e-3f ? engine::headingOf(to) : heading;
    bearing = engine::wrapAngle(wanted - heading);
    if (arrow.exists()) arrow.setLocalRotation(engine::Quat::fromEuler({0, 0, -bearing}));
    // Facing away from the way, a turn named as the way runs would read backwards: the
    // prompt says to turn back instead, and announces nothing further until the bike does.
    const bool away = std::abs(bearing) > kTurnBack;
    if (away) turn = 0;
    if (stopSign.exists() && stopSign.activeSelf() != stop) stopSign.setActive(stop);

    float speed = 0;
    if (auto* body = bike.get<engine::RigidBody>().get(); body && !body->isKinematic)
        speed = std::abs(engine::dot(body->velocity, forward));

    // The labels are formatted only when the numbers they show change, and written only
    // when what they say differs.
    auto show = [](TextLabel* label, const char* words) {
        if (label && label->text != words) label->text = words;
    };
    // The way left to the place the rider is sent to, falling steadily as it rides there.
    long metresLeft = std::lround(remaining);
    if (distanceShown_.changed(metresLeft, 0))
        std::snprintf(distanceShown_.text, sizeof distanceShown_.text, "%ld m", metresLeft);
    show(distance.get(), distanceShown_.text);
    // A turn is read to the metre as it nears, to ten metres further out.
    long metres = 0;
    if (turn != 0) {
        metres = std::lround(toBend);
        if (metres >= 100) metres = 10 * std::lround(toBend / 10);
    }
    if (promptShown_.changed(turn, turn != 0 ? metres : away ? 2 : long(stop))) {
        if (turn != 0)
            std::snprintf(promptShown_.text, sizeof promptShown_.text, "%s in %ld m",
                          turn < 0 ? "Left" : "Right", metres);
        else
            std::snprintf(promptShown_.text, sizeof promptShown_.text, "%s",
                          away   ? "Turn back"
                          : stop ? "Stop in the light"
                                 : "");
    }
    show(prompt.get(), promptShown_.text);
    // Too fast for a sharp turn ahead, even braking hard from here.
    bool sharp = turn != 0 && bendCosine < std::cos(engine::radians(kSharpTurn));
    bool tooFast =
        sharp && speed * speed > kCornerSpeed * kCornerSpeed + 2 * kCornerBraking * toBend;
    if (warning.exists() && warning.activeSelf() != tooFast) warning.setActive(tooFast);
    show(mission.get(), target_ ? target_->say.c_str() : "");
    if (TextLabel* air = airTime.get()) {
        Motorbike* ridden = bike.get<Motorbike>().get();
        bool flying = ridden && ridden->enabled && !ridden->grounded && !ridden->crashed;
        air_ = flying ? air_ + deltaTime() : 0;
        air->enabled = flying;
        if (flying && airShown_.changed(long(engine::floatBits(air_)), 0))
            std::snprintf(airShown_.text, sizeof airShown_.text, "AIR %.2f s", double(air_));
        show(air, flying ? airShown_.text : "");
    }
    long kmh = std::lround(speed * 3.6f);
    if (speedShown_.changed(kmh, 0))
        std::snprintf(speedShown_.text, sizeof speedShown_.text, "%ld km/h", kmh);
    show(speedometer.get(), speedShown_.text);
}

void CourseGuide::reflect(engine::Reflector& r) {
    r.field("bike", bike);
    r.field("arrow", arrow);
    r.field("distance", distance);
    r.field("speedometer", speedometer);
    r.field("airTime", airTime);
    r.field("stopSign", stopSign);
    r.field("lookahead", lookahead);
    r.field("bearing", bearing);
    r.field("remaining", remaining);
    r.field("toBend", toBend);
    r.field("turn", turn);
    r.field("prompt", prompt);
    r.field("warning", warning);
    r.field("mission", mission);
}
