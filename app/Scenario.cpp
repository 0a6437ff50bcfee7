#include "app/Scenario.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "platform/KeyValueStore.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "scenes/Scenes.h"

namespace app {

using namespace engine;

namespace {

/// A script's own mistake: it stops the script at its line.
struct ScriptError {
    std::string reason;
};
/// An expectation that did not hold.
struct ExpectFailure {
    std::string expected;
    std::string found;
};

// ---------------------------------------------------------------- lexing

std::vector<std::string> tokenize(const std::string& line, bool& quotedLast) {
    std::vector<std::string> out;
    size_t i = 0;
    quotedLast = false;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            std::string tok;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    tok += line[i + 1];
                    i += 2;
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                tok += d;
                ++i;
            }
            if (!closed) throw ScriptError{"unterminated quote"};
            out.push_back(tok);
            quotedLast = true;
            continue;
        }
        std::string tok;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            tok += line[i];
            ++i;
        }
        out.push_back(tok);
        quotedLast = false;
    }
    return out;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

double number(const std::string& s) {
    double v;
    if (!parseNumber(s, v)) throw ScriptError{"bad number \"" + s + "\""};
    return v;
}

int integer(const std::string& s) {
    double v = number(s);
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0)
        throw ScriptError{"bad integer \"" + s + "\""};
    return int(v);
}

bool parseBool(const std::string& s, bool& out) {
    if (s == "true" || s == "yes" || s == "on") return out = true, true;
    if (s == "false" || s == "no" || s == "off") return out = false, true;
    return false;
}

bool boolean(const std::string& s) {
    bool b;
    if (!parseBool(s, b)) throw ScriptError{"bad boolean \"" + s + "\""};
    return b;
}

bool globMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && pattern[p] == text[t]) {
            ++p;
            ++t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string fmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}
std::string fmtBool(bool b) { return b ? "true" : "false"; }
std::string quote(const std::string& s) { return "\"" + s + "\""; }

// ---------------------------------------------------------------- targets

struct Accessor {
    bool index = false;
    std::string name;
    size_t at = 0;
};

struct TargetPath {
    std::string text;
    bool absolute = false;
    std::vector<std::string> absoluteNames;  // for /A/B/C
    std::string head;                        // type or probe name
    std::vector<Accessor> accessors;
    std::vector<std::string> children;
};

TargetPath parseTarget(const std::string& text) {
    TargetPath t;
    t.text = text;
    if (text.empty()) throw ScriptError{"empty target"};
    if (text[0] == '/') {
        t.absolute = true;
        std::stringstream ss(text.substr(1));
        std::string part;
        while (std::getline(ss, part, '/')) {
            if (part.empty()) throw ScriptError{"bad target path " + text};
            t.absoluteNames.push_back(part);
        }
        if (t.absoluteNames.empty()) throw ScriptError{"bad target path " + text};
        return t;
    }
    // Split "head.a[1].b/Child/Child" at slashes outside brackets.
    std::vector<std::string> parts;
    std::string cur;
    int depth = 0;
    for (char c : text) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == '/' && depth == 0) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty()) throw ScriptError{"bad target " + text};
        t.children.push_back(parts[i]);
    }
    const std::string& first = parts[0];
    size_t i = 0;
    while (i < first.size() && first[i] != '.' && first[i] != '[') t.head += first[i++];
    if (t.head.empty()) throw ScriptError{"bad target " + text};
    while (i < first.size()) {
        if (first[i] == '.') {
            ++i;
            Accessor a;
            while (i < first.size() && first[i] != '.' && first[i] != '[') a.name += first[i++];
            if (a.name.empty()) throw ScriptError{"bad target " + text};
            t.accessors.push_back(a);
        } else if (first[i] == '[') {
            size_t close = first.find(']', i);
            if (close == std::string::npos) throw ScriptError{"bad target " + text};
            std::string idx = first.substr(i + 1, close - i - 1);
            Accessor a;
            a.index = true;
            double v;
            if (!parseNumber(idx, v) || v < 0 || v != std::floor(v))
                throw ScriptError{"bad index in " + text};
            a.at = size_t(v);
            t.accessors.push_back(a);
            i = close + 1;
        } else {
            throw ScriptError{"bad target " + text};
        }
    }
    return t;
}

/// What a target came to.
struct Resolved {
    enum class Kind { Nothing, Object, Part, Field } kind = Kind::Nothing;
    GameObject object;
    Component* part = nullptr;
    FieldRef field;
    std::string why;  // for Nothing: what was missing

    GameObject asObject() const {
        if (kind == Kind::Object) return object;
        if (kind == Kind::Part && part) return part->gameObject();
        return {};
    }
};

Resolved nothing(std::string why) {
    Resolved r;
    r.why = std::move(why);
    return r;
}

