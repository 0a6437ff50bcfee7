/*
 * Changes and checks object properties, parts and plain fields for a script's set, data and expect
 * lines. A table gives each property a letter code for its values, a write function and a read
 * function; the words are checked against that code first, so the functions can index them freely.
 * applyChange checks and then writes, and checkChange makes the checks that need no target.
 * expectProperty lets the read function fill a Reading and compares it with the line. Changes to
 * plain fields bypass the table and go through parsePlain and writePlain.
 */
#include "app/scenario/Properties.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace app::scenario {

using namespace engine;
using Words = std::vector<std::string>;

// ---------------------------------------------------------------- plain fields

bool isPlainKind(FieldRef::Kind k) {
    // The kinds that parsePlain, readPlain and writePlain have a case for; a new plain kind has to
    // be added in all four places.
    return k == FieldRef::Kind::Float || k == FieldRef::Kind::Int || k == FieldRef::Kind::Bool ||
           k == FieldRef::Kind::String || k == FieldRef::Kind::IntProperty;
}

// Numbers of either kind travel as double, so a Plain holds a double, a bool or a string. A Float
// word is read as a float first, giving the very value the field would hold. The result is empty
// with a problem for a bad word, but empty without one for a kind that is not plain, so callers
// test isPlainKind first.
std::optional<Plain> parsePlain(FieldRef::Kind kind, const std::string& word, Problem& p) {
    Plain v;
    switch (kind) {
        case FieldRef::Kind::Float:
            v = double(numberF(word, p));
            break;
        case FieldRef::Kind::Int:
        case FieldRef::Kind::IntProperty:
            v = double(integer(word, p));
            break;
        case FieldRef::Kind::Bool:
            v = boolean(word, p);
            break;
        case FieldRef::Kind::String:
            v = word;
            break;
        default:
            return std::nullopt;
    }
    if (p) return std::nullopt;
    return v;
}

// `ptr` must point at the type that `kind` names, since the casts check nothing. An IntProperty
// has no int to point at: `ptr` is handed to its getter, and to its setter in writePlain.
std::optional<Plain> readPlain(const FieldRef& f) {
    switch (f.kind) {
        case FieldRef::Kind::Float:
            return double(*static_cast<float*>(f.ptr));
        case FieldRef::Kind::Int:
            return double(*static_cast<int*>(f.ptr));
        case FieldRef::Kind::IntProperty:
            return double(f.getInt(f.ptr));
        case FieldRef::Kind::Bool:
            return *static_cast<bool*>(f.ptr);
        case FieldRef::Kind::String:
            return *static_cast<std::string*>(f.ptr);
        default:
            return std::nullopt;
    }
}

// `v` must come from parsePlain with the same kind. Any other alternative makes std::get throw.
void writePlain(const FieldRef& f, const Plain& v) {
    switch (f.kind) {
        case FieldRef::Kind::Float:
            *static_cast<float*>(f.ptr) = float(std::get<double>(v));
            break;
        case FieldRef::Kind::Int:
            *static_cast<int*>(f.ptr) = int(std::get<double>(v));
            break;
        case FieldRef::Kind::IntProperty:
            f.setInt(f.ptr, int(std::get<double>(v)));
            break;
        case FieldRef::Kind::Bool:
            *static_cast<bool*>(f.ptr) = std::get<bool>(v);
            break;
        case FieldRef::Kind::String:
            *static_cast<std::string*>(f.ptr) = std::get<std::string>(v);
            break;
        default:
            break;
    }
}

