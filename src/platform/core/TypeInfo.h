#pragma once
// Reflection: one `static void Reflect(TypeInfo<T>& t)` per component or record type declares its
// fields, its methods callable by name, and its remote calls. That declaration feeds scene loading,
// cloning, state hashing, delayed calls, UI bindings, remote calls and the debug listing.
//
//     void Gun::Reflect(TypeInfo<Gun>& t) {
//         t.field("fire_rate", &Gun::fire_rate).doc("seconds between shots");
//         t.field("radius", &Gun::spread, &SpreadDesc::radius); // a field of a member struct, flat in data
//         t.invokable("Reload", &Gun::Reload);
//         t.rpc("ShootRPC", &Gun::ShootRPC);
//     }
//
// A field's default is its member initialiser: the type is default-constructed once, when its
// description is built, and each field keeps the value found there. Nothing restates it, so the
// listing, data writers and new instances cannot disagree. A type that cannot be built bare has no
// defaults; its instances come from its own constructors.
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/Value.h"

namespace kestrel {

class LoadContext;
class CloneMap;
class StateHasher;
class TypeInfoBase;
template <class T> class TypeInfo;
template <class T> const TypeInfo<T>& TypeOf();

/// Unqualified, demangled C++ name of a type ("kestrel::Gun" -> "Gun").
std::string TypeNameOf(const std::type_info& info);

/// A reflected field of some owner type, type-erased.
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    /// Reads the field from JSON; on failure reports at `pointer` through ctx and returns false.
    virtual bool Read(void* owner, const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const = 0;
    virtual nlohmann::json Write(const void* owner) const = 0;
    virtual void Copy(void* dst, const void* src, const CloneMap& map) const = 0;
    virtual void Hash(const void* owner, StateHasher& h) const = 0;
    /// False when the owner type cannot be default-constructed.
    virtual bool HasDefault() const = 0;
    /// The default as data; null without one.
    virtual nlohmann::json WriteDefault() const = 0;
    /// True when `owner` holds the default (writers of data leave such fields out). The developer
    /// console's listing of a component's fields will mark the changed ones with it.
    virtual bool IsDefault(const void* owner) const = 0;
    virtual std::string TypeName() const = 0;
    /// Keeps the field's value on `prototype`, a default-constructed owner, as the default.
    virtual void CaptureDefault(const void* prototype) = 0;
};

struct FieldInfo {
    std::string name;
    std::string doc;
    std::unique_ptr<FieldAccess> access;
};

struct MethodInfo {
    std::string name;
    bool rpc = false;
    bool returnsRoutine = false;
    std::vector<ValueKind> params;
    /// Calls the method on `owner` with arguments already checked against `params`.
    std::function<void(void* owner, std::span<const Value> args)> invoke;

    /// Checks the arguments; "" when they fit, else what is wrong.
    std::string CheckArgs(std::span<const Value> args) const;
};

/// Everything known about a reflected type, independent of its C++ type.
class TypeInfoBase {
public:
    virtual ~TypeInfoBase() = default;
    const std::string& name() const { return name_; }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const std::vector<MethodInfo>& methods() const { return methods_; }
    bool isComponent() const { return isComponent_; }
    uint32_t phases() const { return phases_; }

    const FieldInfo* FindField(std::string_view name) const;
    /// A method declared with `invokable` or `rpc`.
    const MethodInfo* FindMethod(std::string_view name) const;
    /// A method declared with `rpc` only: remote peers may call nothing else.
    const MethodInfo* FindRpc(std::string_view name) const;