/// Walks accessors and child names from a behaviour.
Resolved walk(Behaviour* start, const TargetPath& t) {
    Resolved cur;
    cur.kind = Resolved::Kind::Part;
    cur.part = start;
    for (const Accessor& a : t.accessors) {
        if (a.index) {
            if (cur.kind != Resolved::Kind::Field || cur.field.kind != FieldRef::Kind::Array)
                throw ScriptError{t.text + ": [" + std::to_string(a.at) + "] on something that is not an array"};
            size_t n = cur.field.size(cur.field.ptr);
            if (a.at >= n)
                return nothing(t.text + ": index " + std::to_string(a.at) + " past the " +
                               std::to_string(n) + " entries");
            cur.field = cur.field.element(cur.field.ptr, a.at);
        } else {
            FieldFinder finder(a.name);
            if (cur.kind == Resolved::Kind::Part) {
                auto* b = dynamic_cast<Behaviour*>(cur.part);
                if (!b) throw ScriptError{t.text + ": ." + a.name + " on a part that has no fields"};
                finder.self = b;
                b->reflect(finder);
                if (!finder.found)
                    throw ScriptError{t.text + ": " + b->typeName() + " has no field " + a.name};
            } else if (cur.kind == Resolved::Kind::Field && cur.field.kind == FieldRef::Kind::Record) {
                cur.field.reflect(cur.field.ptr, finder);
                if (!finder.found) throw ScriptError{t.text + ": the record has no field " + a.name};
            } else {
                throw ScriptError{t.text + ": ." + a.name + " on something that has no fields"};
            }
            cur.kind = Resolved::Kind::Field;
            cur.field = finder.result;
        }
        // Handles become what they point at.
        if (cur.kind == Resolved::Kind::Field && cur.field.kind == FieldRef::Kind::Object) {
            GameObject o = *static_cast<GameObject*>(cur.field.ptr);
            if (!o.exists()) return nothing(t.text + " is empty");
            cur.kind = Resolved::Kind::Object;
            cur.object = o;
        } else if (cur.kind == Resolved::Kind::Field && cur.field.kind == FieldRef::Kind::Part) {
            Component* c = World::current()->component(cur.field.serialOf(cur.field.ptr));
            if (!c) return nothing(t.text + " is empty");
            cur.kind = Resolved::Kind::Part;
            cur.part = c;
        }
    }
    for (const std::string& child : t.children) {
        GameObject o = cur.asObject();
        if (!o.exists()) throw ScriptError{t.text + ": /" + child + " on something that is not an object"};
        GameObject next;
        for (GameObject c : o.children())
            if (c.name() == child) {
                next = c;
                break;
            }
        if (!next.exists()) return nothing(t.text + ": no child " + child);
        cur = Resolved();
        cur.kind = Resolved::Kind::Object;
        cur.object = next;
    }
    return cur;
}

template <class T>
T* partOf(GameObject o) {
    if (!o.exists()) return nullptr;
    return o.get<T>().get();
}

// ---------------------------------------------------------------- the runner

struct DataEntry {
    int line;
    TargetPath target;
    std::vector<std::string> values;  // property (optional) and values
};

class Runner {
public:
    Runner(std::string name, const ScenarioOptions& options, std::ostream& traceOut)
        : name_(std::move(name)), options_(options), traceOut_(traceOut) {
        scenes::registerTypes(types_);
        char tmpl[] = "/tmp/pillion-scenario-XXXXXX";
        char* dir = mkdtemp(tmpl);
        folder_ = dir ? dir : std::filesystem::temp_directory_path() / "pillion-scenario";
        openStore();
        world_ = std::make_unique<World>();
        scenes::registerScenes(world_->scenes());
        world_->setFps(60);
        if (options_.printTrace)
            world_->trace().setListener([this](std::string_view l) { traceOut_ << l << "\n"; });
        app_ = std::make_unique<HeadlessApp>(world_->trace(), online_);
        world_->setObjectsMadeHook([this](const std::vector<GameObject>& roots) { applyData(roots); });
        plugServices();
    }

    ~Runner() {
        world_.reset();
        ads_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    ScenarioResult run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        ScenarioResult result;
        while (std::getline(in, line)) {
            ++number;
            line_ = number;
            try {
                bool quotedLast = false;
                auto tokens = tokenize(line, quotedLast);
                if (tokens.empty()) continue;
                execute(tokens, quotedLast);
                if (!dataError_.empty()) throw ScriptError{dataError_};
            } catch (const ScriptError& e) {
                result.passed = false;
                result.message = name_ + ":" + std::to_string(number) + ": " + e.reason;
                return result;
            } catch (const ExpectFailure& f) {
                result.passed = false;
                result.message =
                    name_ + ":" + std::to_string(number) + ": " + f.expected + " \u2014 " + f.found;
                return result;
            }
        }
        return result;
    }

private:
    // ---- set-up of a launch ----
    void openStore() {
        std::string failure;
        store_ = KeyValueStore::open(folder_, [this](std::string_view l) {
            if (world_) world_->logError(l);
        }, &failure);
        if (!store_) throw ScriptError{"cannot open a key-value store: " + failure};
    }

    void plugServices() {
        FrameClock clock{[this] { return world_->currentFrame(); }, [this] { return world_->fps(); }};
        ads_ = std::make_unique<SimulatedAdNetwork>(world_->trace(), clock, adSettings_);
        world_->setServices({store_.get(), ads_.get(), app_.get()});
    }

    void launch(const std::string& scene) {
        if (launched_) relaunchReset();
        launched_ = true;
        probes_.clear();
        anonymous_.clear();
        world_->launch([](World& w) { scenes::makeLaunchObjects(w, scenes::AdSettings{}); }, scene);
    }