namespace {

/// The one word a plain field takes: `VALUE` or `value VALUE`.
const std::string* plainWord(const Words& v, const std::string& what, Problem& p) {
    // The result points into `v` and lasts no longer than it. A lone word `value` is taken as the
    // value itself, so a string field can be set to that text.
    if (v.size() == 2 && v[0] == "value") return &v[1];
    if (v.size() != 1) {
        p.fail(what + " is a plain field: one value");
        return nullptr;
    }
    return &v[0];
}

std::string show(const Plain& v) {
    if (auto* d = std::get_if<double>(&v)) return fmt(*d);
    if (auto* b = std::get_if<bool>(&v)) return fmtBool(*b);
    return quote(std::get<std::string>(v));
}

// ---------------------------------------------------------------- the parts they are on

template <class T>
T* need(const Resolved& r, const std::string& what, const char* kind, Problem& p) {
    T* t = partFrom<T>(r);
    if (!t) p.fail(what + " has no " + kind);
    return t;
}

// Returns the object even when it does not exist, with the problem noted, so callers test exists()
// again before they use it.
GameObject needObject(const Resolved& r, const std::string& what, Problem& p) {
    GameObject o = r.asObject();
    if (!o.exists()) p.fail(what + " is not a scene object");
    return o;
}

// Must list the same words as enabledFlag: checkValues asks here before a target is known, and
// enabledFlag looks for the part later.
bool isPartKind(const std::string& k) {
    return k == "label" || k == "animator" || k == "audio" || k == "spline" || k == "behaviour";
}

/// The enabled flag of the target's part of KIND; null (and a problem) when it has none.
bool* enabledFlag(const Resolved& r, const std::string& kind, const std::string& what, Problem& p) {
    if (kind == "label") {
        if (auto* l = partFrom<TextLabel>(r)) return &l->enabled;
    } else if (kind == "animator") {
        if (auto* a = partFrom<Animator>(r)) return &a->enabled;
    } else if (kind == "audio") {
        if (auto* a = partFrom<AudioSource>(r)) return &a->enabled;
    } else if (kind == "spline") {
        if (auto* s = partFrom<SplineFollower>(r)) return &s->enabled;
    } else if (kind == "behaviour") {
        // A behaviour is taken only from a target that is itself a part; a target that names the
        // whole object does not match.
        if (r.kind == Resolved::Kind::Part)
            if (auto* b = dynamic_cast<Behaviour*>(r.part)) return &b->enabled;
    } else {
        p.fail("unknown part kind " + kind);
        return nullptr;
    }
    // Reached when the kind is known but the target has no such part, since a part that is found
    // returns from inside its branch.
    p.fail(what + " has no " + kind);
    return nullptr;
}

Animator* animatorWith(const Resolved& r, const std::string& param, const std::string& what,
                       Problem& p) {
    auto* a = need<Animator>(r, what, "animator", p);
    // need() has already reported a missing animator, so this adds a problem only for a parameter
    // the animator does not have.
    if (a && !a->hasParameter(param)) {
        p.fail(what + " animator has no parameter " + param);
        return nullptr;
    }
    return a;
}

// Reads v[from] to v[from + 2], so the word count must be checked beforehand; for the table's
// functions the three letters in `args` see to that.
Vec3 vec3(const Words& v, size_t from, Problem& p) {
    return {numberF(v[from], p), numberF(v[from + 1], p), numberF(v[from + 2], p)};
}

// ---------------------------------------------------------------- the table

/// What `expect` found: the values it compares with the line's, in the line's order.
struct Reading {
    // One value for each compared word, unless `same` is set. `near`, for one, compares four
    // numbers but gives three here, and these then serve only for the message.
    std::vector<Plain> values;
    // The largest difference allowed between a number found and the one in the line; not used when
    // `same` is set.
    double tolerance = 1e-4;
    /// When set, decides the match instead of comparing number by number (a rotation is
    /// the same orientation under many angle triples).
    std::function<bool(const std::vector<double>& wanted)> same;
    std::string unit;  // shown after the values
};

/// Functions of a property: `v` is the property's name and its checked values.
using Write = void (*)(const Resolved&, GameObject, const Words& v, const std::string& what,
                       Problem&);
using Read = void (*)(const Resolved&, const Words& v, const std::string& what, Reading&, Problem&);

// The functions are plain pointers and hold no state. Whatever a special comparison needs must
// therefore be captured by the `same` that the read function puts into its Reading.
struct Property {
    const char* name;
    /// Its values, one letter each: b a flag, n a number, s any text, k a part kind, p an
    /// animator parameter name. A leading k or p picks what it is on; the rest are the
    /// values written or expected.
    const char* args;
    Write write;  // set and data; null: cannot be set
    Read read;    // expect; null: cannot be expected
};

Reading of(std::vector<Plain> values, double tolerance = 1e-4) {
    return Reading{std::move(values), tolerance, {}, {}};
}

Reading ofVec3(Vec3 v, double tolerance) {
    return of({double(v.x), double(v.y), double(v.z)}, tolerance);
}

/// A number field's value, a slider's value or an image's fill.
void readNumber(const Resolved& r, const Words&, const std::string& what, Reading& out,
                Problem& p) {
    // A field is looked at before any part. Bool and string fields are refused here although
    // readPlain can read them; `is` compares those.
    if (r.kind == Resolved::Kind::Field) {
        std::optional<Plain> have = readPlain(r.field);
        if (!have || !std::holds_alternative<double>(*have))
            return void(p.fail(what + " is not a number"));
        out = of({*have});
    } else if (auto* s = partFrom<Slider>(r)) {
        out = of({double(s->value())});
    } else if (auto* i = partFrom<Image>(r)) {
        out = of({double(i->fillAmount)});
    } else {
        p.fail(what + " has no slider or image");
    }
}

// In these functions v[0] is the property's own name, so the first value is v[1]. expectProperty
// calls a read function only after the word count and the values have passed, and applyChange does
// the same for a write function.
const Property kProperties[] = {
    {"active", "b",
     [](const Resolved&, GameObject o, const Words& v, const std::string&, Problem& p) {
         o.setActive(boolean(v[1], p));
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (GameObject o = needObject(r, what, p); o.exists()) out = of({o.activeSelf()});
     }},
    {"position", "nnn",
     [](const Resolved&, GameObject o, const Words& v, const std::string&, Problem& p) {
         o.setPosition(vec3(v, 1, p));
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (GameObject o = needObject(r, what, p); o.exists()) out = ofVec3(o.position(), 1e-3);
     }},
    {"near", "nnnn", nullptr,
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         GameObject o = needObject(r, what, p);
         if (!o.exists()) return;
         Vec3 have = o.position();
         // The tolerance is 0 because `same` decides. The fourth number is a distance: an object
         // at 1 2 3 meets `near 1 2 4 1.5`, being 1 away.
         out = ofVec3(have, 0);
         out.same = [have](const std::vector<double>& w) {
             Vec3 at{float(w[0]), float(w[1]), float(w[2])};
             return (have - at).length() <= w[3];
         };
     }},
    {"rotation", "nnn",
     [](const Resolved&, GameObject o, const Words& v, const std::string&, Problem& p) {
         o.setEulerAngles(vec3(v, 1, p));
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         GameObject o = needObject(r, what, p);
         if (!o.exists()) return;
         // The angles are only for the message. The match is made on the rotation itself, so an
         // object turned 10 degrees about z also meets 0 0 370.
         out = ofVec3(o.eulerAngles(), 1e-3);
         Quat have = o.rotation();
         out.same = [have](const std::vector<double>& w) {
             return angleBetween(Quat::fromEuler({float(w[0]), float(w[1]), float(w[2])}), have) <=
                    1e-3;
         };
     }},
    {"upright", "n", nullptr,
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         GameObject o = needObject(r, what, p);
         if (!o.exists()) return;
         // The angle between the object's up and the world's.
         Vec3 up = o.rotation().rotate({0, 1, 0});
         // The floor of 1e-9 prevents a division by zero, and the clamp keeps rounding from taking
         // acos out of its range, where it gives NaN.
         double tilt = engine::degrees(
             std::acos(std::clamp(double(up.y) / std::max(1e-9, double(up.length())), -1.0, 1.0)));
         out = of({tilt});
         out.unit = " degrees from upright";
         // One-sided: `upright 5` accepts a tilt from 0 up to 5 degrees.
         out.same = [tilt](const std::vector<double>& w) { return tilt <= w[0]; };
     }},
    {"value", "n",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         // The slider is tried before the image, in the same order as in readNumber, so on a
         // target with both, `expect` reads the part that `set` wrote.
         if (auto* s = partFrom<Slider>(r))
             s->setValueWithoutNotify(numberF(v[1], p));
         else if (auto* i = partFrom<Image>(r))
             i->setFillAmount(numberF(v[1], p));
         else
             p.fail(what + " has no slider or image");
     },
     readNumber},
    {"between", "nn", nullptr,
     [](const Resolved& r, const Words& v, const std::string& what, Reading& out, Problem& p) {
         // Fills `out` with the one number found, or sets `p` and leaves `out.values` empty, which
         // is why `p` is tested before the first value is taken.
         readNumber(r, v, what, out, p);
         if (p) return;
         double have = std::get<double>(out.values[0]);
         // Both ends count as inside.
         out.same = [have](const std::vector<double>& w) { return have >= w[0] && have <= w[1]; };
     }},
    {"min", "n",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         // setRange takes both ends, so the other one is read back and passed on as it is; `max`
         // does the same the other way round.
         if (auto* s = need<Slider>(r, what, "slider", p))
             s->setRange(numberF(v[1], p), s->maxValue());
     },
     nullptr},
    {"max", "n",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         if (auto* s = need<Slider>(r, what, "slider", p))
             s->setRange(s->minValue(), numberF(v[1], p));
     },
     nullptr},
    {"interactable", "b",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         // A button goes before a slider here and in the read function below, so both act on the
         // same part.
         if (auto* b = partFrom<Button>(r))
             b->interactable = boolean(v[1], p);
         else if (auto* s = partFrom<Slider>(r))
             s->interactable = boolean(v[1], p);
         else
             p.fail(what + " has no button");
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (auto* b = partFrom<Button>(r))
             out = of({b->interactable});
         else if (auto* s = partFrom<Slider>(r))
             out = of({s->interactable});
         else
             p.fail(what + " has no button");
     }},
    {"text", "s",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         if (auto* l = need<TextLabel>(r, what, "text label", p)) l->text = v[1];
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (auto* l = need<TextLabel>(r, what, "text label", p)) out = of({l->text});
     }},
    {"color", "nnnn", nullptr,
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (auto* l = need<TextLabel>(r, what, "text label", p))
             out = of({double(l->color[0]), double(l->color[1]), double(l->color[2]),
                       double(l->color[3])});
     }},
    {"kinematic", "b",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         if (auto* b = need<RigidBody>(r, what, "rigid body", p)) b->isKinematic = boolean(v[1], p);
     },
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (auto* b = need<RigidBody>(r, what, "rigid body", p)) out = of({b->isKinematic});
     }},
    {"force", "nnn", nullptr,
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         if (auto* b = need<RigidBody>(r, what, "rigid body", p))
             out = ofVec3(b->totalForceAdded, 1e-4);
     }},
    {"enabled", "kb",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         // v[1] is the part kind and v[2] the flag. The pointer leads into the part itself, so the
         // assignment changes the part directly.
         if (bool* flag = enabledFlag(r, v[1], what, p)) *flag = boolean(v[2], p);
     },
     [](const Resolved& r, const Words& v, const std::string& what, Reading& out, Problem& p) {
         if (bool* flag = enabledFlag(r, v[1], what, p)) out = of({*flag});
     }},
    {"anim", "pb",
     [](const Resolved& r, GameObject, const Words& v, const std::string& what, Problem& p) {
         // v[1] is the parameter's name, which animatorWith has looked up by the time setBool is
         // called.
         if (auto* a = animatorWith(r, v[1], what, p)) a->setBool(v[1], boolean(v[2], p));
     },
     [](const Resolved& r, const Words& v, const std::string& what, Reading& out, Problem& p) {
         if (auto* a = animatorWith(r, v[1], what, p)) out = of({a->getBool(v[1])});
     }},
    // A plain field's value, whatever its kind: the line's word is read the field's way.
    {"is", "s", nullptr,
     [](const Resolved& r, const Words&, const std::string& what, Reading& out, Problem& p) {
         // The code letter is `s`, so checkValues lets any word through. A word that does not fit
         // the field, such as text for a number, is found only in matches().
         std::optional<Plain> have;
         if (r.kind == Resolved::Kind::Field) have = readPlain(r.field);
         if (!have) return void(p.fail(what + " is not a plain field"));
         out = of({*have});
     }},
};

