/*
 * Runs a test script against a game world it owns, one line at a time: each line is split into
 * words, and the first word picks the command to carry out. Commands act on the world, the
 * key-value store and the plugged-in services, while expectations compare their state with the
 * script's words. Problems gather in one shared `p_`, which steps test before going on; the first
 * one ends the script with a message naming script and line. Values given by `data` are only
 * checked and kept at their line, then written each time the world reports newly made objects.
 */
#include "app/scenario/Runner.h"

#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <variant>

#include "app/GameWorld.h"
#include "app/scenario/AdNetworkCommands.h"
#include "app/scenario/Properties.h"
#include "platform/PlayerInput.h"
#include "platform/SaveFiles.h"
#include "scenes/Scenes.h"

namespace app::scenario {

using namespace engine;

namespace {

/// The most frames one `frame` or `wait` runs: far beyond any session (46 hours at 60 fps),
/// and short of a mistyped count that would keep the runner busy for days.
constexpr int64_t kMaxFramesPerCommand = 10'000'000;

}  // namespace

Runner::Runner(std::string name, const ScenarioOptions& options, std::ostream& traceOut,
               const std::filesystem::path& saveFolder)
    : name_(std::move(name)), options_(options), traceOut_(traceOut) {
    std::string problem;
    folder_ = saveFolder;
    if (folder_.empty()) {
        folder_ = savefiles::makeTemporaryFolder("pillion-scenario", &problem);
        // Marks the folder as made here, so the destructor deletes it; a folder passed in by the
        // caller is left in place.
        ownFolder_ = !folder_.empty();
    }
    if (folder_.empty())
        p_.fail(problem);
    else
        openStore();
    world_ = std::make_unique<World>();
    targets_ = std::make_unique<Targets>(*world_, types_, p_);
    setUpGameWorld(*world_, store_.get(), online_, adSettings_, services_);
    world_->setFps(60);
    if (options_.printTrace)
        // Flushed line by line, so a watcher sees each line as it happens.
        world_->trace().setListener([this](std::string_view l) {
            traceOut_ << l << "\n" << std::flush;
        });
    // From here on, objects made by a scene load pass through `applyData`, with the roots of what
    // was made.
    world_->setObjectsMadeHook([this](const std::vector<GameObject>& roots) { applyData(roots); });
}

Runner::~Runner() {
    // The order matters: `targets_` refers to the world, and the world and services were set up
    // with a pointer to the store, so the store goes after them. The folder is removed last, once
    // the store in it is closed.
    targets_.reset();
    world_.reset();
    physics_.reset();
    services_ = {};
    store_.reset();
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (ownFolder_) std::filesystem::remove_all(folder_, ec);
}

ScenarioResult Runner::run(const std::string& text) {
    ScenarioResult result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        if (!runLine(line, ++number, result.message)) {
            result.passed = false;
            return result;
        }
    }
    // An empty script never reaches `runLine`, so a store that failed to open must be reported
    // here or the script would pass.
    if (!store_) {
        result.passed = false;
        result.message = name_ + ":0: " + p_.text();
    }
    return result;
}

// Returns false when the line failed, with `message` filled in as script name, line number and
// problem, such as `name:12: unknown command jump`. Blank input, which gives no words, passes.
bool Runner::runLine(const std::string& line, int number, std::string& message) {
    // This must come before `p_` is cleared below, because `p_` still holds the reason the store
    // did not open.
    if (!store_) {
        message = name_ + ":0: " + p_.text();
        return false;
    }
    line_ = number;
    p_.clear();
    auto tokens = tokenize(line, lastQuoted_, p_);
    if (!p_ && !tokens.empty()) {
        // A command is one operation: its writes reach the disk together before the
        // next command (a `crash` keeps them). `crash` itself reopens the store.
        KeyValueStore* writing = store_.get();
        writing->beginOperation();
        execute(tokens);
        if (store_.get() == writing) writing->endOperation();
        // Progress the game could not keep fails the script here, naming why (a full disk),
        // rather than later as a value the store does not hold.
        if (!p_ && store_ && store_->hasUnsavedChanges()) p_.fail(store_->saveFailure());
    }
    if (p_) message = name_ + ":" + std::to_string(number) + ": " + p_.text();
    return !p_;
}

// ---------------------------------------------------------------- set-up of a launch