    void relaunchReset() {
        world_->resetForRelaunch();
        plugServices();
    }

    // ---- targets ----
    Resolved resolve(const std::string& text, bool allowMissing = true) {
        TargetPath t = parseTarget(text);
        if (t.absolute) {
            GameObject at;
            for (GameObject r : world_->roots())
                if (r.name() == t.absoluteNames[0]) {
                    at = r;
                    break;
                }
            for (size_t i = 1; at.exists() && i < t.absoluteNames.size(); ++i) at = at.find(t.absoluteNames[i]);
            if (!at.exists()) return nothing("no object " + text);
            Resolved r;
            r.kind = Resolved::Kind::Object;
            r.object = at;
            return r;
        }
        if (t.accessors.empty()) {
            auto probe = probes_.find(t.head);
            if (probe != probes_.end()) {
                Resolved r;
                if (!probe->second.exists()) return nothing("probe " + t.head + " is gone");
                r.kind = Resolved::Kind::Object;
                r.object = probe->second;
                TargetPath rest = t;
                if (!rest.children.empty()) {
                    for (const std::string& child : rest.children) {
                        GameObject next = r.object.find(child);
                        if (!next.exists()) return nothing(text + ": no child " + child);
                        r.object = next;
                    }
                }
                return r;
            }
        }
        auto candidates = world_->behavioursOfType(t.head);
        if (candidates.empty()) {
            if (!types_.has(t.head)) throw ScriptError{"unknown target " + text};
            if (!allowMissing) throw ScriptError{"no " + t.head + " in the loaded scenes"};
            return nothing("no " + t.head + " in the loaded scenes");
        }
        Behaviour* chosen = nullptr;
        if (candidates.size() == 1) {
            chosen = candidates[0];
        } else {
            std::vector<Behaviour*> active;
            for (Behaviour* b : candidates)
                if (b->gameObject().activeInHierarchy()) active.push_back(b);
            if (active.size() == 1) {
                chosen = active[0];
            } else {
                std::string list;
                for (Behaviour* b : candidates) list += (list.empty() ? "" : ", ") + objectPath(b->gameObject());
                throw ScriptError{text + " is ambiguous: " + list};
            }
        }
        return walk(chosen, t);
    }

    static std::string objectPath(GameObject o) {
        std::string p;
        for (GameObject at = o; at.exists(); at = at.parent()) p = "/" + at.name() + p;
        return p;
    }

    Resolved need(const std::string& text) {
        Resolved r = resolve(text);
        if (r.kind == Resolved::Kind::Nothing) throw ScriptError{r.why};
        return r;
    }

    GameObject needObject(const std::string& text) {
        Resolved r = need(text);
        GameObject o = r.asObject();
        if (!o.exists()) throw ScriptError{text + " is not a scene object"};
        return o;
    }

    template <class T>
    T* needPart(const std::string& text, const char* kind) {
        Resolved r = need(text);
        if (r.kind == Resolved::Kind::Part)
            if (auto* t = dynamic_cast<T*>(r.part)) return t;
        GameObject o = r.asObject();
        T* t = partOf<T>(o);
        if (!t) throw ScriptError{text + " has no " + kind};
        return t;
    }

    Behaviour* needBehaviour(const std::string& text) {
        Resolved r = need(text);
        auto* b = r.kind == Resolved::Kind::Part ? dynamic_cast<Behaviour*>(r.part) : nullptr;
        if (!b) throw ScriptError{text + " is not a behaviour"};
        return b;
    }

    GameObject body(const std::string& token) {
        auto probe = probes_.find(token);
        if (probe != probes_.end()) {
            if (!probe->second.exists()) throw ScriptError{"probe " + token + " is gone"};
            return probe->second;
        }
        if (token == "Player" || token == "Enemy" || token == "Untagged") {
            auto it = anonymous_.find(token);
            if (it != anonymous_.end() && it->second.exists()) return it->second;
            GameObject o = makeProbe("probe:" + token, token, {});
            anonymous_[token] = o;
            return o;
        }
        return needObject(token);
    }

    GameObject makeProbe(const std::string& name, const std::string& tag, Vec3 at) {
        GameObject o = world_->createObject(name);
        o.setTag(tag);
        o.setPosition(at);
        o.add<RigidBody>().mass = 1;
        o.add<Collider>();
        o.dontDestroyOnLoad();
        return o;
    }

    // ---- values ----
    void assignField(const FieldRef& f, const std::string& value, const std::string& what) {
        switch (f.kind) {
            case FieldRef::Kind::Float:
                *static_cast<float*>(f.ptr) = float(number(value));
                break;
            case FieldRef::Kind::Int:
                *static_cast<int*>(f.ptr) = integer(value);
                break;
            case FieldRef::Kind::Bool:
                *static_cast<bool*>(f.ptr) = boolean(value);
                break;
            case FieldRef::Kind::String:
                *static_cast<std::string*>(f.ptr) = value;
                break;
            default:
                throw ScriptError{what + " is not a plain field"};
        }
    }

