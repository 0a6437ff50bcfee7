#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Component.h"

/// A place a level sends the rider to; `stop` when the rider must halt there (a pick-up or
/// a drop-off) rather than ride through (a finish line).
struct GuideTarget {
    engine::GameObject place;
    bool stop = true;
    /// What the rider is to do there, shown while it is the place the rider is sent to
    /// ("Pick up Sam at the fountain").
    std::string say;
};

/// One level's course as the guide reads it: the ways a rider can take (a street graph, or
/// a course's line in order) and the places its mission sends the rider to, in order.
struct GuideCourse {
    /// The course is the current one while this object is active in the hierarchy.
    engine::GameObject LevelObject;
    std::vector<engine::Vec3> points;
    /// Ways between points; empty: the points form one line, in order.
    std::vector<std::pair<int, int>> links;
    /// A lap: the line closes on itself and the guide leads round it for ever.
    bool loop = false;
    /// The first one that exists and is active in the hierarchy is where the rider is sent;
    /// with none, the end of the line.
    std::vector<GuideTarget> targets;
};

/// The level HUD's guidance, what a satnav on the handlebar would show: an arrow that turns to
/// show where the way goes from the bike's heading, the distance along the way to the place
/// the rider is sent to (round a lap, to the line), a prompt before each turn ("Left in 40
/// m") or at a place to halt ("Stop in the light", with the stop sign), a warning when the
/// bike comes too fast at a sharp turn, what the rider is to do at the place, and the bike's
/// speed; and while the bike flies, how long the jump has lasted.
class CourseGuide : public engine::Behaviour {
    PILLION_BEHAVIOUR(CourseGuide)
public:
    engine::GameObject bike;
    /// Turned about the screen's normal: 0 points straight up the screen (straight ahead),
    /// negative angles to the right.
    engine::GameObject arrow;
    engine::Ref<engine::TextLabel> distance;
    engine::Ref<engine::TextLabel> speedometer;
    /// How long the current jump has lasted, shown only while the bike is in the air.
    engine::Ref<engine::TextLabel> airTime;
    /// Shown while the current target is a place to stop at.
    engine::GameObject stopSign;
    /// The turn ahead or the stop ("Right in 60 m", "Stop in the light"), or "Turn back" while
    /// the bike faces away from the way; empty otherwise.
    engine::Ref<engine::TextLabel> prompt;
    /// Shown while the bike comes at a sharp turn faster than it can take it.
    engine::GameObject warning;
    /// What the rider is to do at the current place.
    engine::Ref<engine::TextLabel> mission;
    std::vector<GuideCourse> courses;
    /// How far along the way ahead the arrow points, in metres.
    float lookahead = 14;

    /// Read-outs of what the HUD shows: where the arrow points (degrees from the heading,
    /// positive to the right), the metres left along the way and to its next bend.
    float bearing = 0;
    float remaining = 0;
    float toBend = 0;
    /// The next turn within the prompt's reach: -1 left, 1 right, 0 none.
    int turn = 0;

    /// A turn is announced from this far ahead, metres.
    static constexpr float kPromptAhead = 120;
    /// With the way further round than this from the heading (degrees), the prompt says
    /// "Turn back".
    static constexpr float kTurnBack = 110;
    /// A turn sharper than this (degrees) is taken no faster than kCornerSpeed. The warning
    /// shows from where the bike must brake at kCornerBraking or harder to be down to that
    /// speed at the turn: while there is still room to brake, not once it is too late.
    static constexpr float kSharpTurn = 60;
    static constexpr float kCornerSpeed = 14;
    static constexpr float kCornerBraking = 4.5f;

    void update() override;
    void reflect(engine::Reflector& r) override;

private:
    /// The way from `from` to the current target (or the line's end) as a polyline, into
    /// `path_`; round a lap, one whole lap on from `from`.
    void way(const GuideCourse& c, engine::Vec3 from, bool& stop);
    void lapWay(const GuideCourse& c, engine::Vec3 from);
    /// A way through the graph from one of its points to the goal: the nodes in order (the
    /// goal last) and its length; no nodes when the goal cannot be reached from there.
    struct Route {
        std::vector<int> nodes;
        float length = 0;
    };
    /// The shortest way from point `source` to the goal, the goal joined to the graph at
    /// `goalLink` (or after the line's last point when there is no goal).
    void search(const GuideCourse& c, const std::vector<std::pair<int, int>>& links,
                size_t goalLink, engine::Vec3 goalAt, bool haveGoal, int source, Route& out);
    /// The ways on from the two ends of the street the bike is on, kept while the bike stays
    /// on that street and the goal stays where it is.
    struct Routes {
        const GuideCourse* course = nullptr;
        bool haveGoal = false;
        engine::Vec3 goal;
        engine::Vec3 goalAt;
        size_t goalLink = 0;
        size_t bikeLink = 0;
        Route viaFirst, viaSecond;
    };
    Routes routes_;
    /// The street the bike is on: the one nearest to it, the first of them on a tie.
    size_t bikeStreet(const GuideCourse& c, const std::vector<std::pair<int, int>>& links,
                      engine::Vec3 from, engine::Vec3& at);
    /// A street's bounds in the ground plane.
    struct StreetBounds {
        float minX, maxX, minZ, maxZ;
    };
    /// The streets' bounds, and the street the bike was last found on and where.
    struct Street {
        const GuideCourse* course = nullptr;
        const std::vector<std::pair<int, int>>* links = nullptr;
        std::vector<StreetBounds> boxes;
        bool known = false;
        engine::Vec3 from;
        engine::Vec3 at;
        size_t link = 0;
        /// Where the streets were last looked at, and how near any street but the bike's
        /// came to it then.
        engine::Vec3 lookedFrom;
        float runnerUp = 0;
    };
    Street street_;
    const GuideCourse* lineCourse_ = nullptr;
    const GuideTarget* target_ = nullptr;  // the place the rider is sent to, if any
    /// The lap's segment the bike was last on; kept so a lap never jumps across the track.
    size_t lapSegment_ = 0;
    float air_ = 0;
    // Kept from frame to frame so that the guidance allocates nothing once riding.
    std::vector<engine::Vec3> path_;
    std::vector<std::pair<int, int>> lineLinks_;
    std::vector<std::vector<std::pair<int, float>>> edges_;
    std::vector<float> distance_;
    std::vector<int> previous_;
    std::vector<char> done_;
    const GuideCourse* lastCourse_ = nullptr;
    /// A label's text, formatted again only when the numbers it shows change.
    struct Shown {
        bool made = false;
        long first = 0, second = 0;
        char text[48] = "";
        bool changed(long a, long b) {
            if (made && a == first && b == second) return false;
            made = true, first = a, second = b;
            return true;
        }
    };
    Shown distanceShown_, promptShown_, airShown_, speedShown_;
};
