#pragma once
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Handle.h"

namespace engine {

class Reflector;

/// A value passed to an operation by name (a binding, a delayed call, a script's `call`).
using Arg = std::variant<int, float, bool, std::string>;

/// One field of a behaviour or record, seen through its reflection table.
struct FieldRef {
    enum class Kind { Float, Int, Bool, String, Object, Part, Array, Record, IntProperty };
    Kind kind = Kind::Float;
    void* ptr = nullptr;
    /// Part: the part's class name ("Slider", "Animator", "Ids", ...).
    const char* partType = nullptr;
    Serial (*serialOf)(void*) = nullptr;
    /// Names the handle's place and, while it is empty, the world it was wired in.
    void (*setSite)(void*, SiteId, WorldId) = nullptr;
    /// Array: element count and element access.
    size_t (*size)(void*) = nullptr;
    FieldRef (*element)(void*, size_t) = nullptr;
    /// Array: a default element, so names can be checked before any element exists.
    FieldRef (*sampleElement)() = nullptr;
    /// Record: runs the record's own reflection table.
    void (*reflect)(void*, Reflector&) = nullptr;
    /// IntProperty: a 32-bit value kept elsewhere (a stored counter), read and written
    /// through its own conversion and assignment.
    int (*getInt)(void*) = nullptr;
    void (*setInt)(void*, int) = nullptr;

    template <class T>
    static FieldRef of(T& value);
};

/// An operation of a behaviour, bound to its instance.
struct OpRef {
    size_t arity = 0;
    std::vector<char> argKinds;  // 'i' int, 'f' float, 'b' bool, 's' string
    std::function<void(const std::vector<Arg>&)> invoke;
};

/// Visits a behaviour's (or record's) one reflection table: its fields and operations by
/// the names the game uses. Subclasses find a field, stamp handle names, list ops, ...
class Reflector {
public:
    virtual ~Reflector() = default;

    template <class T>
    void field(std::string_view name, T& value) {
        onField(name, FieldRef::of(value));
    }
    template <class B>
    void op(std::string_view name, void (B::*fn)());
    template <class B, class A>
    void op(std::string_view name, void (B::*fn)(A));