    /// `set`/`data` with a property, or a plain field without one.
    void applyChange(const Resolved& r, const std::vector<std::string>& v, const std::string& what) {
        if (v.empty()) throw ScriptError{"missing value for " + what};
        if (r.kind == Resolved::Kind::Field) {
            if (v.size() == 2 && v[0] == "value") return assignField(r.field, v[1], what);
            if (v.size() != 1) throw ScriptError{what + " is a plain field: one value"};
            return assignField(r.field, v[0], what);
        }
        const std::string& p = v[0];
        auto args = [&](size_t n) {
            if (v.size() != n + 1) throw ScriptError{p + " takes " + std::to_string(n) + " value(s)"};
        };
        GameObject o = r.asObject();
        if (p == "active") {
            args(1);
            o.setActive(boolean(v[1]));
        } else if (p == "position") {
            args(3);
            o.setPosition({float(number(v[1])), float(number(v[2])), float(number(v[3]))});
        } else if (p == "rotation") {
            args(3);
            o.setEulerAngles({float(number(v[1])), float(number(v[2])), float(number(v[3]))});
        } else if (p == "value") {
            args(1);
            if (auto* s = partFrom<Slider>(r)) s->setValueWithoutNotify(float(number(v[1])));
            else if (auto* i = partFrom<Image>(r)) i->setFillAmount(float(number(v[1])));
            else throw ScriptError{what + " has no slider or image"};
        } else if (p == "min" || p == "max") {
            args(1);
            auto* s = partFrom<Slider>(r);
            if (!s) throw ScriptError{what + " has no slider"};
            float x = float(number(v[1]));
            if (p == "min") s->setRange(x, s->maxValue());
            else s->setRange(s->minValue(), x);
        } else if (p == "interactable") {
            args(1);
            if (auto* b = partFrom<Button>(r)) b->interactable = boolean(v[1]);
            else if (auto* s = partFrom<Slider>(r)) s->interactable = boolean(v[1]);
            else throw ScriptError{what + " has no button"};
        } else if (p == "text") {
            args(1);
            auto* l = partFrom<TextLabel>(r);
            if (!l) throw ScriptError{what + " has no text label"};
            l->text = v[1];
        } else if (p == "kinematic") {
            args(1);
            auto* b = partFrom<RigidBody>(r);
            if (!b) throw ScriptError{what + " has no rigid body"};
            b->isKinematic = boolean(v[1]);
        } else if (p == "enabled") {
            args(2);
            bool on = boolean(v[2]);
            *enabledFlag(r, v[1], what) = on;
        } else if (p == "anim") {
            args(2);
            auto* a = partFrom<Animator>(r);
            if (!a) throw ScriptError{what + " has no animator"};
            if (!a->hasParameter(v[1])) throw ScriptError{what + " animator has no parameter " + v[1]};
            a->setBool(v[1], boolean(v[2]));
        } else {
            throw ScriptError{"unknown property " + p};
        }
    }

    template <class T>
    T* partFrom(const Resolved& r) {
        if (r.kind == Resolved::Kind::Part)
            if (auto* t = dynamic_cast<T*>(r.part)) return t;
        return partOf<T>(r.asObject());
    }

    bool* enabledFlag(const Resolved& r, const std::string& kind, const std::string& what) {
        if (kind == "label") {
            if (auto* l = partFrom<TextLabel>(r)) return &l->enabled;
        } else if (kind == "animator") {
            if (auto* a = partFrom<Animator>(r)) return &a->enabled;
        } else if (kind == "audio") {
            if (auto* a = partFrom<AudioSource>(r)) return &a->enabled;
        } else if (kind == "spline") {
            if (auto* s = partFrom<SplineFollower>(r)) return &s->enabled;
        } else if (kind == "behaviour") {
            if (r.kind == Resolved::Kind::Part)
                if (auto* b = dynamic_cast<Behaviour*>(r.part)) return &b->enabled;
        } else {
            throw ScriptError{"unknown part kind " + kind};
        }
        throw ScriptError{what + " has no " + kind};
    }

    // ---- scene data ----
    void checkDataTarget(const TargetPath& t) {
        if (t.absolute) return;
        if (!types_.has(t.head)) throw ScriptError{"unknown type " + t.head};
        auto proto = types_.prototype(t.head);
        // Check the names as far as the prototype can show them (arrays are empty there).
        FieldRef cur;
        bool onBehaviour = true;
        for (const Accessor& a : t.accessors) {
            if (a.index) return;
            FieldFinder finder(a.name);
            if (onBehaviour) {
                finder.self = proto.get();
                proto->reflect(finder);
            } else if (cur.kind == FieldRef::Kind::Record) {
                cur.reflect(cur.ptr, finder);
            } else {
                return;
            }
            if (!finder.found) throw ScriptError{t.head + " has no field " + a.name};
            cur = finder.result;
            onBehaviour = false;
            if (cur.kind == FieldRef::Kind::Part || cur.kind == FieldRef::Kind::Object) return;
        }
    }

