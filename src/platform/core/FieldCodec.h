/*
 * Gives a field type one set of static functions, Read, Write, Copy, Hash and Name, picked at
 * compile time by specialising FieldCodec. Lists and records recurse into the codecs of their
 * elements and fields, passing along the LoadContext, which gathers errors, and a JSON pointer,
 * which says where they are. Object references are the exception to reading in one pass: they
 * queue a fixup holding the field's address, so a value read here must stay where it is until the
 * context's fixups have run. The FieldAccessT members at the end connect reflected fields, known
 * only by their owner's address, to these codecs.
 */
#pragma once
// How each kind of reflected field reads from JSON, writes back, copies during cloning and hashes.
// Include this (through Reflect.h) in the .cpp that defines a type's Reflect.
#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <vector>

#include "platform/core/EnumNames.h"
#include "platform/core/KeyCode.h"
#include "platform/core/LayerMask.h"
#include "platform/core/LoadContext.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/Ref.h"
#include "platform/core/StateHasher.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class GameObject;
class Transform;

// A type counts as a nested record when it has a static Reflect taking its own TypeInfo.
// Components are shut out because fields point at them through Ref and do not hold them by value.
// For a type such as int the requirement simply fails, with no compile error.
template <class F> concept ReflectedRecord = !std::is_base_of_v<Component, F> && requires(TypeInfo<F>& t) {
    F::Reflect(t);
};
// The general EnumTraits is declared but not defined, so this holds only where KESTREL_ENUM for
// the type has already been seen. An enumeration without it has no codec and fails to compile as a
// field.
template <class E> concept NamedEnum = std::is_enum_v<E> && requires { EnumTraits<E>::Entries(); };

namespace detail {
// Reads an array of minN to n numbers into `out`; `what` completes the message "expected ...".
// Entries past the array's length keep what the caller put there.
bool ReadFloats(float* out, size_t n, size_t minN, const nlohmann::json& j, LoadContext& ctx,
                const std::string& ptr, const char* what);
// GameObject and Transform come straight from the named object; Component needs a type to search
// for.
enum class RefTarget { GameObject, Transform, Component };
/// Finds the object named "#id" in ctx and picks the wanted part of it; reports and returns null on error.
Object* ResolveRef(LoadContext& ctx, const std::string& ptr, const std::string& text, RefTarget target,
                   const TypeInfoBase* type);
// Gives 0 for null, so empty references can be hashed without a special case.
uint64_t CreationIdOf(const Object* o);
} // namespace detail

template <class F> struct FieldCodec; // unknown field type: a compile error names it

// Copying for types with no object reference inside, which is why the clone map goes unused. Ref,
// lists and records define their own Copy, because plain assignment would leave a clone pointing
// at the original's objects.
template <class F> struct TrivialCopy {
    static void Copy(F& dst, const F& src, const CloneMap&) { dst = src; }
};

template <> struct FieldCodec<int32_t> : TrivialCopy<int32_t> {
    static bool Read(int32_t& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (j.is_number_integer()) {
            // Read at 64 bits first so the range test sees the real number: 3000000000 is reported
            // instead of wrapping to a negative. A value written as 1.0 is a floating-point number
            // in JSON and is refused further down.
            auto v = j.get<int64_t>();
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                out = static_cast<int32_t>(v);
                return true;
            }
            ctx.Error(ptr, "integer out of 32-bit range");
            return false;
        }
        ctx.Error(ptr, "expected an integer");
        return false;
    }
    static nlohmann::json Write(const int32_t& v) { return v; }
    static void Hash(const int32_t& v, StateHasher& h) { h.Add(v); }
    static std::string Name() { return "int"; }
};

/// Flag sets that engine descriptions keep in a byte (body locks). Hashed as an int, like the int
/// fields such sets were before, so state hashes do not depend on the width.
template <> struct FieldCodec<uint8_t> : TrivialCopy<uint8_t> {
    // The int codec reports wrong types and 32-bit overflow, and the narrower range is tested
    // here: 300 passes the first and fails the second. Reading into a local leaves `out` untouched
    // on failure.
    static bool Read(uint8_t& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        int32_t v = 0;
        if (!FieldCodec<int32_t>::Read(v, j, ctx, ptr)) return false;
        if (v < 0 || v > std::numeric_limits<uint8_t>::max()) {
            ctx.Error(ptr, "integer out of 0-255 range");
            return false;
        }
        out = static_cast<uint8_t>(v);
        return true;
    }
    static nlohmann::json Write(const uint8_t& v) { return int32_t(v); }
    static void Hash(const uint8_t& v, StateHasher& h) { h.Add(int32_t(v)); }
    static std::string Name() { return "int"; }
};

