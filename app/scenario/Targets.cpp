/*
 * Turns the text of a script's target into the live object, component or field it names. The text
 * is parsed into a TargetPath, resolve picks a starting object, probe or behaviour, and walk
 * follows the fields, indices and child names from a behaviour. Two kinds of failure stay apart
 * throughout: a Problem for what the script wrote wrongly, and a Nothing with its reason for what
 * does not exist at the moment. The Problem is shared, so it has to be tested after a call before
 * the result is used.
 */
#include "app/scenario/Targets.h"

#include <cmath>
#include <sstream>

namespace app::scenario {

using namespace engine;

namespace {

// Looks at direct children only; among children of the same name the first in order wins, and no
// match gives an empty handle that callers test with exists().
GameObject childNamed(GameObject o, const std::string& name) {
    for (GameObject c : o.children())
        if (c.name() == name) return c;
    return {};
}

// Climbs from the object to its root, putting each name in front, so Pause under Canvas gives
// "/Canvas/Pause", the form parseTarget reads back as absolute.
std::string objectPath(GameObject o) {
    std::string p;
    for (GameObject at = o; at.exists(); at = at.parent()) p = "/" + at.name() + p;
    return p;
}

}  // namespace

// Splits text without looking anything up: "A.b[2]/C" gives head A, accessors b and 2, and child
// C. After a failure the path returned is only partly filled, so p must be checked first.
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
            // "/A//B" yields an empty part and fails, but getline yields nothing after a final
            // slash, so "/A/" reads the same as "/A".
            if (part.empty()) {
                p.fail("bad target path " + text);
                return t;
            }
            t.absoluteNames.push_back(part);
        }
        // A lone "/" produces no parts at all. Refusing it here is what lets resolve read
        // absoluteNames[0] without a check of its own.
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
    // The last piece has no slash after it to push it. Pushing it here also guarantees that
    // parts[0] exists, and makes "A/" end in an empty piece, which is refused below.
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
    // Text starting with '.' or '[' leaves the head empty.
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
            // Refuses "-1" and "2.5"; the upper bound keeps the conversion to size_t below within
            // range.
            if (!parseNumber(idx, v) || v < 0 || v != std::floor(v) || v > 1e9) {
                p.fail("bad index in " + text);
                return t;
            }
            a.at = size_t(v);
            t.accessors.push_back(a);
            i = close + 1;
        } else {
            // Only reachable right after a closing bracket, as in "a[1]b", because names run on
            // until the next '.' or '['.
            p.fail("bad target " + text);
            return t;
        }
    }
    return t;
}

Resolved nothing(std::string why) {
    Resolved r;
    r.why = std::move(why);
    return r;
}

// Keeps one current position, cur, and replaces it at each step. Where a Nothing is returned with
// an empty reason, the explanation is already in p.
Resolved walk(World& world, Behaviour* start, const TargetPath& t, Problem& p) {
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
            // The size is read from the live array before element is called. With 2 entries, [1]
            // is the last that passes and [2] resolves to nothing, without being a problem.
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
                // The finder is given its behaviour before reflect passes the fields to it; found
                // then tells whether the name turned up.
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
            // The handle is followed by its serial through the world, so a component the world no
            // longer finds ends as empty.
            Component* c = world.component(cur.field.serialOf(cur.field.ptr));
            if (!c) return nothing(t.text + " is empty");
            cur.kind = Resolved::Kind::Part;
            cur.part = c;
        }
    }
    for (const std::string& child : t.children) {
        // A Part stands for its game object here, so child names can follow a behaviour directly.
        // A plain field has no object and is the script's error.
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
        // Starting from a fresh Resolved drops the part or field of the previous step, so only the
        // object is left set.
        cur = Resolved();
        cur.kind = Resolved::Kind::Object;
        cur.object = next;
    }
    return cur;
}

bool isTagWord(const std::string& s) {
    return s == "Player" || s == "Enemy" || s == "Untagged";
}