    void applyData(const std::vector<GameObject>& roots) {
        if (data_.empty()) return;
        std::vector<Serial> made;
        std::function<void(GameObject)> collect = [&](GameObject o) {
            made.push_back(o.serial());
            for (GameObject c : o.children()) collect(c);
        };
        for (GameObject r : roots) collect(r);
        std::set<Serial> madeSet(made.begin(), made.end());
        for (const DataEntry& d : data_) {
            try {
                if (d.target.absolute) {
                    Resolved r = resolve(d.target.text);
                    if (r.kind != Resolved::Kind::Nothing && madeSet.count(r.asObject().serial()))
                        applyChange(r, d.values, d.target.text);
                    continue;
                }
                for (Behaviour* b : world_->behavioursOfType(d.target.head)) {
                    if (!madeSet.count(b->gameObject().serial())) continue;
                    Resolved r = walk(b, d.target);
                    if (r.kind == Resolved::Kind::Nothing) continue;
                    applyChange(r, d.values, d.target.text);
                }
            } catch (const ScriptError& e) {
                if (dataError_.empty())
                    dataError_ = e.reason + " (scene data of line " + std::to_string(d.line) + ")";
            }
        }
    }

    // ---- expectations ----
    [[noreturn]] void fail(const std::vector<std::string>& t, const std::string& found) {
        std::string expected;
        for (size_t i = 1; i < t.size(); ++i) {
            const std::string& s = t[i];
            bool needsQuotes = s.empty() || s.find_first_of(" \t\"#") != std::string::npos ||
                               (i + 1 == t.size() && lastQuoted_);
            expected += (i > 1 ? " " : "") + (needsQuotes ? quote(s) : s);
        }
        throw ExpectFailure{expected, found};
    }

