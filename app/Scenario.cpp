#include "app/Scenario.h"

#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <variant>

#include "platform/KeyValueStore.h"
#include "platform/PlayerInput.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/headless/HeadlessApp.h"
#include "platform/headless/SimulatedAdNetwork.h"
#include "platform/physics/PhysicsSimulation.h"
#include "scenes/Scenes.h"

namespace app {

using namespace engine;

namespace {

/// What stops a script at its line: its own mistake (a reason) or an expectation that did
/// not hold. Only the first counts; every step checks it before it changes anything, so a
/// half-read line never acts.
class Problem {
public:
    explicit operator bool() const { return set_; }
    /// A script error; returns false so that a check can end with `return p.fail(...)`.
    bool fail(std::string reason) {
        if (!set_) {
            set_ = true;
            reason_ = std::move(reason);
        }
        return false;
    }
    bool unmet(std::string expected, std::string found) {
        if (!set_) {
            set_ = true;
            expectation_ = true;
            reason_ = std::move(expected);
            found_ = std::move(found);
        }
        return false;
    }
    /// "reason" or "expected — found".
    std::string text() const { return expectation_ ? reason_ + " \u2014 " + found_ : reason_; }
    void clear() { *this = Problem(); }
    bool isExpectation() const { return expectation_; }

private:
    bool set_ = false;
    bool expectation_ = false;
    std::string reason_;
    std::string found_;
};

// ---------------------------------------------------------------- lexing

std::vector<std::string> tokenize(const std::string& line, bool& quotedLast, Problem& p) {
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
                if (d == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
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
            if (!closed) {
                p.fail("unterminated quote");
                return {};
            }
            out.push_back(tok);
            quotedLast = true;
            continue;
        }
        std::string tok;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
               line[i] != '#') {
            tok += line[i];
            ++i;
        }
        out.push_back(tok);
        quotedLast = false;
    }
    return out;
}

/// A decimal number: an optional sign, digits with an optional fraction, an optional
/// exponent. No hexadecimal, no "inf" or "nan", no blanks.
bool isDecimal(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    return i == n;
}

bool parseNumber(const std::string& s, double& out) {
    if (!isDecimal(s)) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

/// The number a token holds; 0 and a problem when it holds none.
double number(const std::string& s, Problem& p) {
    double v = 0;
    if (!parseNumber(s, v)) {
        p.fail("bad number \"" + s + "\"");
        return 0;
    }
    return v;
}

float numberF(const std::string& s, Problem& p) {
    return float(number(s, p));
}

int integer(const std::string& s, Problem& p) {
    double v = 0;
    if (!parseNumber(s, v)) {
        p.fail("bad number \"" + s + "\"");
        return 0;
    }
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
        p.fail("bad integer \"" + s + "\"");
        return 0;
    }
    return int(v);
}

bool boolean(const std::string& s, Problem& p) {
    if (s == "true" || s == "yes" || s == "on") return true;
    if (s == "false" || s == "no" || s == "off") return false;
    p.fail("bad boolean \"" + s + "\"");
    return false;
}

/// The most frames one `frame` or `wait` runs: far beyond any session (46 hours at 60 fps),
/// and short of a mistyped count that would keep the runner busy for days.
constexpr int64_t kMaxFramesPerCommand = 10'000'000;

bool isPlainKind(FieldRef::Kind k) {
    return k == FieldRef::Kind::Float || k == FieldRef::Kind::Int || k == FieldRef::Kind::Bool ||
           k == FieldRef::Kind::String || k == FieldRef::Kind::IntProperty;
}

/// The properties `set` and `data` know, with what each takes: b a flag, n a number, s any
/// text, k a part kind, p an animator parameter name.
struct PropertySpec {
    const char* name;
    const char* args;
};
constexpr PropertySpec kProperties[] = {
    {"active", "b"},    {"position", "nnn"}, {"rotation", "nnn"},   {"value", "n"},
    {"min", "n"},       {"max", "n"},        {"interactable", "b"}, {"text", "s"},
    {"kinematic", "b"}, {"enabled", "kb"},   {"anim", "pb"},
};

const PropertySpec* findProperty(const std::string& name) {
    for (const PropertySpec& p : kProperties)
        if (name == p.name) return &p;
    return nullptr;
}

/// The tags a bare word in `enter`, `exit` and `collide` names an anonymous probe by.
bool isTagWord(const std::string& s) {
    return s == "Player" || s == "Enemy" || s == "Untagged";
}

bool isPartKind(const std::string& k) {
    return k == "label" || k == "animator" || k == "audio" || k == "spline" || k == "behaviour";
}

/// Checks a property change's shape and values before anything is touched.
bool checkProperty(const std::vector<std::string>& v, Problem& p) {
    const PropertySpec* spec = findProperty(v[0]);
    if (!spec) return p.fail("unknown property " + v[0]);
    size_t n = std::char_traits<char>::length(spec->args);
    if (v.size() != n + 1) return p.fail(v[0] + " takes " + std::to_string(n) + " value(s)");
    for (size_t i = 0; i < n; ++i) {
        const std::string& x = v[i + 1];
        switch (spec->args[i]) {
            case 'b':
                boolean(x, p);
                break;
            case 'n':
                number(x, p);
                break;
            case 'k':
                if (!isPartKind(x)) p.fail("unknown part kind " + x);
                break;
            default:
                break;
        }
    }
    return !p;
}