void Runner::openStore() {
    std::string failure;
    store_ = KeyValueStore::open(
        folder_,
        [this](std::string_view l) {
            // The constructor opens the store while `world_` is still null, so errors reported
            // during that first opening have no world log to go to.
            if (world_) world_->logError(l);
        },
        &failure);
    if (!store_) p_.fail("cannot open a key-value store: " + failure);
}

void Runner::launch(const std::string& scene) {
    // The scene name is checked before anything is torn down, so a mistyped `start` does not end
    // the app already running.
    if (!world_->scenes().find(scene)) {
        p_.fail("unknown scene " + scene);
        return;
    }
    // A second start without stop: the running app ends first.
    if (launched_) relaunchReset();
    launched_ = true;
    launchGame(*world_, scenes::AdSettings{}, scene);
}

/// The app ends (stop, crash or a second start): nothing survives but the store and the
/// script's own settings.
void Runner::relaunchReset() {
    // Entries in `data_` are left alone, so they apply again at the next launch. `stop` and
    // `crash` come here even if nothing was launched.
    world_->resetForRelaunch();
    // This calls the simulation's own `reset` and keeps the object, so `physics on` outlasts a
    // relaunch. Writing `physics_.reset()` instead would switch physics off.
    if (physics_) physics_->reset();
    services_.plug(*world_, store_.get(), adSettings_);
    launched_ = false;
    targets_->forgetAnonymousProbes();
}

// ---------------------------------------------------------------- scene data

void Runner::applyData(const std::vector<GameObject>& roots) {
    // Called by the world while objects are being made, in the middle of a command such as `start`
    // or `frame`. A problem already pending stops it, so the first problem is the one reported.
    if (data_.empty() || p_) return;
    std::vector<Serial> made;
    // Walks each root and its descendants, parent before children, noting serials. These decide
    // below which objects may be written to, so objects from earlier loads keep their current
    // values.
    std::function<void(GameObject)> collect = [&](GameObject o) {
        made.push_back(o.serial());
        for (GameObject c : o.children()) collect(c);
    };
    for (GameObject r : roots) collect(r);
    std::set<Serial> madeSet(made.begin(), made.end());
    // Entries apply in script order, so when two `data` lines set the same field, the later one
    // wins.
    for (const DataEntry& d : data_) {
        // An absolute target is looked up once in the whole world, then dropped unless it lies
        // among the objects just made. Coming to nothing is no problem here, as the entry may be
        // meant for another scene.
        if (d.target.absolute) {
            Resolved r = targets_->resolve(d.target.text);
            if (!p_ && r.kind != Resolved::Kind::Nothing && madeSet.count(r.asObject().serial()))
                applyChange(r, d.values, d.target.text, p_);
        } else {
            // Otherwise the target starts at a behaviour type, and the change goes to every newly
            // made behaviour of that type, each walked separately.
            for (Behaviour* b : world_->behavioursOfType(d.target.head)) {
                if (p_) break;
                if (!madeSet.count(b->gameObject().serial())) continue;
                Resolved r = walk(*world_, b, d.target, p_);
                if (!p_ && r.kind != Resolved::Kind::Nothing)
                    applyChange(r, d.values, d.target.text, p_);
            }
        }
        if (p_) {
            Problem found = p_;
            p_.clear();
            p_.fail(found.text() + " (scene data of line " + std::to_string(d.line) + ")");
            return;
        }
    }
}

// ---------------------------------------------------------------- expectations

void Runner::expectNear(const std::vector<std::string>& t, double have, const std::string& want,
                        double tolerance) {
    double x = number(want, p_);
    // The comparison is negated so that a NaN counts as unmet. With a tolerance of 1e-4, 0.5 meets
    // a wanted 0.50005 but not 0.5002.
    if (!p_ && !(std::abs(have - x) <= tolerance)) unmet(p_, t, lastQuoted_, fmt(have));
}