    /// Builds a component of this type in `memory` (componentSize() bytes, componentAlign() aligned);
    /// null for types that are not components or cannot be default-constructed.
    virtual Component* ConstructComponent(void* memory) const = 0;
    size_t componentSize() const { return componentSize_; }
    size_t componentAlign() const { return componentAlign_; }
    /// True when `c` is this type or derives from it.
    virtual bool IsInstance(const Component* c) const = 0;
    /// Reads a record of this type from JSON into a throwaway instance, reporting errors (tables, check).
    virtual bool ValidateRecord(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const = 0;
    /// Human-readable listing of fields and methods.
    std::string Describe() const;

protected:
    std::string name_;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    bool isComponent_ = false;
    uint32_t phases_ = 0;
    size_t componentSize_ = 0;
    size_t componentAlign_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Argument conversion for methods called by name.
template <class A> struct ArgTraits;
template <> struct ArgTraits<int32_t> {
    static constexpr ValueKind kind = ValueKind::Int;
    static int32_t Get(const Value& v) { return std::get<int32_t>(v); }
};
template <> struct ArgTraits<float> {
    static constexpr ValueKind kind = ValueKind::Float;
    static float Get(const Value& v) { return std::get<float>(v); }
};
template <> struct ArgTraits<bool> {
    static constexpr ValueKind kind = ValueKind::Bool;
    static bool Get(const Value& v) { return std::get<bool>(v); }
};
template <> struct ArgTraits<std::string> {
    static constexpr ValueKind kind = ValueKind::Text;
    static const std::string& Get(const Value& v) { return std::get<std::string>(v); }
};
template <> struct ArgTraits<Vec3> {
    static constexpr ValueKind kind = ValueKind::Vector3;
    static const Vec3& Get(const Value& v) { return std::get<Vec3>(v); }
};
template <> struct ArgTraits<Quat> {
    static constexpr ValueKind kind = ValueKind::Quaternion;
    static const Quat& Get(const Value& v) { return std::get<Quat>(v); }
};

namespace detail {
bool ReadRecord(void* owner, const TypeInfoBase& info, const nlohmann::json& j, LoadContext& ctx,
                const std::string& ptr);
void RunContextFixups(LoadContext& ctx);
RoutineId StartRoutineOn(Component* owner, Routine routine);

template <class T, class C, class R, class... A, size_t... I>
void CallWith(T* self, R (C::*fn)(A...), std::span<const Value> args, std::index_sequence<I...>) {
    if constexpr (std::is_same_v<R, Routine>) {
        StartRoutineOn(self, (self->*fn)(ArgTraits<std::decay_t<A>>::Get(args[I])...));
    } else {
        (self->*fn)(ArgTraits<std::decay_t<A>>::Get(args[I])...);
    }
}

template <class T> constexpr uint32_t PhasesOf() {
    uint32_t p = 0;
    if constexpr (std::is_base_of_v<Component, T>) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>)
            p |= kPhaseFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) p |= kPhaseUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>)
            p |= kPhaseLateUpdate;
    }
    return p;
}
} // namespace detail

template <class F> struct FieldCodec; // defined in FieldCodec.h

namespace detail {
/// A field that is a member of the owner (or of one of its bases).
template <class F, class C> struct MemberPath {
    F C::*member;
    template <class O> auto& operator()(O& owner) const { return owner.*member; }
};
/// A field of a member struct: the component holds an engine description, data stays flat.
template <class F, class M, class C> struct NestedPath {
    M C::*outer;
    F M::*inner;
    template <class O> auto& operator()(O& owner) const { return (owner.*outer).*inner; }
};
} // namespace detail