const Property* findProperty(const std::string& name) {
    for (const Property& p : kProperties)
        if (name == p.name) return &p;
    // Null for an unknown name; callers turn that into their own message.
    return nullptr;
}

size_t valueCount(const Property& spec) {
    // One letter stands for one value: "nnn" gives 3, so a `position` change is four words with
    // its name.
    return std::char_traits<char>::length(spec.args);
}

/// Checks the values `v[1]...` against what the property takes.
bool checkValues(const Property& spec, const Words& v, Problem& p) {
    // `v` must hold the name and valueCount(spec) values, since v[i + 1] is not checked here; both
    // callers compare the count first.
    for (size_t i = 0; i < valueCount(spec); ++i) {
        const std::string& x = v[i + 1];
        switch (spec.args[i]) {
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
                // Text takes any word, and whether an animator has a parameter can be told only
                // once the target is known, in animatorWith.
                break;
        }
    }
    return !p;
}

/// Checks a property change's shape and values before anything is touched.
const Property* checkSettable(const Words& v, Problem& p) {
    const Property* spec = findProperty(v[0]);
    // A property that can be expected but not set, such as `near` or `upright`, is reported as
    // unknown here.
    if (!spec || !spec->write) {
        p.fail("unknown property " + v[0]);
        return nullptr;
    }
    // The count must be settled before checkValues, which indexes the words by the letters in the
    // code.
    size_t n = valueCount(*spec);
    if (v.size() != n + 1) {
        p.fail(v[0] + " takes " + std::to_string(n) + " value(s)");
        return nullptr;
    }
    return checkValues(*spec, v, p) ? spec : nullptr;
}