bool checkPlainValue(FieldRef::Kind kind, const std::string& value, Problem& p) {
    switch (kind) {
        case FieldRef::Kind::Float:
            number(value, p);
            break;
        case FieldRef::Kind::Int:
        case FieldRef::Kind::IntProperty:
            integer(value, p);
            break;
        case FieldRef::Kind::Bool:
            boolean(value, p);
            break;
        default:
            break;
    }
    return !p;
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
std::string fmtBool(bool b) {
    return b ? "true" : "false";
}
/// A token as a script would write it: in quotes, with its quotes and backslashes escaped.
std::string quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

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

TargetPath parseTarget(const std::string& text, Problem& p) {
    TargetPath t;
    t.text = text;
    if (text.empty()) {
        p.fail("empty target");
        return t;
    }
    if (text[0] == '/') {
        t.absolute = true;
        std::stringstream ss(text.substr(1));
        std::string part;
        while (std::getline(ss, part, '/')) {
            if (part.empty()) {
                p.fail("bad target path " + text);
                return t;
            }
            t.absoluteNames.push_back(part);
        }
        if (t.absoluteNames.empty()) p.fail("bad target path " + text);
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
        if (parts[i].empty()) {
            p.fail("bad target " + text);
            return t;
        }
        t.children.push_back(parts[i]);
    }
    const std::string& first = parts[0];
    size_t i = 0;
    while (i < first.size() && first[i] != '.' && first[i] != '[') t.head += first[i++];
    if (t.head.empty()) {
        p.fail("bad target " + text);
        return t;
    }
    while (i < first.size()) {
        if (first[i] == '.') {
            ++i;
            Accessor a;
            while (i < first.size() && first[i] != '.' && first[i] != '[') a.name += first[i++];
            if (a.name.empty()) {
                p.fail("bad target " + text);
                return t;
            }
            t.accessors.push_back(a);
        } else if (first[i] == '[') {
            size_t close = first.find(']', i);
            if (close == std::string::npos) {
                p.fail("bad target " + text);
                return t;
            }
            std::string idx = first.substr(i + 1, close - i - 1);
            Accessor a;
            a.index = true;
            double v = 0;
            if (!parseNumber(idx, v) || v < 0 || v != std::floor(v) || v > 1e9) {
                p.fail("bad index in " + text);
                return t;
            }
            a.at = size_t(v);
            t.accessors.push_back(a);
            i = close + 1;
        } else {
            p.fail("bad target " + text);
            return t;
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
    std::string why;          // for Nothing: what was missing
    bool noneActive = false;  // Nothing because none of a type's instances is active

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

/// Walks accessors and child names from a behaviour. A name the tables do not have is the
/// script's error; an empty handle, a short array or a missing child resolve to nothing.
Resolved walk(Behaviour* start, const TargetPath& t, Problem& p) {
    Resolved cur;
    cur.kind = Resolved::Kind::Part;
    cur.part = start;
    for (const Accessor& a : t.accessors) {
        if (a.index) {
            if (cur.kind != Resolved::Kind::Field || cur.field.kind != FieldRef::Kind::Array) {
                p.fail(t.text + ": [" + std::to_string(a.at) +
                       "] on something that is not an array");
                return nothing("");
            }
            size_t n = cur.field.size(cur.field.ptr);
            if (a.at >= n)
                return nothing(t.text + ": index " + std::to_string(a.at) + " past the " +
                               std::to_string(n) + " entries");
            cur.field = cur.field.element(cur.field.ptr, a.at);
        } else {
            FieldFinder finder(a.name);
            if (cur.kind == Resolved::Kind::Part) {
                auto* b = dynamic_cast<Behaviour*>(cur.part);
                if (!b) {
                    p.fail(t.text + ": ." + a.name + " on a part that has no fields");
                    return nothing("");
                }
                finder.self = b;
                b->reflect(finder);
                if (!finder.found) {
                    p.fail(t.text + ": " + b->typeName() + " has no field " + a.name);
                    return nothing("");
                }
            } else if (cur.kind == Resolved::Kind::Field &&
                       cur.field.kind == FieldRef::Kind::Record) {
                cur.field.reflect(cur.field.ptr, finder);
                if (!finder.found) {
                    p.fail(t.text + ": the record has no field " + a.name);
                    return nothing("");
                }
            } else {
                p.fail(t.text + ": ." + a.name + " on something that has no fields");
                return nothing("");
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
        if (!o.exists()) {
            p.fail(t.text + ": /" + child + " on something that is not an object");
            return nothing("");
        }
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
            // Flushed line by line, so a watcher sees each line as it happens.
            world_->trace().setListener([this](std::string_view l) {
                traceOut_ << l << "\n" << std::flush;
            });
        app_ = std::make_unique<HeadlessApp>(world_->trace(), online_);
        world_->setObjectsMadeHook(
            [this](const std::vector<GameObject>& roots) { applyData(roots); });
        plugServices();
    }

    ~Runner() {
        world_.reset();
        physics_.reset();
        ads_.reset();
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    ScenarioResult run(const std::string& text) {
        ScenarioResult result;
        if (!store_) {
            result.passed = false;
            result.message = name_ + ":0: " + p_.text();
            return result;
        }
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            line_ = number;
            p_.clear();
            bool quotedLast = false;
            auto tokens = tokenize(line, quotedLast, p_);
            if (!p_ && !tokens.empty()) {
                // A command is one operation: its writes reach the disk together before the
                // next command (a `crash` keeps them). `crash` itself reopens the store.
                KeyValueStore* writing = store_.get();
                writing->beginOperation();
                execute(tokens, quotedLast);
                if (store_.get() == writing) writing->endOperation();
            }
            if (p_) {
                result.passed = false;
                result.message = name_ + ":" + std::to_string(number) + ": " + p_.text();
                return result;
            }
        }
        return result;
    }

private:
    // ---- set-up of a launch ----
    void openStore() {
        std::string failure;
        store_ = KeyValueStore::open(
            folder_,
            [this](std::string_view l) {
                if (world_) world_->logError(l);
            },
            &failure);
        if (!store_) p_.fail("cannot open a key-value store: " + failure);
    }

    void plugServices() {
        FrameClock clock{[this] { return world_->currentFrame(); },
                         [this] { return world_->fps(); }};
        ads_ = std::make_unique<SimulatedAdNetwork>(world_->trace(), clock, adSettings_);
        world_->setServices({store_.get(), ads_.get(), app_.get()});
    }

    void launch(const std::string& scene) {
        if (!world_->scenes().find(scene)) {
            p_.fail("unknown scene " + scene);
            return;
        }
        // A second start without stop: the running app ends first.
        if (launched_) relaunchReset();
        launched_ = true;
        world_->launch([](World& w) { scenes::makeLaunchObjects(w, scenes::AdSettings{}); }, scene);
    }

    /// The app ends (stop, crash or a second start): nothing survives but the store and the
    /// script's own settings.
    void relaunchReset() {
        world_->resetForRelaunch();
        if (physics_) physics_->reset();
        plugServices();
        launched_ = false;
        // Probe names stay known and read as gone, until a new `body` makes them again.
        anonymous_.clear();
    }

    // ---- targets ----
    /// What a target names now; nothing (with the reason in `why`) when it names nothing
    /// that exists, and a problem when the script named something that cannot be.
    /// `noneActiveIsNothing`: a type with several instances none of which is active in the
    /// hierarchy names nothing (for `expect ... exists`, where "is there one to speak of" is
    /// the question) instead of being the script's error.
    Resolved resolve(const std::string& text, bool noneActiveIsNothing = false) {
        TargetPath t = parseTarget(text, p_);
        if (p_) return nothing("");
        if (t.absolute) {
            GameObject at;
            for (GameObject r : world_->roots())
                if (r.name() == t.absoluteNames[0]) {
                    at = r;
                    break;
                }
            for (size_t i = 1; at.exists() && i < t.absoluteNames.size(); ++i)
                at = childNamed(at, t.absoluteNames[i]);
            if (!at.exists()) return nothing("no object " + text);
            Resolved r;
            r.kind = Resolved::Kind::Object;
            r.object = at;
            return r;
        }
        if (t.accessors.empty()) {
            auto probe = probes_.find(t.head);
            if (probe != probes_.end()) {
                if (!probe->second.exists()) return nothing("probe " + t.head + " is gone");
                Resolved r;
                r.kind = Resolved::Kind::Object;
                r.object = probe->second;
                for (const std::string& child : t.children) {
                    r.object = childNamed(r.object, child);
                    if (!r.object.exists()) return nothing(text + ": no child " + child);
                }
                return r;
            }
        }
        if (t.accessors.empty() && t.children.empty() && isTagWord(t.head) && !types_.has(t.head)) {
            // The anonymous probe a bare tag word stands for in `enter`, `exit` and `collide`.
            auto it = anonymous_.find(t.head);
            if (it == anonymous_.end() || !it->second.exists())
                return nothing("no anonymous " + t.head + " probe");
            Resolved r;
            r.kind = Resolved::Kind::Object;
            r.object = it->second;
            return r;
        }
        auto candidates = world_->behavioursOfType(t.head);
        if (candidates.empty()) {
            if (!types_.has(t.head)) {
                p_.fail("unknown target " + text);
                return nothing("");
            }
            checkNames(t);  // a misspelt field is the script's error, instance or not
            return nothing("no " + t.head + " in the loaded scenes");
        }
        Behaviour* chosen = nullptr;
        if (candidates.size() == 1) {
            chosen = candidates[0];
        } else {
            std::vector<Behaviour*> active;
            for (Behaviour* b : candidates)
                if (b->gameObject().activeInHierarchy()) active.push_back(b);
            if (active.size() != 1) {
                std::string list;
                for (Behaviour* b : candidates)
                    list += (list.empty() ? "" : ", ") + objectPath(b->gameObject());
                if (active.empty()) {
                    std::string why = "none of the " + std::to_string(candidates.size()) + " " +
                                      t.head + " is active: " + list;
                    if (noneActiveIsNothing) {
                        Resolved r = nothing(why);
                        r.noneActive = true;
                        return r;
                    }
                    p_.fail(text + ": " + why);
                } else {
                    p_.fail(text + " is ambiguous: " + list);
                }
                return nothing("");
            }
            chosen = active[0];
        }
        return walk(chosen, t, p_);
    }

    static GameObject childNamed(GameObject o, const std::string& name) {
        for (GameObject c : o.children())
            if (c.name() == name) return c;
        return {};
    }

    static std::string objectPath(GameObject o) {
        std::string p;
        for (GameObject at = o; at.exists(); at = at.parent()) p = "/" + at.name() + p;
        return p;
    }

    /// A target that must name something that exists.
    Resolved need(const std::string& text) {
        Resolved r = resolve(text);
        if (!p_ && r.kind == Resolved::Kind::Nothing) p_.fail(r.why);
        return r;
    }

    GameObject needObject(const std::string& text) {
        Resolved r = need(text);
        if (p_) return {};
        GameObject o = r.asObject();
        if (!o.exists()) p_.fail(text + " is not a scene object");
        return o;
    }

    template <class T>
    T* needPart(const std::string& text, const char* kind) {
        Resolved r = need(text);
        if (p_) return nullptr;
        T* t = partFrom<T>(r);
        if (!t) p_.fail(text + " has no " + kind);
        return t;
    }

    /// The behaviour whose operation `call` runs: the target itself, or for a scene object
    /// (or another part) the first behaviour on that object that has the operation.
    Behaviour* operationOwner(const std::string& text, const std::string& op) {
        Resolved r = need(text);
        if (p_) return nullptr;
        if (r.kind == Resolved::Kind::Part)
            if (auto* b = dynamic_cast<Behaviour*>(r.part)) return b;
        GameObject o = r.asObject();
        if (!o.exists()) {
            p_.fail(text + " is not a behaviour or a scene object");
            return nullptr;
        }
        for (auto& part : world_->object(o.serial())->components) {
            auto* b = dynamic_cast<Behaviour*>(part.get());
            if (!b) continue;
            OpFinder finder(op);
            finder.self = b;
            b->reflect(finder);
            if (finder.found) return b;
        }
        p_.fail(text + " has no behaviour with an operation " + op);
        return nullptr;
    }

    GameObject body(const std::string& token) {
        auto probe = probes_.find(token);
        if (probe != probes_.end()) {
            if (!probe->second.exists()) p_.fail("probe " + token + " is gone");
            return probe->second;
        }
        if (isTagWord(token)) {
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
            case FieldRef::Kind::Float: {
                float x = numberF(value, p_);
                if (!p_) *static_cast<float*>(f.ptr) = x;
                break;
            }
            case FieldRef::Kind::Int: {
                int x = integer(value, p_);
                if (!p_) *static_cast<int*>(f.ptr) = x;
                break;
            }
            case FieldRef::Kind::Bool: {
                bool x = boolean(value, p_);
                if (!p_) *static_cast<bool*>(f.ptr) = x;
                break;
            }
            case FieldRef::Kind::String:
                *static_cast<std::string*>(f.ptr) = value;
                break;
            case FieldRef::Kind::IntProperty: {
                int x = integer(value, p_);
                if (!p_) f.setInt(f.ptr, x);
                break;
            }
            default:
                p_.fail(what + " is not a plain field");
        }
    }

    Vec3 vec3(const std::vector<std::string>& v, size_t from) {
        return {numberF(v[from], p_), numberF(v[from + 1], p_), numberF(v[from + 2], p_)};
    }

    /// `set`/`data` with a property, or a plain field without one.
    void applyChange(const Resolved& r, const std::vector<std::string>& v,
                     const std::string& what) {
        if (v.empty()) {
            p_.fail("missing value for " + what);
            return;
        }
        if (r.kind == Resolved::Kind::Field) {
            if (v.size() == 2 && v[0] == "value") return assignField(r.field, v[1], what);
            if (v.size() != 1) {
                p_.fail(what + " is a plain field: one value");
                return;
            }
            return assignField(r.field, v[0], what);
        }
        if (!checkProperty(v, p_)) return;
        const std::string& p = v[0];
        GameObject o = r.asObject();
        if (!o.exists()) {
            p_.fail(what + " is not a scene object or a part");
            return;
        }
        // The values were checked above: reading them now cannot fail.
        if (p == "active") {
            o.setActive(boolean(v[1], p_));
        } else if (p == "position") {
            o.setPosition(vec3(v, 1));
        } else if (p == "rotation") {
            o.setEulerAngles(vec3(v, 1));
        } else if (p == "value") {
            if (auto* s = partFrom<Slider>(r))
                s->setValueWithoutNotify(numberF(v[1], p_));
            else if (auto* i = partFrom<Image>(r))
                i->setFillAmount(numberF(v[1], p_));
            else
                p_.fail(what + " has no slider or image");
        } else if (p == "min" || p == "max") {
            auto* s = partFrom<Slider>(r);
            if (!s) {
                p_.fail(what + " has no slider");
                return;
            }
            float x = numberF(v[1], p_);
            if (p == "min")
                s->setRange(x, s->maxValue());
            else
                s->setRange(s->minValue(), x);
        } else if (p == "interactable") {
            if (auto* b = partFrom<Button>(r))
                b->interactable = boolean(v[1], p_);
            else if (auto* s = partFrom<Slider>(r))
                s->interactable = boolean(v[1], p_);
            else
                p_.fail(what + " has no button");
        } else if (p == "text") {
            auto* l = partFrom<TextLabel>(r);
            if (!l) {
                p_.fail(what + " has no text label");
                return;
            }
            l->text = v[1];
        } else if (p == "kinematic") {
            auto* b = partFrom<RigidBody>(r);
            if (!b) {
                p_.fail(what + " has no rigid body");
                return;
            }
            b->isKinematic = boolean(v[1], p_);
        } else if (p == "enabled") {
            if (bool* flag = enabledFlag(r, v[1], what)) *flag = boolean(v[2], p_);
        } else if (p == "anim") {
            auto* a = partFrom<Animator>(r);
            if (!a) {
                p_.fail(what + " has no animator");
                return;
            }
            if (!a->hasParameter(v[1])) {
                p_.fail(what + " animator has no parameter " + v[1]);
                return;
            }
            a->setBool(v[1], boolean(v[2], p_));
        }
    }

    template <class T>
    T* partFrom(const Resolved& r) {
        if (r.kind == Resolved::Kind::Part)
            if (auto* t = dynamic_cast<T*>(r.part)) return t;
        return partOf<T>(r.asObject());
    }

    /// The enabled flag of the target's part of KIND; null (and a problem) when it has none.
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
            p_.fail("unknown part kind " + kind);
            return nullptr;
        }
        p_.fail(what + " has no " + kind);
        return nullptr;
    }

    // ---- scene data ----
    /// Checks a target's type and field names against the type's own table, before any
    /// instance exists. Returns what the target ends on, when the names show it.
    std::optional<FieldRef::Kind> checkNames(const TargetPath& t) {
        if (t.absolute) return FieldRef::Kind::Object;
        if (!types_.has(t.head)) {
            p_.fail("unknown type " + t.head);
            return std::nullopt;
        }
        auto proto = types_.prototype(t.head);
        std::optional<FieldRef> cur;  // empty: on the behaviour itself
        for (const Accessor& a : t.accessors) {
            if (a.index) {
                if (!cur || cur->kind != FieldRef::Kind::Array) {
                    p_.fail(t.text + ": [" + std::to_string(a.at) +
                            "] on something that is not an array");
                    return std::nullopt;
                }
                if (!cur->sampleElement) return std::nullopt;
                cur = cur->sampleElement();
                continue;
            }
            FieldFinder finder(a.name);
            if (!cur) {
                finder.self = proto.get();
                proto->reflect(finder);
            } else if (cur->kind == FieldRef::Kind::Record) {
                cur->reflect(cur->ptr, finder);
            } else if (cur->kind == FieldRef::Kind::Part) {
                return std::nullopt;  // what a handle points at is known only live
            } else {
                p_.fail(t.text + ": ." + a.name + " on something that has no fields");
                return std::nullopt;
            }
            if (!finder.found) {
                p_.fail((cur ? std::string("the record") : t.head) + " has no field " + a.name);
                return std::nullopt;
            }
            cur = finder.result;
        }
        if (!t.children.empty()) return FieldRef::Kind::Object;
        if (!cur) return FieldRef::Kind::Part;
        return cur->kind;
    }

    /// Checks a change's shape and values against what the target ends on.
    void checkChange(const std::vector<std::string>& v, std::optional<FieldRef::Kind> kind,
                     const std::string& what) {
        if (v.empty()) {
            p_.fail("missing value for " + what);
            return;
        }
        if (kind && isPlainKind(*kind)) {
            if (v.size() == 2 && v[0] == "value") {
                checkPlainValue(*kind, v[1], p_);
                return;
            }
            if (v.size() != 1) {
                p_.fail(what + " is a plain field: one value");
                return;
            }
            checkPlainValue(*kind, v[0], p_);
            return;
        }
        if (kind && (*kind == FieldRef::Kind::Array || *kind == FieldRef::Kind::Record)) {
            p_.fail(what + " is not a scene object, a part or a plain field");
            return;
        }
        if (!kind && v.size() == 1) return;  // perhaps a plain field behind a handle
        checkProperty(v, p_);
    }

    /// Runs inside a load, right after its objects are made: every entry, on the instances
    /// among them. A problem found here belongs to the command that caused the load.
    void applyData(const std::vector<GameObject>& roots) {
        if (data_.empty() || p_) return;
        std::vector<Serial> made;
        std::function<void(GameObject)> collect = [&](GameObject o) {
            made.push_back(o.serial());
            for (GameObject c : o.children()) collect(c);
        };
        for (GameObject r : roots) collect(r);
        std::set<Serial> madeSet(made.begin(), made.end());
        for (const DataEntry& d : data_) {
            if (d.target.absolute) {
                Resolved r = resolve(d.target.text);
                if (!p_ && r.kind != Resolved::Kind::Nothing &&
                    madeSet.count(r.asObject().serial()))
                    applyChange(r, d.values, d.target.text);
            } else {
                for (Behaviour* b : world_->behavioursOfType(d.target.head)) {
                    if (p_) break;
                    if (!madeSet.count(b->gameObject().serial())) continue;
                    Resolved r = walk(b, d.target, p_);
                    if (!p_ && r.kind != Resolved::Kind::Nothing)
                        applyChange(r, d.values, d.target.text);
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

    // ---- expectations ----
    /// The expectation of line `t` did not hold: what it wanted, as written, and `found`.
    void unmet(const std::vector<std::string>& t, const std::string& found) {
        std::string expected;
        for (size_t i = 1; i < t.size(); ++i) {
            const std::string& s = t[i];
            bool needsQuotes = s.empty() || s.find_first_of(" \t\"#") != std::string::npos ||
                               (i + 1 == t.size() && lastQuoted_);
            expected += (i > 1 ? " " : "") + (needsQuotes ? quote(s) : s);
        }
        p_.unmet(expected, found);
    }

    void expectNear(const std::vector<std::string>& t, double have, const std::string& want,
                    double tolerance) {
        double x = number(want, p_);
        if (!p_ && !(std::abs(have - x) <= tolerance)) unmet(t, fmt(have));
    }

    void expect(const std::vector<std::string>& t) {
        if (t.size() < 2) {
            p_.fail("expect what?");
            return;
        }
        const std::string& what = t[1];
        auto want = [&](size_t n) {
            if (t.size() != n) p_.fail("expect " + what + ": wrong number of values");
            return !p_;
        };
        if (what == "scene") {
            if (want(3) && world_->activeSceneName() != t[2])
                unmet(t, quote(world_->activeSceneName()));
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
            const std::string& key = t[2];
            auto held = store_->find(key);
            auto show = [&] { return std::visit([](auto x) { return fmt(double(x)); }, *held); };
            if (t[3] == "absent") {
                if (held) unmet(t, show());
                return;
            }
            double v = number(t[3], p_);
            if (p_) return;
            if (!held) return unmet(t, "absent");
            double have = std::visit([](auto x) { return double(x); }, *held);
            if (!(std::abs(have - v) <= 1e-4)) unmet(t, show());
            return;
        }
        if (what == "trace" || what == "none" || what == "count") {
            const auto& lines = world_->trace().lines();
            if (what == "trace") {
                if (!want(3)) return;
                for (size_t i = cursor_; i < lines.size(); ++i) {
                    if (globMatch(t[2], lines[i])) {
                        cursor_ = i + 1;
                        return;
                    }
                }
                return unmet(t, "no such line after the cursor");
            }
            if (what == "none") {
                if (!want(3)) return;
                for (size_t i = cursor_; i < lines.size(); ++i)
                    if (globMatch(t[2], lines[i])) return unmet(t, quote(lines[i]));
                return;
            }
            if (!want(4)) return;
            int expected = integer(t[3], p_);
            if (p_) return;
            int n = 0;
            for (size_t i = cursor_; i < lines.size(); ++i)
                if (globMatch(t[2], lines[i])) ++n;
            if (n != expected) unmet(t, std::to_string(n));
            return;
        }
        if (what == "sdk") {
            if (!want(5)) return;
            AdFormat format;
            if (!parseAdFormat(t[2], format)) return void(p_.fail("unknown ad format " + t[2]));
            bool b = boolean(t[4], p_);
            if (p_) return;
            bool have;
            if (t[3] == "ready") have = ads_->holdsLoaded(format);
            // A full-screen ad is visible while it is on screen, between show and close.
            else if (t[3] == "visible")
                have = format == AdFormat::Banner || format == AdFormat::Mrec
                           ? ads_->viewVisible(format)
                           : ads_->showing(format);
            else
                return void(p_.fail("expect sdk: ready or visible"));
            if (have != b) unmet(t, fmtBool(have));
            return;
        }

        // expect TARGET ...
        if (t.size() < 3) return void(p_.fail("expect " + what + ": what about it?"));
        const std::string& prop = t[2];
        Resolved r = resolve(what, prop == "exists");
        if (p_) return;
        if (prop == "exists") {
            if (!want(4)) return;
            bool b = boolean(t[3], p_);
            bool have = r.kind != Resolved::Kind::Nothing;
            if (!p_ && have != b) unmet(t, r.noneActive ? "false (" + r.why + ")" : fmtBool(have));
            return;
        }
        expectOn(t, r, what, prop);
    }

    void expectOn(const std::vector<std::string>& t, const Resolved& r, const std::string& what,
                  const std::string& prop) {
        auto want = [&](size_t n) {
            if (t.size() != n) p_.fail("expect " + what + ": wrong number of values");
            return !p_;
        };
        auto flag = [&](size_t i) { return boolean(t[i], p_); };
        // Check the shape of the line before looking at what the target came to.
        static const std::map<std::string, size_t> kSizes{
            {"active", 4},   {"text", 4},  {"value", 4},     {"is", 4},    {"interactable", 4},
            {"enabled", 5},  {"anim", 5},  {"kinematic", 4}, {"color", 7}, {"position", 6},
            {"rotation", 6}, {"force", 6}, {"between", 5},   {"near", 7},  {"upright", 4}};
        auto size = kSizes.find(prop);
        if (size == kSizes.end()) return void(p_.fail("unknown expectation " + prop));
        if (!want(size->second)) return;
        if (r.kind == Resolved::Kind::Nothing) return unmet(t, r.why);
        GameObject o = r.asObject();

        if (prop == "active") {
            bool b = flag(3);
            if (p_) return;
            if (!o.exists()) return void(p_.fail(what + " is not a scene object"));
            if (o.activeSelf() != b) unmet(t, fmtBool(o.activeSelf()));
        } else if (prop == "text") {
            auto* l = partFrom<TextLabel>(r);
            if (!l) return void(p_.fail(what + " has no text label"));
            if (l->text != t[3]) unmet(t, quote(l->text));
        } else if (prop == "value" || prop == "between") {
            double have;
            if (r.kind == Resolved::Kind::Field) {
                if (r.field.kind == FieldRef::Kind::Float)
                    have = *static_cast<float*>(r.field.ptr);
                else if (r.field.kind == FieldRef::Kind::Int)
                    have = *static_cast<int*>(r.field.ptr);
                else if (r.field.kind == FieldRef::Kind::IntProperty)
                    have = r.field.getInt(r.field.ptr);
                else
                    return void(p_.fail(what + " is not a number"));
            } else if (auto* s = partFrom<Slider>(r)) {
                have = s->value();
            } else if (auto* i = partFrom<Image>(r)) {
                have = i->fillAmount;
            } else {
                return void(p_.fail(what + " has no slider or image"));
            }
            if (prop == "value") return expectNear(t, have, t[3], 1e-4);
            double lo = number(t[3], p_), hi = number(t[4], p_);
            if (!p_ && !(have >= lo && have <= hi)) unmet(t, fmt(have));
        } else if (prop == "near") {
            Vec3 w = vec3(t, 3);
            double radius = number(t[6], p_);
            if (p_) return;
            if (!o.exists()) return void(p_.fail(what + " is not a scene object"));
            Vec3 p = o.position();
            if (!((p - w).length() <= radius)) unmet(t, fmt(p.x) + " " + fmt(p.y) + " " + fmt(p.z));
        } else if (prop == "upright") {
            double limit = number(t[3], p_);
            if (p_) return;
            if (!o.exists()) return void(p_.fail(what + " is not a scene object"));
            Vec3 up = o.rotation().rotate({0, 1, 0});
            double tilt = std::acos(std::clamp(double(up.y) / std::max(1e-9, double(up.length())),
                                               -1.0, 1.0)) *
                          180 / 3.14159265358979;
            if (!(tilt <= limit)) unmet(t, fmt(tilt) + " degrees from upright");
        } else if (prop == "is") {
            if (r.kind != Resolved::Kind::Field)
                return void(p_.fail(what + " is not a plain field"));
            const FieldRef& f = r.field;
            switch (f.kind) {
                case FieldRef::Kind::Float:
                    expectNear(t, *static_cast<float*>(f.ptr), t[3], 1e-4);
                    break;
                case FieldRef::Kind::Int:
                    expectNear(t, *static_cast<int*>(f.ptr), t[3], 1e-4);
                    break;
                case FieldRef::Kind::IntProperty:
                    expectNear(t, f.getInt(f.ptr), t[3], 1e-4);
                    break;
                case FieldRef::Kind::Bool: {
                    bool have = *static_cast<bool*>(f.ptr);
                    bool b = flag(3);
                    if (!p_ && have != b) unmet(t, fmtBool(have));
                    break;
                }
                case FieldRef::Kind::String: {
                    const std::string& have = *static_cast<std::string*>(f.ptr);
                    if (have != t[3]) unmet(t, quote(have));
                    break;
                }
                default:
                    p_.fail(what + " is not a plain field");
            }
        } else if (prop == "interactable") {
            bool have;
            if (auto* b = partFrom<Button>(r))
                have = b->interactable;
            else if (auto* s = partFrom<Slider>(r))
                have = s->interactable;
            else
                return void(p_.fail(what + " has no button"));
            bool b = flag(3);
            if (!p_ && have != b) unmet(t, fmtBool(have));
        } else if (prop == "enabled") {
            bool* have = enabledFlag(r, t[3], what);
            bool b = flag(4);
            if (!p_ && *have != b) unmet(t, fmtBool(*have));
        } else if (prop == "anim") {
            auto* a = partFrom<Animator>(r);
            if (!a) return void(p_.fail(what + " has no animator"));
            if (!a->hasParameter(t[3]))
                return void(p_.fail(what + " animator has no parameter " + t[3]));
            bool have = a->getBool(t[3]);
            bool b = flag(4);
            if (!p_ && have != b) unmet(t, fmtBool(have));
        } else if (prop == "kinematic") {
            auto* b = partFrom<RigidBody>(r);
            if (!b) return void(p_.fail(what + " has no rigid body"));
            bool wanted = flag(3);
            if (!p_ && b->isKinematic != wanted) unmet(t, fmtBool(b->isKinematic));
        } else if (prop == "color") {
            auto* l = partFrom<TextLabel>(r);
            if (!l) return void(p_.fail(what + " has no text label"));
            float wanted[4];
            for (int i = 0; i < 4; ++i) wanted[i] = numberF(t[size_t(3 + i)], p_);
            if (p_) return;
            for (int i = 0; i < 4; ++i) {
                if (std::abs(l->color[i] - wanted[i]) > 1e-4f)
                    return unmet(t, fmt(l->color[0]) + " " + fmt(l->color[1]) + " " +
                                        fmt(l->color[2]) + " " + fmt(l->color[3]));
            }
        } else if (prop == "position") {
            Vec3 w = vec3(t, 3);
            if (p_) return;
            if (!o.exists()) return void(p_.fail(what + " is not a scene object"));
            Vec3 p = o.position();
            if (std::abs(p.x - w.x) > 1e-3f || std::abs(p.y - w.y) > 1e-3f ||
                std::abs(p.z - w.z) > 1e-3f)
                unmet(t, fmt(p.x) + " " + fmt(p.y) + " " + fmt(p.z));
        } else if (prop == "rotation") {
            Vec3 w = vec3(t, 3);
            if (p_) return;
            if (!o.exists()) return void(p_.fail(what + " is not a scene object"));
            if (angleBetween(Quat::fromEuler(w), o.rotation()) > 1e-3) {
                Vec3 e = o.eulerAngles();
                unmet(t, fmt(e.x) + " " + fmt(e.y) + " " + fmt(e.z));
            }
        } else if (prop == "force") {
            auto* b = partFrom<RigidBody>(r);
            if (!b) return void(p_.fail(what + " has no rigid body"));
            Vec3 w = vec3(t, 3);
            if (p_) return;
            Vec3 f = b->totalForceAdded;
            if (std::abs(f.x - w.x) > 1e-4f || std::abs(f.y - w.y) > 1e-4f ||
                std::abs(f.z - w.z) > 1e-4f)
                unmet(t, fmt(f.x) + " " + fmt(f.y) + " " + fmt(f.z));
        }
    }

    // ---- commands ----
    void frames(int64_t n) {
        // A problem in scene data found at a load stops the frames there.
        for (int64_t i = 0; i < n && !p_; ++i) world_->runFrame();
    }

    static std::vector<std::string> tail(const std::vector<std::string>& t, size_t from) {
        return std::vector<std::string>(t.begin() + long(std::min(from, t.size())), t.end());
    }

    void execute(const std::vector<std::string>& t, bool quotedLast) {
        lastQuoted_ = quotedLast;
        const std::string& c = t[0];
        auto want = [&](size_t lo, size_t hi) {
            if (t.size() < lo || t.size() > hi) p_.fail(c + ": wrong number of arguments");
            return !p_;
        };
        if (c == "expect") return expect(t);
        if (c == "mark") {
            if (want(1, 1)) cursor_ = world_->trace().lines().size();
        } else if (c == "store") {
            if (!want(2, 4)) return;
            if (t[1] == "clear") {
                if (want(2, 2)) store_->clear();
            } else if (t[1] == "int") {
                if (!want(4, 4)) return;
                int v = integer(t[3], p_);
                if (!p_) store_->setInt(t[2], v);
            } else if (t[1] == "float") {
                if (!want(4, 4)) return;
                float v = numberF(t[3], p_);
                if (!p_) store_->setFloat(t[2], v);
            } else {
                p_.fail("store int|float|clear");
            }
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
            DataEntry d{line_, parseTarget(t[1], p_), tail(t, 2)};
            if (p_) return;
            std::optional<FieldRef::Kind> kind = checkNames(d.target);
            if (p_) return;
            checkChange(d.values, kind, t[1]);
            if (!p_) data_.push_back(std::move(d));
        } else if (c == "set") {
            if (t.size() < 3) return void(p_.fail("set TARGET VALUE..."));
            Resolved r = need(t[1]);
            if (!p_) applyChange(r, tail(t, 2), t[1]);
        } else if (c == "body") {
            if (!want(6, 6)) return;
            auto known = probes_.find(t[1]);
            if (known != probes_.end() && known->second.exists())
                return void(p_.fail("probe " + t[1] + " exists already"));
            Vec3 at = vec3(t, 3);
            if (!p_) probes_[t[1]] = makeProbe(t[1], t[2], at);
        } else if (c == "physics") {
            if (!want(2, 2)) return;
            bool on = boolean(t[1], p_);
            if (p_) return;
            if (on) {
                if (!physics_) physics_ = std::make_unique<PhysicsSimulation>();
                physics_->attach(*world_);
            } else if (physics_) {
                world_->setPhysicsStepHook({});
                physics_.reset();
            }
        } else if (c == "start") {
            if (want(1, 2)) launch(t.size() == 2 ? t[1] : "Splash");
        } else if (c == "stop" || c == "crash") {
            if (!want(1, 1)) return;
            relaunchReset();
            if (c == "crash") {
                // Nothing is saved on the way down: reopen the store from what the disk kept.
                world_->setServices({nullptr, ads_.get(), app_.get()});
                store_.reset();
                openStore();
                if (!store_) return;
                world_->setServices({store_.get(), ads_.get(), app_.get()});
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
            double product = s * world_->fps();
            if (product > double(kMaxFramesPerCommand))
                return void(
                    p_.fail("at most " + std::to_string(kMaxFramesPerCommand) + " frames at once"));
            double rounded = std::round(product);
            int64_t n = std::abs(product - rounded) <= 1e-6 ? int64_t(rounded)
                                                            : int64_t(std::ceil(product));
            frames(n);
        } else if (c == "pause" || c == "resume") {
            if (want(1, 1)) world_->applicationPause(c == "pause");
        } else if (c == "call") {
            call(t);
        } else if (c == "press") {
            if (!want(2, 2)) return;
            if (auto* b = needPart<Button>(t[1], "button")) pressButton(*world_, b->gameObject());
        } else if (c == "slide") {
            if (!want(3, 3)) return;
            auto* s = needPart<Slider>(t[1], "slider");
            float x = numberF(t[2], p_);
            if (!p_) engine::slide(*world_, s->gameObject(), x);
        } else if (c == "pointer") {
            pointer(t);
        } else if (c == "touch") {
            touch(t);
        } else if (c == "enter" || c == "exit" || c == "collide") {
            if (!want(2, 3)) return;
            GameObject target = needObject(t[1]);
            if (p_) return;
            GameObject b = body(t.size() == 3 ? t[2] : "Player");
            if (p_) return;
            if (c == "enter")
                world_->triggerEnter(target, b);
            else if (c == "exit")
                world_->triggerExit(target, b);
            else
                world_->collide(target, b);
        } else if (c == "sdk") {
            sdkCommand(t);
        } else {
            p_.fail("unknown command " + c);
        }
    }

    void call(const std::vector<std::string>& t) {
        if (t.size() < 2) return void(p_.fail("call TARGET.OP [ARGS...]"));
        size_t dot = t[1].rfind('.');
        if (dot == std::string::npos) return void(p_.fail("call TARGET.OP"));
        std::string op = t[1].substr(dot + 1);
        Behaviour* b = operationOwner(t[1].substr(0, dot), op);
        if (p_) return;
        OpFinder finder(op);
        finder.self = b;
        b->reflect(finder);
        if (!finder.found)
            return void(p_.fail(std::string(b->typeName()) + " has no operation " + op));
        if (t.size() - 2 != finder.result.arity)
            return void(
                p_.fail(op + " takes " + std::to_string(finder.result.arity) + " argument(s)"));
        std::vector<Arg> args;
        for (size_t i = 2; i < t.size(); ++i) {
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
        if (!p_) finder.result.invoke(args);
    }

    void pointer(const std::vector<std::string>& t) {
        if (t.size() != 3) return void(p_.fail("pointer: wrong number of arguments"));
        if (t[1] != "down" && t[1] != "up") return void(p_.fail("pointer down|up TARGET"));
        GameObject o = needObject(t[2]);
        if (p_) return;
        if (t[1] == "down")
            pointerDown(*world_, o);
        else
            pointerUp(*world_, o);
    }

    void touch(const std::vector<std::string>& t) {
        if (t.size() != 5) return void(p_.fail("touch: wrong number of arguments"));
        static const std::map<std::string, TouchPhase> phases{
            {"began", TouchPhase::Began},
            {"moved", TouchPhase::Moved},
            {"stationary", TouchPhase::Stationary},
            {"ended", TouchPhase::Ended},
            {"canceled", TouchPhase::Canceled}};
        auto ph = phases.find(t[1]);
        if (ph == phases.end()) return void(p_.fail("unknown touch phase " + t[1]));
        int finger = integer(t[2], p_);
        Vec2 at{numberF(t[3], p_), numberF(t[4], p_)};
        if (p_) return;
        if (!world_->input().report(finger, ph->second, at))
            p_.fail("finger " + t[2] + " already has a touch for this frame");
    }

    void sdkCommand(const std::vector<std::string>& t) {
        if (t.size() < 2) return void(p_.fail("sdk what?"));
        const std::string& s = t[1];
        auto want = [&](size_t n) {
            if (t.size() != n) p_.fail("sdk " + s + ": wrong number of arguments");
            return !p_;
        };
        // The format word at position i, as an index into the settings' arrays.
        auto format = [&](size_t i) -> std::optional<size_t> {
            AdFormat f;
            if (!parseAdFormat(t[i], f)) {
                p_.fail("unknown ad format " + t[i]);
                return std::nullopt;
            }
            return size_t(f);
        };
        if (s == "latency") {
            if (!want(3)) return;
            double l = number(t[2], p_);
            if (p_) return;
            if (l < 0) return void(p_.fail("latency must not be negative"));
            adSettings_.latencySeconds = l;
        } else if (s == "fail") {
            if (!want(4)) return;
            auto f = format(2);
            int n = integer(t[3], p_);
            if (p_) return;
            if (n < 0) return void(p_.fail("fail count must not be negative"));
            adSettings_.failNext[*f] = n;
        } else if (s == "fill") {
            if (!want(4)) return;
            auto f = format(2);
            bool on = boolean(t[3], p_);
            if (!p_) adSettings_.fill[*f] = on;
        } else if (s == "autoclose") {
            if (!want(3)) return;
            bool on = boolean(t[2], p_);
            if (!p_) adSettings_.autoClose = on;
        } else if (s == "close") {
            if (!want(3)) return;
            if (auto f = format(2)) ads_->close(AdFormat(*f));
        } else if (s == "reward") {
            if (want(2)) ads_->grantReward();
        } else if (s == "displayfail") {
            if (!want(3)) return;
            if (auto f = format(2)) adSettings_.displayFailNext[*f] += 1;
        } else if (s == "init") {
            if (!want(3)) return;
            bool on = boolean(t[2], p_);
            if (!p_) adSettings_.autoInitialise = on;
        } else if (s == "initialised") {
            if (want(2)) ads_->reportInitialised();
        } else {
            p_.fail("unknown sdk command " + s);
        }
    }

    std::string name_;
    ScenarioOptions options_;
    std::ostream& traceOut_;
    Problem p_;  // the current line's
    TypeRegistry types_;
    std::filesystem::path folder_;
    std::unique_ptr<KeyValueStore> store_;
    std::unique_ptr<World> world_;
    std::unique_ptr<HeadlessApp> app_;
    std::unique_ptr<SimulatedAdNetwork> ads_;
    SimulatedAdSettings adSettings_;
    std::unique_ptr<PhysicsSimulation> physics_;  // set while `physics on`
    bool online_ = true;
    bool launched_ = false;
    bool lastQuoted_ = false;
    int line_ = 0;
    size_t cursor_ = 0;
    std::vector<DataEntry> data_;
    std::map<std::string, GameObject> probes_;
    std::map<std::string, GameObject> anonymous_;
};

}  // namespace

ScenarioResult runScenarioText(const std::string& name, const std::string& text,
                               const ScenarioOptions& options, std::ostream& traceOut) {
    Runner runner(name, options, traceOut);
    return runner.run(text);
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