// The fixed words are tried first and anything else is taken as a target, so a target that shares
// one of these words cannot be reached by it.
void Runner::expect(const std::vector<std::string>& t) {
    if (t.size() < 2) return void(p_.fail("expect what?"));
    const std::string& what = t[1];
    // Counts all words of the line, `expect` included, so `expect scene NAME` is 3.
    auto want = [&](size_t n) {
        if (t.size() != n) p_.fail("expect " + what + ": wrong number of values");
        return !p_;
    };
    if (what == "scene") {
        if (want(3) && world_->activeSceneName() != t[2])
            unmet(p_, t, lastQuoted_, quote(world_->activeSceneName()));
        return;
    }
    if (what == "timescale") {
        if (want(3)) expectNear(t, world_->timeScale(), t[2], 1e-4);
        return;
    }
    if (what == "volume") {
        if (want(3)) expectNear(t, world_->listenerVolume(), t[2], 1e-4);
        return;
    }
    if (what == "store") {
        if (!want(4)) return;
        auto held = store_->find(t[2]);
        // Dereferences `held`, so it may be called only where a value is known to be present.
        auto show = [&] { return std::visit([](auto x) { return fmt(double(x)); }, *held); };
        if (t[3] == "absent") {
            if (held) unmet(p_, t, lastQuoted_, show());
            return;
        }
        double v = number(t[3], p_);
        if (p_) return;
        if (!held) return unmet(p_, t, lastQuoted_, "absent");
        // Whichever number type is held is compared as a double, so an expected 3 matches both an
        // int 3 and a float 3.
        double have = std::visit([](auto x) { return double(x); }, *held);
        if (!(std::abs(have - v) <= 1e-4)) unmet(p_, t, lastQuoted_, show());
        return;
    }
    if (what == "trace" || what == "none" || what == "count")
        return cursor_.expect(t, lastQuoted_, world_->trace().lines(), p_);
    if (what == "sdk") return expectSdk(t, lastQuoted_, *services_.ads, p_);

    // expect TARGET ...
    if (t.size() < 3) return void(p_.fail("expect " + what + ": what about it?"));
    Resolved r = targets_->resolve(what, t[2] == "exists");
    if (p_) return;
    if (t[2] == "exists") {
        if (!want(4)) return;
        bool b = boolean(t[3], p_);
        bool have = r.kind != Resolved::Kind::Nothing;
        // When the lookup flagged `noneActive`, the message carries its reason, not just a bare
        // false.
        if (!p_ && have != b)
            unmet(p_, t, lastQuoted_, r.noneActive ? "false (" + r.why + ")" : fmtBool(have));
        return;
    }
    expectProperty(t, lastQuoted_, r, p_);
}

// ---------------------------------------------------------------- commands

void Runner::frames(int64_t n) {
    // A problem in scene data found at a load stops the frames there.
    for (int64_t i = 0; i < n && !p_; ++i) world_->runFrame();
}