/// Whether the line's word matches what was found, read the way the found value is.
bool matches(const Plain& have, const std::string& word, double tolerance, Problem& p) {
    if (auto* d = std::get_if<double>(&have)) {
        double x = number(word, p);
        // An unreadable word counts as a match because its problem is already noted, which spares
        // the caller a second message. The other results hold only while `p` is clear.
        return p || std::abs(*d - x) <= tolerance;
    }
    if (auto* b = std::get_if<bool>(&have)) {
        bool x = boolean(word, p);
        return p || *b == x;
    }
    // Text has to be equal letter for letter; the tolerance plays no part.
    return std::get<std::string>(have) == word;
}

}  // namespace

// ---------------------------------------------------------------- set, data, expect

void applyChange(const Resolved& r, const Words& v, const std::string& what, Problem& p) {
    // checkSettable reads v[0], so an empty list has to stop here.
    if (v.empty()) return void(p.fail("missing value for " + what));
    if (r.kind == Resolved::Kind::Field) {
        // Field targets never reach the table: one word, or `value` and one word, is all they
        // take. The field is written only if that word could be read as the field's kind.
        const std::string* word = plainWord(v, what, p);
        if (!word) return;
        if (!isPlainKind(r.field.kind)) return void(p.fail(what + " is not a plain field"));
        if (std::optional<Plain> x = parsePlain(r.field.kind, *word, p)) writePlain(r.field, *x);
        return;
    }
    // The words are checked before the target is, so a misspelt property is reported even when the
    // object does not exist.
    const Property* spec = checkSettable(v, p);
    if (!spec) return;
    GameObject o = r.asObject();
    if (!o.exists()) return void(p.fail(what + " is not a scene object or a part"));
    // The values were checked above: reading them now cannot fail.
    spec->write(r, o, v, what, p);
}