Resolved Targets::resolve(const std::string& text, bool noneActiveIsNothing) {
    TargetPath t = parseTarget(text, p_);
    // A problem that was already set before the call also stops here.
    if (p_) return nothing("");
    if (t.absolute) {
        GameObject at;
        for (GameObject r : world_.roots())
            if (r.name() == t.absoluteNames[0]) {
                at = r;
                break;
            }
        // Stops at the first missing name, leaving the handle empty for the test below.
        for (size_t i = 1; at.exists() && i < t.absoluteNames.size(); ++i)
            at = childNamed(at, t.absoluteNames[i]);
        if (!at.exists()) return nothing("no object " + text);
        Resolved r;
        r.kind = Resolved::Kind::Object;
        r.object = at;
        return r;
    }
    // A probe hides a type of the same name, but only while no accessors follow; with accessors
    // the head is looked up as a type.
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
    // A registered type named like a tag word wins over the anonymous probe.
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
    auto candidates = world_.behavioursOfType(t.head);
    if (candidates.empty()) {
        if (!types_.has(t.head)) {
            p_.fail("unknown target " + text);
            return nothing("");
        }
        checkNames(t);  // a misspelt field is the script's error, instance or not
        return nothing("no " + t.head + " in the loaded scenes");
    }
    Behaviour* chosen = nullptr;
    // A sole instance is taken even when inactive; activity only decides between several.
    if (candidates.size() == 1) {
        chosen = candidates[0];
    } else {
        std::vector<Behaviour*> active;
        for (Behaviour* b : candidates)
            if (b->gameObject().activeInHierarchy()) active.push_back(b);
        // Of three instances with one active, that one is chosen. With two active the target is
        // ambiguous, and the list names all three, inactive ones included.
        if (active.size() != 1) {
            std::string list;
            for (Behaviour* b : candidates)
                list += (list.empty() ? "" : ", ") + objectPath(b->gameObject());
            if (active.empty()) {
                std::string why = "none of the " + std::to_string(candidates.size()) + " " +
                                  t.head + " is active: " + list;
                // Softens only the case of no active instance; several active ones remain a
                // problem.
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
    return walk(world_, chosen, t, p_);
}

Resolved Targets::need(const std::string& text) {
    Resolved r = resolve(text);
    // Testing p_ first keeps an earlier problem from being overwritten by the empty reason that
    // accompanies it.
    if (!p_ && r.kind == Resolved::Kind::Nothing) p_.fail(r.why);
    return r;
}

GameObject Targets::needObject(const std::string& text) {
    Resolved r = need(text);
    if (p_) return {};
    GameObject o = r.asObject();
    if (!o.exists()) p_.fail(text + " is not a scene object");
    return o;
}

Behaviour* Targets::operationOwner(const std::string& text, const std::string& op) {
    Resolved r = need(text);
    if (p_) return nullptr;
    // A behaviour named directly is returned without checking that it has the operation; only the
    // search through an object's components below checks op.
    if (r.kind == Resolved::Kind::Part)
        if (auto* b = dynamic_cast<Behaviour*>(r.part)) return b;
    GameObject o = r.asObject();
    if (!o.exists()) {
        p_.fail(text + " is not a behaviour or a scene object");
        return nullptr;
    }
    for (auto& part : world_.object(o.serial())->components) {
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

GameObject Targets::body(const std::string& token) {
    auto probe = probes_.find(token);
    if (probe != probes_.end()) {
        // The dead handle is still returned, so the caller must look at the problem before using
        // it.
        if (!probe->second.exists()) p_.fail("probe " + token + " is gone");
        return probe->second;
    }
    if (isTagWord(token)) {
        auto it = anonymous_.find(token);
        // An anonymous probe is reused while it exists; once it is gone, a new one replaces its
        // entry in the map.
        if (it != anonymous_.end() && it->second.exists()) return it->second;
        GameObject o = makeProbe("probe:" + token, token, {});
        anonymous_[token] = o;
        return o;
    }
    return needObject(token);
}

bool Targets::probeExists(const std::string& name) const {
    auto known = probes_.find(name);
    return known != probes_.end() && known->second.exists();
}

// Named and anonymous probes are built alike. The probe is not recorded here, so each caller
// stores the handle in its own map.
GameObject Targets::makeProbe(const std::string& name, const std::string& tag, Vec3 at) {
    GameObject o = world_.createObject(name);
    o.setTag(tag);
    o.setPosition(at);
    o.add<RigidBody>().mass = 1;
    o.add<Collider>();
    o.dontDestroyOnLoad();
    return o;
}

// An empty result has two meanings, a name that failed or an end that cannot be known from the
// tables, and only p_ tells them apart.
std::optional<FieldRef::Kind> Targets::checkNames(const TargetPath& t) {
    if (t.absolute) return FieldRef::Kind::Object;
    if (!types_.has(t.head)) {
        p_.fail("unknown type " + t.head);
        return std::nullopt;
    }
    // Held for the whole call, since fields found on the prototype are used again in later passes
    // of the loop.
    auto proto = types_.prototype(t.head);
    std::optional<FieldRef> cur;  // empty: on the behaviour itself
    for (const Accessor& a : t.accessors) {
        if (a.index) {
            if (!cur || cur->kind != FieldRef::Kind::Array) {
                p_.fail(t.text + ": [" + std::to_string(a.at) +
                        "] on something that is not an array");
                return std::nullopt;
            }
            // Without a sample element the names beyond cannot be checked, which is no error. The
            // index itself is not compared with any size, so [99] passes here.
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
            // cur still holds the previous step at this point, so it tells whether a record or the
            // type itself lacked the field.
            p_.fail((cur ? std::string("the record") : t.head) + " has no field " + a.name);
            return std::nullopt;
        }
        cur = finder.result;
    }
    // Child names are not checked, as they belong to live objects; having any means the target
    // ends on an object.
    if (!t.children.empty()) return FieldRef::Kind::Object;
    if (!cur) return FieldRef::Kind::Part;
    return cur->kind;
}

}  // namespace app::scenario