    void expect(const std::vector<std::string>& t) {
        if (t.size() < 2) throw ScriptError{"expect what?"};
        const std::string& what = t[1];
        auto want = [&](size_t n) {
            if (t.size() != n) throw ScriptError{"expect " + what + ": wrong number of values"};
        };
        if (what == "scene") {
            want(3);
            if (world_->activeSceneName() != t[2]) fail(t, quote(world_->activeSceneName()));
            return;
        }
        if (what == "timescale") {
            want(3);
            if (std::abs(world_->timeScale() - number(t[2])) > 1e-4) fail(t, fmt(world_->timeScale()));
            return;
        }
        if (what == "volume") {
            want(3);
            if (std::abs(world_->listenerVolume() - number(t[2])) > 1e-4)
                fail(t, fmt(world_->listenerVolume()));
            return;
        }
        if (what == "store") {
            want(4);
            const std::string& key = t[2];
            if (t[3] == "absent") {
                if (store_->hasKey(key)) fail(t, "present");
                return;
            }
            if (!store_->hasKey(key)) fail(t, "absent");
            double v = number(t[3]);
            int iv = store_->getInt(key, INT32_MIN);
            float fv = store_->getFloat(key, NAN);
            double have = std::isnan(fv) ? double(iv) : double(fv);
            if (std::isnan(fv) && iv == INT32_MIN && store_->getInt(key, 0) != INT32_MIN) have = NAN;
            if (!(std::abs(have - v) <= 1e-4)) fail(t, fmt(have));
            return;
        }
        if (what == "trace" || what == "none" || what == "count") {
            const auto& lines = world_->trace().lines();
            if (what == "trace") {
                want(3);
                for (size_t i = cursor_; i < lines.size(); ++i) {
                    if (globMatch(t[2], lines[i])) {
                        cursor_ = i + 1;
                        return;
                    }
                }
                fail(t, "no such line after the cursor");
            }
            if (what == "none") {
                want(3);
                for (size_t i = cursor_; i < lines.size(); ++i)
                    if (globMatch(t[2], lines[i])) fail(t, quote(lines[i]));
                return;
            }
            want(4);
            int n = 0;
            for (size_t i = cursor_; i < lines.size(); ++i)
                if (globMatch(t[2], lines[i])) ++n;
            if (n != integer(t[3])) fail(t, std::to_string(n));
            return;
        }
        if (what == "sdk") {
            want(5);
            AdFormat format;
            if (!parseAdFormat(t[2], format)) throw ScriptError{"unknown ad format " + t[2]};
            bool b = boolean(t[4]);
            bool have;
            if (t[3] == "ready") have = ads_->holdsLoaded(format);
            else if (t[3] == "visible") have = ads_->viewVisible(format);
            else throw ScriptError{"expect sdk: ready or visible"};
            if (have != b) fail(t, fmtBool(have));
            return;
        }

        // expect TARGET ...
        if (t.size() < 3) throw ScriptError{"expect " + what + ": what about it?"};
        const std::string& prop = t[2];
        Resolved r = resolve(what);
        if (prop == "exists") {
            want(4);
            bool b = boolean(t[3]);
            bool have = r.kind != Resolved::Kind::Nothing;
            if (have != b) fail(t, fmtBool(have));
            return;
        }
        if (r.kind == Resolved::Kind::Nothing) fail(t, r.why);
        GameObject o = r.asObject();
        if (prop == "active") {
            want(4);
            if (!o.exists()) throw ScriptError{what + " is not a scene object"};
            if (o.activeSelf() != boolean(t[3])) fail(t, fmtBool(o.activeSelf()));
        } else if (prop == "text") {
            want(4);
            auto* l = partFrom<TextLabel>(r);
            if (!l) throw ScriptError{what + " has no text label"};
            if (l->text != t[3]) fail(t, quote(l->text));
        } else if (prop == "value") {
            want(4);
            double x = number(t[3]);
            double have;
            if (r.kind == Resolved::Kind::Field) {
                if (r.field.kind == FieldRef::Kind::Float) have = *static_cast<float*>(r.field.ptr);
                else if (r.field.kind == FieldRef::Kind::Int) have = *static_cast<int*>(r.field.ptr);
                else throw ScriptError{what + " is not a number"};
            } else if (auto* s = partFrom<Slider>(r)) {
                have = s->value();
            } else if (auto* i = partFrom<Image>(r)) {
                have = i->fillAmount;
            } else {
                throw ScriptError{what + " has no slider or image"};
            }
            if (std::abs(have - x) > 1e-4) fail(t, fmt(have));
        } else if (prop == "is") {
            want(4);
            if (r.kind != Resolved::Kind::Field) throw ScriptError{what + " is not a plain field"};
            const FieldRef& f = r.field;
            switch (f.kind) {
                case FieldRef::Kind::Float: {
                    double have = *static_cast<float*>(f.ptr);
                    if (std::abs(have - number(t[3])) > 1e-4) fail(t, fmt(have));
                    break;
                }
                case FieldRef::Kind::Int: {
                    double have = *static_cast<int*>(f.ptr);
                    if (std::abs(have - number(t[3])) > 1e-4) fail(t, fmt(have));
                    break;
                }
                case FieldRef::Kind::Bool: {
                    bool have = *static_cast<bool*>(f.ptr);
                    if (have != boolean(t[3])) fail(t, fmtBool(have));
                    break;
                }
                case FieldRef::Kind::String: {
                    const std::string& have = *static_cast<std::string*>(f.ptr);
                    if (have != t[3]) fail(t, quote(have));
                    break;
                }
                default:
                    throw ScriptError{what + " is not a plain field"};
            }
        } else if (prop == "interactable") {
            want(4);
            bool have;
            if (auto* b = partFrom<Button>(r)) have = b->interactable;
            else if (auto* s = partFrom<Slider>(r)) have = s->interactable;
            else throw ScriptError{what + " has no button"};
            if (have != boolean(t[3])) fail(t, fmtBool(have));
        } else if (prop == "enabled") {
            want(5);
            bool have = *enabledFlag(r, t[3], what);
            if (have != boolean(t[4])) fail(t, fmtBool(have));
        } else if (prop == "anim") {
            want(5);
            auto* a = partFrom<Animator>(r);
            if (!a) throw ScriptError{what + " has no animator"};
            if (!a->hasParameter(t[3])) throw ScriptError{what + " animator has no parameter " + t[3]};
            bool have = a->getBool(t[3]);
            if (have != boolean(t[4])) fail(t, fmtBool(have));
        } else if (prop == "kinematic") {
            want(4);
            auto* b = partFrom<RigidBody>(r);
            if (!b) throw ScriptError{what + " has no rigid body"};
            if (b->isKinematic != boolean(t[3])) fail(t, fmtBool(b->isKinematic));
        } else if (prop == "color") {
            want(7);
            auto* l = partFrom<TextLabel>(r);
            if (!l) throw ScriptError{what + " has no text label"};
            for (int i = 0; i < 4; ++i) {
                if (std::abs(l->color[i] - number(t[size_t(3 + i)])) > 1e-4)
                    fail(t, fmt(l->color[0]) + " " + fmt(l->color[1]) + " " + fmt(l->color[2]) +
                                " " + fmt(l->color[3]));
            }
        } else if (prop == "position") {
            want(6);
            if (!o.exists()) throw ScriptError{what + " is not a scene object"};
            Vec3 p = o.position();
            Vec3 w{float(number(t[3])), float(number(t[4])), float(number(t[5]))};
            if ((p - w).length() > 1e-3f && (std::abs(p.x - w.x) > 1e-3f || std::abs(p.y - w.y) > 1e-3f ||
                                              std::abs(p.z - w.z) > 1e-3f))
                fail(t, fmt(p.x) + " " + fmt(p.y) + " " + fmt(p.z));
        } else if (prop == "rotation") {
            want(6);
            if (!o.exists()) throw ScriptError{what + " is not a scene object"};
            Quat want = Quat::fromEuler({float(number(t[3])), float(number(t[4])), float(number(t[5]))});
            if (angleBetween(want, o.rotation()) > 1e-3) {
                Vec3 e = o.eulerAngles();
                fail(t, fmt(e.x) + " " + fmt(e.y) + " " + fmt(e.z));
            }
        } else if (prop == "force") {
            want(6);
            auto* b = partFrom<RigidBody>(r);
            if (!b) throw ScriptError{what + " has no rigid body"};
            Vec3 f = b->totalForceAdded;
            Vec3 w{float(number(t[3])), float(number(t[4])), float(number(t[5]))};
            if (std::abs(f.x - w.x) > 1e-4f || std::abs(f.y - w.y) > 1e-4f || std::abs(f.z - w.z) > 1e-4f)
                fail(t, fmt(f.x) + " " + fmt(f.y) + " " + fmt(f.z));
        } else {
            throw ScriptError{"unknown expectation " + prop};
        }
    }