template <> struct FieldCodec<float> : TrivialCopy<float> {
    // Whole numbers are accepted too, so 3 reads as 3.0f.
    static bool Read(float& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (!j.is_number()) {
            ctx.Error(ptr, "expected a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }
    static nlohmann::json Write(const float& v) { return v; }
    static void Hash(const float& v, StateHasher& h) { h.Add(v); }
    static std::string Name() { return "float"; }
};

template <> struct FieldCodec<bool> : TrivialCopy<bool> {
    // Only true and false are accepted; 0 and 1 are errors.
    static bool Read(bool& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (!j.is_boolean()) {
            ctx.Error(ptr, "expected true or false");
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static nlohmann::json Write(const bool& v) { return v; }
    static void Hash(const bool& v, StateHasher& h) { h.Add(v); }
    static std::string Name() { return "bool"; }
};

template <> struct FieldCodec<std::string> : TrivialCopy<std::string> {
    static bool Read(std::string& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (!j.is_string()) {
            ctx.Error(ptr, "expected a text");
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static nlohmann::json Write(const std::string& v) { return v; }
    static void Hash(const std::string& v, StateHasher& h) { h.Add(std::string_view(v)); }
    static std::string Name() { return "text"; }
};

template <> struct FieldCodec<Vec2> : TrivialCopy<Vec2> {
    static bool Read(Vec2& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        // Writes through the address of x as if the vector were an array, so x and y must stay
        // adjacent floats in this order. If y is not a number, x has already been changed.
        return detail::ReadFloats(&out.x, 2, 2, j, ctx, ptr, "[x, y]");
    }
    // Braces around plain numbers build a JSON array, the form Read expects.
    static nlohmann::json Write(const Vec2& v) { return {v.x, v.y}; }
    static void Hash(const Vec2& v, StateHasher& h) { h.Add(v.x); h.Add(v.y); }
    static std::string Name() { return "vector2"; }
};

template <> struct FieldCodec<Vec3> : TrivialCopy<Vec3> {
    static bool Read(Vec3& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        // Relies on x, y and z lying next to each other in this order, and takes exactly three
        // numbers.
        return detail::ReadFloats(&out.x, 3, 3, j, ctx, ptr, "[x, y, z]");
    }
    static nlohmann::json Write(const Vec3& v) { return {v.x, v.y, v.z}; }
    static void Hash(const Vec3& v, StateHasher& h) { h.Add(v.x); h.Add(v.y); h.Add(v.z); }
    static std::string Name() { return "vector3"; }
};

template <> struct FieldCodec<Color> : TrivialCopy<Color> {
    static bool Read(Color& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        // Alpha starts at 1 and ReadFloats leaves it alone when the array has three entries, so
        // [1, 0, 0] becomes opaque red (1, 0, 0, 1). The local array also keeps a failed read from
        // changing `out`.
        float c[4] = {0, 0, 0, 1};
        if (!detail::ReadFloats(c, 4, 3, j, ctx, ptr, "[r, g, b] or [r, g, b, a]")) return false;
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    static nlohmann::json Write(const Color& v) { return {v.r, v.g, v.b, v.a}; }
    static void Hash(const Color& v, StateHasher& h) { h.Add(v.r); h.Add(v.g); h.Add(v.b); h.Add(v.a); }
    static std::string Name() { return "colour"; }
};

/// Rotations are written as Euler degrees [x, y, z] (or a quaternion [x, y, z, w]).
template <> struct FieldCodec<Quat> : TrivialCopy<Quat> {
    static bool Read(Quat& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        float c[4] = {0, 0, 0, 0};
        if (!detail::ReadFloats(c, 4, 3, j, ctx, ptr, "Euler degrees [x, y, z] or a quaternion [x, y, z, w]"))
            return false;
        // The length alone decides the meaning: three numbers are Euler degrees, four are
        // quaternion components. The latter go through Normalized(), so rounded numbers in a file
        // need not have exact unit length.
        out = j.size() == 3 ? Quat::Euler(c[0], c[1], c[2]) : Quat{c[0], c[1], c[2], c[3]}.Normalized();
        return true;
    }
    // Writes the three-number form even when the data held a quaternion, so reading it back takes
    // the Euler branch.
    static nlohmann::json Write(const Quat& q) {
        Vec3 e = q.EulerAngles();
        return {e.x, e.y, e.z};
    }
    // Hashes the stored components and not the angles that Write derives from them.
    static void Hash(const Quat& v, StateHasher& h) { h.Add(v.x); h.Add(v.y); h.Add(v.z); h.Add(v.w); }
    static std::string Name() { return "rotation"; }
};

/// A mask is written as layer names ["Wall", "Floor"], one name, or the raw bits.
template <> struct FieldCodec<LayerMask> : TrivialCopy<LayerMask> {
    static bool Read(LayerMask& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr);
    // Writes the bits, since no LoadContext and so no layer names are at hand here; Read accepts
    // the number.
    static nlohmann::json Write(const LayerMask& v) { return v.value; }
    static void Hash(const LayerMask& v, StateHasher& h) { h.Add(v.value); }
    static std::string Name() { return "layer mask"; }
};

template <> struct FieldCodec<PrefabRef> : TrivialCopy<PrefabRef> {
    static bool Read(PrefabRef& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr);
    // An empty reference becomes null, which Read turns back into an empty path.
    static nlohmann::json Write(const PrefabRef& v) { return v.empty() ? nlohmann::json() : nlohmann::json("prefab:" + v.path); }
    static void Hash(const PrefabRef& v, StateHasher& h) { h.Add(std::string_view(v.path)); }
    static std::string Name() { return "prefab"; }
};

/// A key by its name ("H", "Alpha1"), or "" for none; its engine number is read too.
template <> struct FieldCodec<KeyCode> : TrivialCopy<KeyCode> {
    static bool Read(KeyCode& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (j.is_string()) {
            const std::string name = j.get<std::string>();
            const KeyCode key = name.empty() ? KeyCode::None : KeyFromName(name.c_str());
            // KeyFromName answers None for a name it does not know, so None is accepted only when
            // the text asked for it, as "" or "None". Any other text that gives None is an unknown
            // key.
            if (key != KeyCode::None || name.empty() || name == "None") {
                out = key;
                return true;
            }
            ctx.Error(ptr, "unknown key name \"" + name + "\"");
            return false;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<int64_t>();
            // Count bounds the enumeration. A number outside it falls through to the general error
            // at the end.
            if (v >= 0 && v < static_cast<int64_t>(KeyCode::Count)) {
                out = static_cast<KeyCode>(v);
                return true;
            }
        }
        ctx.Error(ptr, "expected a key name");
        return false;
    }
    static nlohmann::json Write(const KeyCode& v) {
        const char* name = KeyName(v);
        // None is written as the empty text that Read accepts for it.
        if (v == KeyCode::None) return "";
        // A key without a name falls back to its number, which Read also takes.
        return name && *name ? nlohmann::json(name) : nlohmann::json(static_cast<int64_t>(v));
    }
    static void Hash(const KeyCode& v, StateHasher& h) { h.Add(static_cast<int64_t>(v)); }
    static std::string Name() { return "key"; }
};

template <NamedEnum E> struct FieldCodec<E> : TrivialCopy<E> {
    static bool Read(E& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        auto entries = EnumTraits<E>::Entries();
        if (j.is_string()) {
            auto s = j.get<std::string>();
            // Names must match exactly, including case; the first matching entry is used.
            for (const auto& e : entries)
                if (s == e.name) {
                    out = e.value;
                    return true;
                }
        } else if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            // A number is accepted only if some entry has that value, so data cannot bring in a
            // value the enumeration does not list.
            for (const auto& e : entries)
                if (static_cast<int64_t>(e.value) == v) {
                    out = e.value;
                    return true;
                }
        }
        // Builds the list of permitted names for the message, such as "A, B": the separator is
        // added only once something precedes it.
        std::string names;
        for (const auto& e : entries) names += (names.empty() ? "" : ", ") + std::string(e.name);
        ctx.Error(ptr, "expected one of " + names);
        return false;
    }
    static nlohmann::json Write(const E& v) {
        // If two entries share a value, the earlier one gives the name. A value with no entry is
        // written as its number.
        for (const auto& e : EnumTraits<E>::Entries())
            if (e.value == v) return e.name;
        return static_cast<int64_t>(v);
    }
    // Hashes the number, so renaming an entry in the data leaves state hashes unchanged.
    static void Hash(const E& v, StateHasher& h) { h.Add(static_cast<int64_t>(v)); }
    static std::string Name() { return "enumeration"; }
};

/// References are written "#id" (an object of the same file) or null.
template <class T> struct FieldCodec<Ref<T>> {
    // Success here means only that the text has the right form. The object may come later in the
    // file, so the lookup is deferred, and a missing target is reported when the fixups run.
    static bool Read(Ref<T>& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        if (j.is_null()) {
            out.Reset();
            return true;
        }
        if (!j.is_string() || j.get<std::string>().rfind('#', 0) != 0) {
            ctx.Error(ptr, "expected a reference \"#id\" or null");
            return false;
        }
        std::string text = j.get<std::string>();
        // The fixup keeps this raw address, so the owner of the field must neither move nor be
        // destroyed before the fixups run. That is also why lists are sized before their elements
        // are read.
        Ref<T>* target = &out;
        // `text` and `ptr` are captured by value, because the strings of this call are gone by the
        // time the fixup runs.
        ctx.Defer([target, text, ptr](LoadContext& c) {
            detail::RefTarget kind = detail::RefTarget::Component;
            const TypeInfoBase* type = nullptr;
            // The choice is made at compile time so that TypeOf<T> is not instantiated for
            // GameObject or Transform, which are reached without a type lookup.
            if constexpr (std::is_same_v<T, GameObject>) kind = detail::RefTarget::GameObject;
            else if constexpr (std::is_same_v<T, Transform>) kind = detail::RefTarget::Transform;
            else type = &TypeOf<T>();
            Object* o = detail::ResolveRef(c, ptr, text, kind, type);
            // The cast matches because kind and type were both derived from T. When the lookup
            // fails, the reference keeps its earlier value.
            if (o) target->Reset(static_cast<T*>(o));
        });
        return true;
    }
    // Writes the creation id of the object, such as "#42", and not the id its file used.
    static nlohmann::json Write(const Ref<T>& v) {
        T* p = v.get();
        if (!p) return nlohmann::json();
        // Built in two steps: GCC 12 at -O3 warns falsely (-Wrestrict) on "#" + std::to_string(...).
        std::string id = "#";
        id += std::to_string(detail::CreationIdOf(p));
        return nlohmann::json(id);
    }
    // The pointer goes through the clone map, so the map decides which object the copy refers to.
    // Null is handled here and does not reach Map.
    static void Copy(Ref<T>& dst, const Ref<T>& src, const CloneMap& map) {
        T* p = src.get();
        dst.Reset(p ? static_cast<T*>(map.Map(p)) : nullptr);
    }
    // Hashes the creation id because an object's address can differ from run to run.
    static void Hash(const Ref<T>& v, StateHasher& h) { h.Add(detail::CreationIdOf(v.get())); }
    static std::string Name() { return "reference"; }
};

namespace detail {
/// The rows of the table a record list names ("table:classes" is tables/classes.json), checked to be
/// a table of `recordType`; null after reporting why not. `tableFile` is set to the table's file.
const nlohmann::json* TableRows(const std::string& text, const std::string& recordType, LoadContext& ctx,
                                const std::string& ptr, std::string& tableFile);
/// The settings file a record names ("config:menu" is config/menu.json); null after reporting why not.
const nlohmann::json* ConfigFile(const std::string& text, LoadContext& ctx, const std::string& ptr,
                                 std::string& configFile);
} // namespace detail

// Elements are passed to their codec as F&, so a list of bool cannot be read this way:
// std::vector<bool> hands out proxy objects, not bool references.
template <class F> struct FieldCodec<std::vector<F>> {
    static bool Read(std::vector<F>& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        // Tables hold records, so ReadTable is compiled only for those. For other element types a
        // text falls through to the "expected an array" error.
        if constexpr (ReflectedRecord<F>) {
            // One table, several readers: the menu and the mission read the same classes.
            if (j.is_string()) return ReadTable(out, j.get<std::string>(), ctx, ptr);
        }
        if (!j.is_array()) {
            ctx.Error(ptr, ReflectedRecord<F> ? "expected an array or \"table:Name\"" : "expected an array");
            return false;
        }
        // Deferred reference fixups point into the elements, so size the vector once, up front.
        out.clear();
        // Since the list was cleared, its elements are newly made, and a key missing from a record
        // leaves that record's default instead of a value from an earlier read.
        out.resize(j.size());
        bool ok = true;
        // Read stands before `&& ok` so later elements are still read and reported after one
        // fails.
        for (size_t i = 0; i < j.size(); ++i) ok = FieldCodec<F>::Read(out[i], j[i], ctx, JsonPointerAppend(ptr, i)) && ok;
        return ok;
    }
    static nlohmann::json Write(const std::vector<F>& v) {
        nlohmann::json a = nlohmann::json::array();
        for (const auto& e : v) a.push_back(FieldCodec<F>::Write(e));
        return a;
    }
    // Goes element by element and not by vector assignment, so references inside the elements pass
    // through the clone map.
    static void Copy(std::vector<F>& dst, const std::vector<F>& src, const CloneMap& map) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCodec<F>::Copy(dst[i], src[i], map);
    }
    static void Hash(const std::vector<F>& v, StateHasher& h) {
        // The size goes in first to mark where a list ends. Without it, [[1], [2, 3]] and [[1, 2],
        // [3]] would feed the hasher the same numbers.
        h.Add(static_cast<uint64_t>(v.size()));
        for (const auto& e : v) FieldCodec<F>::Hash(e, h);
    }
    static std::string Name() { return "list of " + FieldCodec<F>::Name(); }

private:
    static bool ReadTable(std::vector<F>& out, const std::string& text, LoadContext& ctx, const std::string& ptr) {
        std::string tableFile;
        // The codec's name for a record is its type name, the text a table must give as "type".
        // `rows` stays in use while the rows are read, so the document behind it must survive
        // nested reads that fetch further files.
        const nlohmann::json* rows = detail::TableRows(text, FieldCodec<F>::Name(), ctx, ptr, tableFile);
        if (!rows) return false;
        out.clear();
        out.resize(rows->size());
        // Errors in a row name the table's file and the row, not the list that named it.
        std::string file = ctx.file;
        // Pointers restart at "/rows/..." to match, so a fault in the fourth row appears as
        // "/rows/3" of the table's file. There is no return before the name is put back, so a bad
        // row does not leave it changed.
        ctx.file = tableFile;
        bool ok = true;
        for (size_t i = 0; i < rows->size(); ++i)
            ok = FieldCodec<F>::Read(out[i], (*rows)[i], ctx, JsonPointerAppend("/rows", i)) && ok;
        ctx.file = file;
        return ok;
    }
};

/// Nested records (table rows, settings blocks) are objects with their own reflected fields.
template <ReflectedRecord F> struct FieldCodec<F> {
    static bool Read(F& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
        // An inline object is read where it stands; a text has to name a settings file.
        if (!j.is_string()) return detail::ReadRecord(&out, TypeOf<F>(), j, ctx, ptr);
        // Settings of the build kept in config/, read as this record; errors name that file.
        std::string configFile;
        const nlohmann::json* file = detail::ConfigFile(j.get<std::string>(), ctx, ptr, configFile);
        if (!file) return false;
        std::string owner = ctx.file;
        ctx.file = configFile;
        // The pointer starts empty because the record is the whole file, so a bad field appears as
        // "/volume" and not under the field that named the file. Calling ReadRecord directly also
        // means a settings file cannot hold just another "config:" text: that fails as not being
        // an object.
        bool ok = detail::ReadRecord(&out, TypeOf<F>(), *file, ctx, "");
        ctx.file = owner;
        return ok;
    }
    // Writes the declared fields whether or not they hold their defaults.
    static nlohmann::json Write(const F& v) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& f : TypeOf<F>().fields()) o[f.name] = f.access->Write(&v);
        return o;
    }
    // Copies only fields declared in Reflect; a member left out of it keeps the value `dst`
    // already had.
    static void Copy(F& dst, const F& src, const CloneMap& map) {
        for (const auto& f : TypeOf<F>().fields()) f.access->Copy(&dst, &src, map);
    }
    // Feeds the fields in the order fields() lists them. Undeclared members do not affect the
    // hash.
    static void Hash(const F& v, StateHasher& h) {
        for (const auto& f : TypeOf<F>().fields()) f.access->Hash(&v, h);
    }
    // Also the name that TableRows compares with a table's "type", so renaming the record means
    // changing its tables.
    static std::string Name() { return TypeOf<F>().name(); }
};

// Defined here and not with the class because the bodies need FieldCodec. Code that uses these
// members for a field type must therefore include this header.
template <class T, class F, class P> nlohmann::json FieldAccessT<T, F, P>::Write(const void* owner) const {
    return FieldCodec<F>::Write(Get(owner));
}
// Gives null when no default is kept, which looks the same as a default that is itself written as
// null, such as an empty reference.
template <class T, class F, class P> nlohmann::json FieldAccessT<T, F, P>::WriteDefault() const {
    return default_ ? FieldCodec<F>::Write(*default_) : nlohmann::json();
}
// Without a stored default the answer is false, so the field counts as set. Numbers, booleans and
// enumerations are compared directly, which avoids building two JSON values; by that comparison a
// NaN does not equal even a NaN default.
template <class T, class F, class P> bool FieldAccessT<T, F, P>::IsDefault(const void* owner) const {
    if (!default_) return false;
    // Compared as data: references and records have no ==, and data is what a writer would keep.
    if constexpr (std::is_arithmetic_v<F> || std::is_enum_v<F>) return Get(owner) == *default_;
    else return FieldCodec<F>::Write(Get(owner)) == FieldCodec<F>::Write(*default_);
}

} // namespace kestrel