    /// Set by whoever runs a behaviour's table, so operations bind to that instance.
    Behaviour* self = nullptr;

protected:
    virtual void onField(std::string_view name, FieldRef ref) = 0;
    virtual void onOp(std::string_view, OpRef) {}
};

template <class T>
concept Reflectable = requires(T& t, Reflector& r) {
    t.reflect(r);
};

/// A type that stands for an int kept elsewhere opts in with `using ReflectsAsInt = int;`
/// and converts to and assigns from int.
template <class T>
concept IntLike = requires(T& t, const T& c) {
    typename T::ReflectsAsInt;
    {int(c)};
    t = 1;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Part = T;
};
template <class T>
struct IsRef<StaticRef<T>> : std::true_type {
    using Part = T;
};

/// Every part class names itself for scripts and reflection.
template <class T>
const char* partTypeName() {
    return T::kTypeName;
}

template <class T>
FieldRef FieldRef::of(T& value) {
    FieldRef f;
    f.ptr = &value;
    if constexpr (std::is_same_v<T, float>) {
        f.kind = Kind::Float;
    } else if constexpr (std::is_same_v<T, int>) {
        f.kind = Kind::Int;
    } else if constexpr (std::is_same_v<T, bool>) {
        f.kind = Kind::Bool;
    } else if constexpr (std::is_same_v<T, std::string>) {
        f.kind = Kind::String;
    } else if constexpr (IntLike<T>) {
        f.kind = Kind::IntProperty;
        f.getInt = [](void* p) { return int(*static_cast<const T*>(p)); };
        f.setInt = [](void* p, int v) { *static_cast<T*>(p) = v; };
    } else if constexpr (std::is_same_v<T, GameObject>) {
        f.kind = Kind::Object;
    } else if constexpr (IsRef<T>::value) {
        f.kind = Kind::Part;
        f.partType = partTypeName<typename IsRef<T>::Part>();
        // A StaticRef is a Ref with a fixed name; both are handled through the base.
        using R = Ref<typename IsRef<T>::Part>;
        f.ptr = static_cast<R*>(&value);
        f.serialOf = [](void* p) { return static_cast<R*>(p)->serial(); };
        f.setSite = [](void* p, SiteId s, WorldId w) {
            static_cast<R*>(p)->setSite(s);
            static_cast<R*>(p)->setWorld(w);
        };
    } else if constexpr (IsVector<T>::value) {
        using E = typename IsVector<T>::Element;
        f.kind = Kind::Array;
        f.size = [](void* p) { return static_cast<std::vector<E>*>(p)->size(); };
        f.element = [](void* p, size_t i) {
            return FieldRef::of((*static_cast<std::vector<E>*>(p))[i]);
        };
        if constexpr (std::is_default_constructible_v<E>) {
            f.sampleElement = [] {
                static E sample{};
                return FieldRef::of(sample);
            };
        }
    } else if constexpr (Reflectable<T>) {
        f.kind = Kind::Record;
        f.reflect = [](void* p, Reflector& r) { static_cast<T*>(p)->reflect(r); };
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be reflected");
    }
    return f;
}

namespace detail {
template <class A>
constexpr char argKind() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, int>)
        return 'i';
    else if constexpr (std::is_same_v<D, float>)
        return 'f';
    else if constexpr (std::is_same_v<D, bool>)
        return 'b';
    else if constexpr (std::is_same_v<D, std::string>)
        return 's';
    else
        static_assert(sizeof(D) == 0, "operations take int, float, bool or string");
}
template <class A>
std::decay_t<A> argAs(const Arg& a) {
    using D = std::decay_t<A>;
    if (auto* v = std::get_if<D>(&a)) return *v;
    if constexpr (std::is_same_v<D, float>) {
        if (auto* i = std::get_if<int>(&a)) return float(*i);
    }
    if constexpr (std::is_same_v<D, int>) {
        if (auto* x = std::get_if<float>(&a)) return int(*x);
    }
    return D{};
}
}  // namespace detail

template <class B>
void Reflector::op(std::string_view name, void (B::*fn)()) {
    B* target = static_cast<B*>(self);
    OpRef o;
    o.arity = 0;
    o.invoke = [target, fn](const std::vector<Arg>&) { (target->*fn)(); };
    onOp(name, std::move(o));
}

template <class B, class A>
void Reflector::op(std::string_view name, void (B::*fn)(A)) {
    B* target = static_cast<B*>(self);
    OpRef o;
    o.arity = 1;
    o.argKinds = {detail::argKind<A>()};
    o.invoke = [target, fn](const std::vector<Arg>& args) {
        (target->*fn)(args.empty() ? std::decay_t<A>{} : detail::argAs<A>(args[0]));
    };
    onOp(name, std::move(o));
}

/// Finds one field by name in a table.
class FieldFinder : public Reflector {
public:
    explicit FieldFinder(std::string_view name) : name_(name) {}
    bool found = false;
    FieldRef result;

protected:
    void onField(std::string_view name, FieldRef ref) override {
        if (!found && name == name_) {
            found = true;
            result = ref;
        }
    }

private:
    std::string_view name_;
};

/// Finds one operation by name in a table.
class OpFinder : public Reflector {
public:
    explicit OpFinder(std::string_view name) : name_(name) {}
    bool found = false;
    OpRef result;

protected:
    void onField(std::string_view, FieldRef) override {}
    void onOp(std::string_view name, OpRef op) override {
        if (!found && name == name_) {
            found = true;
            result = std::move(op);
        }
    }

private:
    std::string_view name_;
};

/// Visits every field of a behaviour's table and everything inside it, each named by its
/// path from the table ("levels[2].LevelObject"): a field, then an array's elements, then a
/// record's fields. The one walk of a whole table.
using FieldVisitor = std::function<void(const std::string& path, const FieldRef& ref)>;
void walkFields(Behaviour& behaviour, const FieldVisitor& visit);

/// Names every handle of a table after its place ("Gamecontroller.levels[2].LevelObject").
void stampSites(std::string_view prefix, Behaviour& behaviour, WorldId world = 0);

}  // namespace engine