template <class T, class F, class Path> class FieldAccessT final : public FieldAccess {
public:
    explicit FieldAccessT(Path path) : path_(path) {}
    bool Read(void* owner, const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const override {
        return FieldCodec<F>::Read(Get(owner), j, ctx, pointer);
    }
    nlohmann::json Write(const void* owner) const override;
    void Copy(void* dst, const void* src, const CloneMap& map) const override {
        FieldCodec<F>::Copy(Get(dst), Get(src), map);
    }
    void Hash(const void* owner, StateHasher& h) const override { FieldCodec<F>::Hash(Get(owner), h); }
    bool HasDefault() const override { return default_.has_value(); }
    nlohmann::json WriteDefault() const override;
    bool IsDefault(const void* owner) const override;
    std::string TypeName() const override { return FieldCodec<F>::Name(); }
    void CaptureDefault(const void* prototype) override {
        if constexpr (std::is_copy_constructible_v<F>) default_.emplace(Get(prototype));
    }

private:
    F& Get(void* owner) const { return path_(*static_cast<T*>(owner)); }
    const F& Get(const void* owner) const { return path_(*static_cast<const T*>(owner)); }
    Path path_;
    std::optional<F> default_;
};

/// The builder each type's Reflect receives.
template <class T> class TypeInfo final : public TypeInfoBase {
public:
    TypeInfo() {
        name_ = TypeNameOf(typeid(T));
        isComponent_ = std::is_base_of_v<Component, T>;
        phases_ = detail::PhasesOf<T>();
        if constexpr (std::is_base_of_v<Component, T>) {
            componentSize_ = sizeof(T);
            componentAlign_ = alignof(T);
        }
        if constexpr (requires(TypeInfo<T>& t) { T::Reflect(t); }) T::Reflect(*this);
        CaptureDefaults();
    }

    /// Declares a field; its default is the member's initialiser.
    template <class F, class C> TypeInfo& field(std::string name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        using Path = detail::MemberPath<F, C>;
        fields_.push_back({std::move(name), "", std::make_unique<FieldAccessT<T, F, Path>>(Path{member})});
        return *this;
    }
    /// Declares a field of the member struct `outer`, under its own name in data:
    /// `t.field("radius", &NavMeshAgent::params, &NavAgentParams::radius)`.
    template <class F, class M, class C> TypeInfo& field(std::string name, M C::*outer, F M::*inner) {
        static_assert(std::is_base_of_v<C, T>);
        using Path = detail::NestedPath<F, M, C>;
        fields_.push_back({std::move(name), "", std::make_unique<FieldAccessT<T, F, Path>>(Path{outer, inner})});
        return *this;
    }
    /// Documents the last declared field (units, meaning).
    TypeInfo& doc(std::string text) {
        if (!fields_.empty()) fields_.back().doc = std::move(text);
        return *this;
    }
    /// A method that delayed calls, UI bindings and the console may call by name.
    template <class C, class R, class... A> TypeInfo& invokable(std::string name, R (C::*fn)(A...)) {
        methods_.push_back(MakeMethod(std::move(name), fn, false));
        return *this;
    }
    /// A method remote peers may call by name (also callable locally by name).
    template <class C, class R, class... A> TypeInfo& rpc(std::string name, R (C::*fn)(A...)) {
        methods_.push_back(MakeMethod(std::move(name), fn, true));
        return *this;
    }

    Component* ConstructComponent(void* memory) const override {
        if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                      !std::is_abstract_v<T>) {
            return new (memory) T();
        } else {
            (void)memory;
            return nullptr;
        }
    }
    bool IsInstance(const Component* c) const override {
        if constexpr (std::is_base_of_v<Component, T>) return dynamic_cast<const T*>(c) != nullptr;
        else return false;
    }

    bool ValidateRecord(const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const override {
        if constexpr (!std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>) {
            T scratch{};
            bool ok = detail::ReadRecord(&scratch, *this, j, ctx, pointer);
            // Fixups point into `scratch`; run them while it still exists.
            detail::RunContextFixups(ctx);
            return ok;
        } else {
            return false;
        }
    }

private:
    /// One throwaway instance, built as ConstructComponent and table rows build theirs; its fields are
    /// the defaults. On the heap: some components are large, and this may run deep in a first lookup.
    void CaptureDefaults() {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            if (fields_.empty()) return;
            void* memory = ::operator new(sizeof(T), std::align_val_t(alignof(T)));
            T* prototype = new (memory) T();
            for (auto& f : fields_) f.access->CaptureDefault(prototype);
            prototype->~T();
            ::operator delete(memory, std::align_val_t(alignof(T)));
        }
    }

    template <class C, class R, class... A> static MethodInfo MakeMethod(std::string name, R (C::*fn)(A...), bool rpc) {
        static_assert(std::is_base_of_v<C, T>);
        MethodInfo m;
        m.name = std::move(name);
        m.rpc = rpc;
        m.returnsRoutine = std::is_same_v<R, Routine>;
        m.params = {ArgTraits<std::decay_t<A>>::kind...};
        m.invoke = [fn](void* owner, std::span<const Value> args) {
            detail::CallWith(static_cast<T*>(owner), fn, args, std::index_sequence_for<A...>{});
        };
        return m;
    }
};

/// The one immutable description of T, built on first use.
template <class T> const TypeInfo<T>& TypeOf() {
    static const TypeInfo<T> info;
    return info;
}

} // namespace kestrel