    // ---- commands ----
    void frames(int64_t n) {
        for (int64_t i = 0; i < n; ++i) world_->runFrame();
    }

    static std::vector<std::string> tail(const std::vector<std::string>& t, size_t from) {
        return std::vector<std::string>(t.begin() + long(std::min(from, t.size())), t.end());
    }

    void execute(const std::vector<std::string>& t, bool quotedLast) {
        lastQuoted_ = quotedLast;
        const std::string& c = t[0];
        auto want = [&](size_t lo, size_t hi) {
            if (t.size() < lo || t.size() > hi) throw ScriptError{c + ": wrong number of arguments"};
        };
        if (c == "expect") return expect(t);
        if (c == "mark") {
            want(1, 1);
            cursor_ = world_->trace().lines().size();
        } else if (c == "store") {
            want(2, 4);
            if (t[1] == "clear") {
                want(2, 2);
                store_->clear();
            } else if (t[1] == "int") {
                want(4, 4);
                store_->setInt(t[2], integer(t[3]));
            } else if (t[1] == "float") {
                want(4, 4);
                store_->setFloat(t[2], float(number(t[3])));
            } else {
                throw ScriptError{"store int|float|clear"};
            }
        } else if (c == "online" || c == "offline") {
            want(1, 1);
            online_ = c == "online";
        } else if (c == "fps") {
            want(2, 2);
            double f = number(t[1]);
            if (f <= 0 || f > 100000) throw ScriptError{"fps must be positive"};
            world_->setFps(f);
        } else if (c == "data") {
            if (t.size() < 3) throw ScriptError{"data TARGET VALUE..."};
            DataEntry d{line_, parseTarget(t[1]), tail(t, 2)};
            checkDataTarget(d.target);
            data_.push_back(std::move(d));
        } else if (c == "set") {
            if (t.size() < 3) throw ScriptError{"set TARGET VALUE..."};
            applyChange(need(t[1]), tail(t, 2), t[1]);
        } else if (c == "body") {
            want(6, 6);
            if (probes_.count(t[1])) throw ScriptError{"probe " + t[1] + " exists already"};
            probes_[t[1]] = makeProbe(t[1], t[2], {float(number(t[3])), float(number(t[4])), float(number(t[5]))});
        } else if (c == "physics") {
            want(2, 2);
            physics_ = boolean(t[1]);
        } else if (c == "start") {
            want(1, 2);
            launch(t.size() == 2 ? t[1] : "Splash");
        } else if (c == "stop" || c == "crash") {
            want(1, 1);
            world_->resetForRelaunch();
            if (c == "crash") {
                // Nothing is saved on the way down: reopen the store from what the disk kept.
                store_.reset();
                openStore();
            }
            plugServices();
            launched_ = false;
            probes_.clear();
            anonymous_.clear();
        } else if (c == "frame") {
            want(1, 2);
            int64_t n = t.size() == 2 ? integer(t[1]) : 1;
            if (n < 0) throw ScriptError{"frame count must not be negative"};
            frames(n);
        } else if (c == "wait") {
            want(2, 2);
            double s = number(t[1]);
            if (s < 0) throw ScriptError{"wait must not be negative"};
            double product = s * world_->fps();
            double rounded = std::round(product);
            int64_t n = std::abs(product - rounded) <= 1e-6 ? int64_t(rounded) : int64_t(std::ceil(product));
            frames(n);
        } else if (c == "pause" || c == "resume") {
            want(1, 1);
            world_->applicationPause(c == "pause");
        } else if (c == "call") {
            if (t.size() < 2) throw ScriptError{"call TARGET.OP [ARGS...]"};
            size_t dot = t[1].rfind('.');
            if (dot == std::string::npos) throw ScriptError{"call TARGET.OP"};
            Behaviour* b = needBehaviour(t[1].substr(0, dot));
            std::string op = t[1].substr(dot + 1);
            OpFinder finder(op);
            finder.self = b;
            b->reflect(finder);
            if (!finder.found) throw ScriptError{std::string(b->typeName()) + " has no operation " + op};
            std::vector<Arg> args;
            if (t.size() - 2 != finder.result.arity)
                throw ScriptError{op + " takes " + std::to_string(finder.result.arity) + " argument(s)"};
            for (size_t i = 2; i < t.size(); ++i) {
                char k = finder.result.argKinds[i - 2];
                if (k == 'i') args.emplace_back(integer(t[i]));
                else if (k == 'f') args.emplace_back(float(number(t[i])));
                else if (k == 'b') args.emplace_back(boolean(t[i]));
                else args.emplace_back(t[i]);
            }
            finder.result.invoke(args);
        } else if (c == "press") {
            want(2, 2);
            auto* b = needPart<Button>(t[1], "button");
            if (b->gameObject().activeInHierarchy() && b->interactable) b->click();
        } else if (c == "slide") {
            want(3, 3);
            auto* s = needPart<Slider>(t[1], "slider");
            float x = float(number(t[2]));
            if (s->gameObject().activeInHierarchy() && s->interactable) s->setValue(x);
        } else if (c == "pointer") {
            want(3, 3);
            GameObject o = needObject(t[2]);
            if (t[1] != "down" && t[1] != "up") throw ScriptError{"pointer down|up TARGET"};
            if (!o.activeInHierarchy()) return;
            std::vector<Serial> parts;
            for (auto& comp : world_->object(o.serial())->components) parts.push_back(comp->serial());
            for (Serial p : parts) {
                auto* b = dynamic_cast<Behaviour*>(world_->component(p));
                if (!b || !b->enabled || !o.activeInHierarchy()) continue;
                if (t[1] == "down") b->onPointerDown();
                else b->onPointerUp();
            }
        } else if (c == "touch") {
            want(5, 5);
            static const std::map<std::string, TouchPhase> phases{
                {"began", TouchPhase::Began},         {"moved", TouchPhase::Moved},
                {"stationary", TouchPhase::Stationary}, {"ended", TouchPhase::Ended},
                {"canceled", TouchPhase::Canceled}};
            auto ph = phases.find(t[1]);
            if (ph == phases.end()) throw ScriptError{"unknown touch phase " + t[1]};
            int finger = integer(t[2]);
            if (!world_->input().report(finger, ph->second, {float(number(t[3])), float(number(t[4]))}))
                throw ScriptError{"finger " + t[2] + " already has a touch for this frame"};
        } else if (c == "enter" || c == "exit" || c == "collide") {
            want(2, 3);
            GameObject target = needObject(t[1]);
            GameObject b = body(t.size() == 3 ? t[2] : "Player");
            if (c == "enter") world_->triggerEnter(target, b);
            else if (c == "exit") world_->triggerExit(target, b);
            else world_->collide(target, b);
        } else if (c == "sdk") {
            sdkCommand(t);
        } else {
            throw ScriptError{"unknown command " + c};
        }
    }