// Expects at least one word, which `runLine` ensures. Handlers report through `p_` and return
// nothing.
void Runner::execute(const std::vector<std::string>& t) {
    const std::string& c = t[0];
    // The bounds include the command word itself: `want(1, 2)` allows one optional argument.
    auto want = [&](size_t lo, size_t hi) {
        if (t.size() < lo || t.size() > hi) p_.fail(c + ": wrong number of arguments");
        return !p_;
    };
    if (c == "expect") return expect(t);
    if (c == "mark") {
        if (want(1, 1)) cursor_.mark(world_->trace().lines());
    } else if (c == "store") {
        store(t);
    } else if (c == "online" || c == "offline") {
        if (want(1, 1)) online_ = c == "online";
    } else if (c == "fps") {
        if (!want(2, 2)) return;
        double f = number(t[1], p_);
        if (p_) return;
        // At least one frame a second keeps the physics steps a frame owes bounded.
        if (f < 1 || f > 10000) return void(p_.fail("fps must be between 1 and 10000"));
        world_->setFps(f);
    } else if (c == "data") {
        if (t.size() < 3) return void(p_.fail("data TARGET VALUE..."));
        // The line number is kept because a problem may only show at a later load, under another
        // command's line. Names and value shapes are checked now, so a typo fails here.
        DataEntry d{line_, parseTarget(t[1], p_), tail(t, 2)};
        if (p_) return;
        std::optional<FieldRef::Kind> kind = targets_->checkNames(d.target);
        if (p_) return;
        checkChange(d.values, kind, t[1], p_);
        if (!p_) data_.push_back(std::move(d));
    } else if (c == "set") {
        if (t.size() < 3) return void(p_.fail("set TARGET VALUE..."));
        Resolved r = targets_->need(t[1]);
        if (!p_) applyChange(r, tail(t, 2), t[1], p_);
    } else if (c == "body") {
        if (!want(6, 6)) return;
        if (targets_->probeExists(t[1])) return void(p_.fail("probe " + t[1] + " exists already"));
        Vec3 at{numberF(t[3], p_), numberF(t[4], p_), numberF(t[5], p_)};
        if (!p_) targets_->makeNamedProbe(t[1], t[2], at);
    } else if (c == "physics") {
        physics(t);
    } else if (c == "start") {
        if (want(1, 2)) launch(t.size() == 2 ? t[1] : "Splash");
    } else if (c == "stop" || c == "crash") {
        if (!want(1, 1)) return;
        relaunchReset();
        if (c == "crash") {
            // Nothing is saved on the way down: reopen the store from what the disk kept.
            services_.setStore(*world_, nullptr);
            // The services were handed a null store just above, so they let go of the old one
            // before it is destroyed. It is closed before the same folder is opened again.
            store_.reset();
            openStore();
            if (!store_) return;
            services_.setStore(*world_, store_.get());
        }
    } else if (c == "frame") {
        if (!want(1, 2)) return;
        int64_t n = t.size() == 2 ? integer(t[1], p_) : 1;
        if (p_) return;
        if (n < 0) return void(p_.fail("frame count must not be negative"));
        if (n > kMaxFramesPerCommand)
            return void(
                p_.fail("at most " + std::to_string(kMaxFramesPerCommand) + " frames at once"));
        frames(n);
    } else if (c == "wait") {
        if (!want(2, 2)) return;
        double s = number(t[1], p_);
        if (p_) return;
        if (s < 0) return void(p_.fail("wait must not be negative"));
        // The limit is tested on the double, before any conversion, because casting a value beyond
        // int64_t's range is undefined.
        double product = s * world_->fps();
        if (product > double(kMaxFramesPerCommand))
            return void(
                p_.fail("at most " + std::to_string(kMaxFramesPerCommand) + " frames at once"));
        // Rounds up to whole frames, except that a product within 1e-6 of a whole number takes
        // that number. At 60 fps, 0.51 s gives 30.6 and runs 31 frames; at 100 fps, 0.07 s gives
        // 7.000000000000001 and runs 7, where a plain ceiling would run 8.
        double rounded = std::round(product);
        int64_t n =
            std::abs(product - rounded) <= 1e-6 ? int64_t(rounded) : int64_t(std::ceil(product));
        frames(n);
    } else if (c == "pause" || c == "resume") {
        if (want(1, 1)) world_->applicationPause(c == "pause");
    } else if (c == "call") {
        call(t);
    } else if (c == "press") {
        if (!want(2, 2)) return;
        if (auto* b = targets_->needPart<Button>(t[1], "button"))
            pressButton(*world_, b->gameObject());
    } else if (c == "slide") {
        if (!want(3, 3)) return;
        auto* s = targets_->needPart<Slider>(t[1], "slider");
        float x = numberF(t[2], p_);
        // `s` is touched only when `p_` is clear, so this one test covers a failed slider lookup
        // as well as a bad number.
        if (!p_) engine::slide(*world_, s->gameObject(), x);
    } else if (c == "pointer") {
        pointer(t);
    } else if (c == "touch") {
        touch(t);
    } else if (c == "enter" || c == "exit" || c == "collide") {
        if (!want(2, 3)) return;
        GameObject target = targets_->needObject(t[1]);
        if (p_) return;
        // The other party defaults to `Player` when the third word is left out.
        GameObject b = targets_->body(t.size() == 3 ? t[2] : "Player");
        if (p_) return;
        if (c == "enter")
            world_->triggerEnter(target, b);
        else if (c == "exit")
            world_->triggerExit(target, b);
        else
            world_->collide(target, b);
    } else if (c == "sdk") {
        sdkCommand(t, adSettings_, *services_.ads, p_);
    } else {
        p_.fail("unknown command " + c);
    }
}

