#include "app/Demo.h"

#include <cmath>
#include <ostream>

#include "career/Gamecontroller.h"
#include "app/Session.h"

namespace app {

using namespace engine;

namespace {

void seconds(World& w, double s) {
    for (int i = 0; i < int(s * w.fps() + 0.5); ++i) w.runFrame();
}

/// Taps the visible button whose binding runs `op` (with `arg`, when given), as a player
/// would; false when the screen shows no such button.
bool tap(World& w, const std::string& op, std::optional<int> arg = std::nullopt) {
    for (Button* b : w.componentsOfType<Button>()) {
        if (!b->interactable || !b->gameObject().activeInHierarchy()) continue;
        for (const Binding& binding : b->onClick) {
            if (binding.op != op) continue;
            if (arg && (binding.args.empty() || !std::holds_alternative<int>(binding.args[0]) ||
                        std::get<int>(binding.args[0]) != *arg))
                continue;
            b->click();
            return true;
        }
    }
    return false;
}

/// The built-in rider of a career level: rides the town's streets to whichever mission
/// volume is armed, waits in a pick-up zone until the passenger is seated, and taps the
/// panels' buttons. Contacts come from the physics simulation, as they would for a player.
class CareerRider final : public Behaviour {
    PILLION_BEHAVIOUR(CareerRider)
public:
    static constexpr float kStreet = 120;
    static constexpr float kSpeed = 16;  // m/s

    void fixedUpdate() override {
        Gamecontroller* gc = Gamecontroller::instance.get();
        if (!gc) return;
        GameObject bike = gc->playerBike;
        RigidBody* body = bike.get<RigidBody>().get();
        if (!body) return;
        body->velocity = {};
        if (body->isKinematic) return;  // held by the mission
        GameObject target = armedVolume(*gc);
        if (!target.exists()) return;
        Vec3 p = bike.position();
        Vec3 t = target.position();
        Vec3 way = waypoint(p, t);
        Vec3 d{way.x - p.x, 0, way.z - p.z};
        float len = d.length();
        if (len < 0.05f) return;  // there: stay until the stage moves on
        float step = std::min(len, kSpeed * fixedDeltaTime());
        bike.setPosition({p.x + d.x / len * step, 0.6f, p.z + d.z / len * step});
        bike.setEulerAngles({0, std::atan2(d.x, d.z) * 57.29578f, 0});
    }

private:
    static bool street(float v) {
        float r = std::fmod(std::abs(v), kStreet);
        return r < 0.5f || r > kStreet - 0.5f;
    }
    static float snap(float v) { return std::round(v / kStreet) * kStreet; }

    /// The next point on the way from p to t along the street grid.
    static Vec3 waypoint(Vec3 p, Vec3 t) {
        bool vertical = street(p.x), horizontal = street(p.z);
        if ((vertical && std::abs(p.x - t.x) < 0.5f) || (horizontal && std::abs(p.z - t.z) < 0.5f)) return t;
        if (vertical && horizontal) {
            if (street(t.x)) return {t.x, 0, snap(p.z)};  // along this cross street to t's street
            return {snap(p.x), 0, t.z};
        }
        // Between crossings: ride on to the crossing that lies towards the target.
        if (vertical) {
            float z = t.z > p.z ? std::ceil(p.z / kStreet) * kStreet : std::floor(p.z / kStreet) * kStreet;
            return {snap(p.x), 0, z};
        }
        float x = t.x > p.x ? std::ceil(p.x / kStreet) * kStreet : std::floor(p.x / kStreet) * kStreet;
        return {x, 0, snap(p.z)};
    }

    GameObject armedVolume(Gamecontroller& gc) {
        for (Behaviour* b : runtime().behavioursOfType("Lvl1Trigger"))
            if (b->gameObject().activeInHierarchy()) return b->gameObject();
        for (GameObject o : {gc.trigger1, gc.trigger2, gc.trigger3, gc.lvl2trigger2, gc.lvl3trigger2,
                             gc.lvl4trigger1, gc.lvl6trigger1})
            if (o.exists() && o.activeInHierarchy()) return o;
        for (Behaviour* b : runtime().behavioursOfType("lvlcompletetrigger"))
            if (b->gameObject().activeInHierarchy()) return b->gameObject();
        return {};
    }
};

}  // namespace

int runDemo(const DemoOptions& options, std::ostream& out, std::ostream& err) {
    out << "Pillion is running headless (no window here): a built-in rider goes from the splash "
           "screen through the menus into a career level and rides its mission. The game's "
           "trace follows." << std::endl;
    std::unique_ptr<Session> session = Session::open(options, out, err);
    if (!session) return 1;
    World& world = session->world;
    KeyValueStore* store = &session->store();
    session->launch("Splash");

    auto fail = [&](const std::string& what) {
        err << "pillion: the built-in rider is stuck: " << what << " (scene " << world.activeSceneName() << ")\n";
        return 1;
    };
    seconds(world, 8.5);
    if (!tap(world, "Play")) return fail("no Play button on the main menu");
    seconds(world, 3.5);
    if (!tap(world, "Play")) return fail("no Play button on the bike selection");
    seconds(world, 5.5);
    if (!tap(world, "CareerMode")) return fail("no career button");
    seconds(world, 3.5);
    int level = std::clamp(store->getInt("UnlockedLevel", 1) - 1, 0, 5);
    if (!tap(world, "PlayLevel", level)) return fail("no button for level " + std::to_string(level));
    seconds(world, 3.5);
    if (!tap(world, "difficultybtn")) return fail("no difficulty button");
    seconds(world, 3.5);

    Gamecontroller* gc = Gamecontroller::instance.get();
    if (!gc) return fail("the career level did not start");
    GameObject riderObject = world.createObject("BuiltInRider");
    riderObject.add<CareerRider>();
    tap(world, "mobilebutton");
    seconds(world, 9);
    tap(world, "timeresume");  // level 4 opens with its instruction panel
    for (int i = 0; i < 400 * 60; ++i) {
        world.runFrame();
        if (gc->Instructionpanel.activeSelf()) tap(world, "timeresume");
        if (gc->levelComplete.activeSelf() || gc->levelFailed.activeSelf()) break;
    }
    seconds(world, 1);
    bool won = gc->levelComplete.activeSelf();
    out << "career level " << level << (won ? " complete" : " failed") << ", timer " << gc->timerTxT->text << "\n";
    if (won) tap(world, "next");
    else tap(world, "restart");
    seconds(world, 1);
    out << "save folder " << session->folder().string() << ": Selectedlevel " << store->getInt("Selectedlevel", 0)
        << ", UnlockedLevel " << store->getInt("UnlockedLevel", 1) << "\n";
    return 0;
}

}  // namespace app