    void sdkCommand(const std::vector<std::string>& t) {
        if (t.size() < 2) throw ScriptError{"sdk what?"};
        const std::string& s = t[1];
        auto format = [&](size_t i) {
            if (t.size() <= i) throw ScriptError{"sdk " + s + ": which format?"};
            AdFormat f;
            if (!parseAdFormat(t[i], f)) throw ScriptError{"unknown ad format " + t[i]};
            return f;
        };
        auto want = [&](size_t n) {
            if (t.size() != n) throw ScriptError{"sdk " + s + ": wrong number of arguments"};
        };
        if (s == "latency") {
            want(3);
            double l = number(t[2]);
            if (l < 0) throw ScriptError{"latency must not be negative"};
            adSettings_.latencySeconds = l;
        } else if (s == "fail") {
            want(4);
            int n = integer(t[3]);
            if (n < 0) throw ScriptError{"fail count must not be negative"};
            adSettings_.failNext[size_t(format(2))] = n;
        } else if (s == "fill") {
            want(4);
            adSettings_.fill[size_t(format(2))] = boolean(t[3]);
        } else if (s == "autoclose") {
            want(3);
            adSettings_.autoClose = boolean(t[2]);
        } else if (s == "close") {
            want(3);
            ads_->close(format(2));
        } else if (s == "reward") {
            want(2);
            ads_->grantReward();
        } else if (s == "displayfail") {
            want(3);
            adSettings_.displayFailNext[size_t(format(2))] += 1;
        } else if (s == "init") {
            want(3);
            adSettings_.autoInitialise = boolean(t[2]);
        } else if (s == "initialised") {
            want(2);
            ads_->reportInitialised();
        } else {
            throw ScriptError{"unknown sdk command " + s};
        }
    }

    std::string name_;
    ScenarioOptions options_;
    std::ostream& traceOut_;
    TypeRegistry types_;
    std::filesystem::path folder_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<World> world_;
    std::unique_ptr<HeadlessApp> app_;
    std::unique_ptr<SimulatedAdNetwork> ads_;
    SimulatedAdSettings adSettings_;
    bool online_ = true;
    bool physics_ = false;
    bool launched_ = false;
    bool lastQuoted_ = false;
    int line_ = 0;
    size_t cursor_ = 0;
    std::vector<DataEntry> data_;
    std::string dataError_;
    std::map<std::string, GameObject> probes_;
    std::map<std::string, GameObject> anonymous_;
};

}  // namespace

ScenarioResult runScenarioText(const std::string& name, const std::string& text,
                               const ScenarioOptions& options, std::ostream& traceOut) {
    try {
        Runner runner(name, options, traceOut);
        return runner.run(text);
    } catch (const ScriptError& e) {
        return {false, name + ":0: " + e.reason};
    }
}

ScenarioResult runScenarioFile(const std::filesystem::path& file, const ScenarioOptions& options,
                               std::ostream& traceOut) {
    std::ifstream in(file);
    if (!in) return {false, file.string() + ":0: cannot read the file"};
    std::stringstream ss;
    ss << in.rdbuf();
    return runScenarioText(file.string(), ss.str(), options, traceOut);
}

int runScenarios(const std::vector<std::string>& files, const ScenarioOptions& options,
                 std::ostream& out) {
    int passed = 0, failed = 0;
    for (const std::string& f : files) {
        ScenarioResult r = runScenarioFile(f, options, out);
        if (r.passed) {
            ++passed;
        } else {
            ++failed;
            out << r.message << "\n";
        }
    }
    out << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace app