void Runner::store(const std::vector<std::string>& t) {
    auto want = [&](size_t lo, size_t hi) {
        if (t.size() < lo || t.size() > hi) p_.fail("store: wrong number of arguments");
        return !p_;
    };
    // The wide bound comes first so that `t[1]` exists; each form then checks its exact count.
    if (!want(2, 4)) return;
    if (t[1] == "clear") {
        if (want(2, 2)) store_->clear();
    } else if (t[1] == "int") {
        if (!want(4, 4)) return;
        int v = integer(t[3], p_);
        // Writes only after the number has parsed, so a bad value leaves the stored one unchanged.
        if (!p_) store_->setInt(t[2], v);
    } else if (t[1] == "float") {
        if (!want(4, 4)) return;
        float v = numberF(t[3], p_);
        if (!p_) store_->setFloat(t[2], v);
    } else {
        p_.fail("store int|float|clear");
    }
}

void Runner::physics(const std::vector<std::string>& t) {
    if (t.size() != 2) return void(p_.fail("physics: wrong number of arguments"));
    bool on = boolean(t[1], p_);
    if (p_) return;
    if (on) {
        // A repeated `physics on` keeps the existing simulation and attaches it again.
        if (!physics_) physics_ = std::make_unique<PhysicsSimulation>();
        physics_->attach(*world_);
    } else if (physics_) {
        // The hook is emptied before the simulation is destroyed, so no later frame steps into a
        // dead object.
        world_->setPhysicsStepHook({});
        physics_.reset();
    }
}

void Runner::call(const std::vector<std::string>& t) {
    if (t.size() < 2) return void(p_.fail("call TARGET.OP [ARGS...]"));
    // Splits at the last dot, since the target may contain dots itself: `A.B.Go` gives target
    // `A.B` and operation `Go`.
    size_t dot = t[1].rfind('.');
    if (dot == std::string::npos) return void(p_.fail("call TARGET.OP"));
    std::string op = t[1].substr(dot + 1);
    Behaviour* b = targets_->operationOwner(t[1].substr(0, dot), op);
    if (p_) return;
    OpFinder finder(op);
    finder.self = b;
    // The behaviour describes itself to the finder, which picks out the operation by name and
    // leaves its arity, argument kinds and invoker in `result`.
    b->reflect(finder);
    if (!finder.found) return void(p_.fail(std::string(b->typeName()) + " has no operation " + op));
    if (t.size() - 2 != finder.result.arity)
        return void(p_.fail(op + " takes " + std::to_string(finder.result.arity) + " argument(s)"));
    std::vector<Arg> args;
    for (size_t i = 2; i < t.size(); ++i) {
        // The arity check above keeps this index in range. Kinds other than i, f and b receive the
        // word as text.
        char k = finder.result.argKinds[i - 2];
        if (k == 'i')
            args.emplace_back(integer(t[i], p_));
        else if (k == 'f')
            args.emplace_back(numberF(t[i], p_));
        else if (k == 'b')
            args.emplace_back(boolean(t[i], p_));
        else
            args.emplace_back(t[i]);
    }
    // Runs only once every argument has parsed, so a bad one never leaves the operation
    // half-informed.
    if (!p_) finder.result.invoke(args);
}

void Runner::pointer(const std::vector<std::string>& t) {
    if (t.size() != 3) return void(p_.fail("pointer: wrong number of arguments"));
    // The direction is checked before the target is looked up, so anything but `down` can safely
    // mean `up` below.
    if (t[1] != "down" && t[1] != "up") return void(p_.fail("pointer down|up TARGET"));
    GameObject o = targets_->needObject(t[2]);
    if (p_) return;
    if (t[1] == "down")
        pointerDown(*world_, o);
    else
        pointerUp(*world_, o);
}

void Runner::touch(const std::vector<std::string>& t) {
    if (t.size() != 5) return void(p_.fail("touch: wrong number of arguments"));
    static const std::map<std::string, TouchPhase> phases{{"began", TouchPhase::Began},
                                                          {"moved", TouchPhase::Moved},
                                                          {"stationary", TouchPhase::Stationary},
                                                          {"ended", TouchPhase::Ended},
                                                          {"canceled", TouchPhase::Canceled}};
    auto ph = phases.find(t[1]);
    if (ph == phases.end()) return void(p_.fail("unknown touch phase " + t[1]));
    int finger = integer(t[2], p_);
    Vec2 at{numberF(t[3], p_), numberF(t[4], p_)};
    if (p_) return;
    // The input refuses a second report for a finger within one frame, so a script needs a `frame`
    // between `began` and `moved` of the same finger.
    if (!world_->input().report(finger, ph->second, at))
        p_.fail("finger " + t[2] + " already has a touch for this frame");
}

}  // namespace app::scenario