// Checks a change without a target, as far as that can be done. `kind` is the field's kind where
// it is known and empty where it is not. Nothing is written, and applyChange repeats the checks
// when the target is there.
void checkChange(const Words& v, std::optional<FieldRef::Kind> kind, const std::string& what,
                 Problem& p) {
    if (v.empty()) return void(p.fail("missing value for " + what));
    if (kind && isPlainKind(*kind)) {
        if (const std::string* word = plainWord(v, what, p)) parsePlain(*kind, *word, p);
        return;
    }
    // Neither kind is plain or has properties, so no words could be right for them.
    if (kind && (*kind == FieldRef::Kind::Array || *kind == FieldRef::Kind::Record))
        return void(p.fail(what + " is not a scene object, a part or a plain field"));
    // A single word cannot be judged without the field's kind, so it passes here and is left to
    // applyChange. With more words it must be a property change and is checked as one below.
    if (!kind && v.size() == 1) return;  // perhaps a plain field behind a handle
    checkSettable(v, p);
}

// The words are `expect`, the target, the property and then its values, so `position 1 2 3` makes
// a line of 3 + 3 words. The caller must supply at least the first three. A line that cannot be
// understood ends in fail(), one that does not hold in unmet().
void expectProperty(const Words& words, bool quotedLast, const Resolved& r, Problem& p) {
    const std::string& what = words[1];
    const Property* spec = findProperty(words[2]);
    if (!spec || !spec->read) return void(p.fail("unknown expectation " + words[2]));
    // The shape of the line first, then what the target came to.
    if (words.size() != 3 + valueCount(*spec))
        return void(p.fail("expect " + what + ": wrong number of values"));
    // A target that resolved to nothing is an expectation not met, with the resolver's reason as
    // what was found. This comes after the count, so a malformed line is reported as malformed
    // either way.
    if (r.kind == Resolved::Kind::Nothing) return unmet(p, words, quotedLast, r.why);
    // Drops `expect` and the target, which puts the property's name at v[0], the layout that the
    // table's functions and checkValues expect.
    Words v = tail(words, 2);
    if (!checkValues(*spec, v, p)) return;
    Reading found;
    spec->read(r, v, what, found, p);
    // After a failed read `found.values` may be empty, and the comparison below would index past
    // its end.
    if (p) return;
    // The values compared are those after the part kind or parameter that picks the part.
    size_t from = 1;
    // For `enabled label true` the code is "kb": v[1] picks the part, so `from` becomes 2 and v[2]
    // is compared with values[0]. For "nnn" it stays 1.
    while (from <= valueCount(*spec) &&
           (spec->args[from - 1] == 'k' || spec->args[from - 1] == 'p'))
        ++from;
    bool same = true;
    if (found.same) {
        std::vector<double> wanted;
        // The words behind these numbers went through checkValues above, so they can be read here.
        for (size_t i = from; i < v.size(); ++i) wanted.push_back(number(v[i], p));
        same = found.same(wanted);
    } else {
        // `i - from` pairs the first compared word with the first value found. The loop ends at
        // the first difference.
        for (size_t i = from; i < v.size() && same; ++i)
            same = matches(found.values[i - from], v[i], found.tolerance, p);
    }
    if (p || same) return;
    // The message shows all the values found, not just the one that differed, so a wrong y still
    // prints the whole position.
    std::string shown;
    for (const Plain& x : found.values) shown += (shown.empty() ? "" : " ") + show(x);
    unmet(p, words, quotedLast, shown + found.unit);
}

}  // namespace app::scenario
