/*
 * Supplies the parts of reflection that don't depend on the C++ type: readable type names, lookups
 * by name, argument checks and the text listing. The lookups and the listing read the field and
 * method lists that the TypeInfo constructor fills through Reflect. A call by name finds its
 * MethodInfo, passes CheckArgs, then goes through `invoke`.
 */
#include "platform/core/TypeInfo.h"

#include <cxxabi.h>
#include <fmt/format.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace kestrel {

namespace {
// Counted in characters of the printed default; one of exactly 40 is still shown.
constexpr size_t kListedDefaultChars = 40;

/// Data as it would be typed: reflected numbers are floats, so 0.4 rather than its double widening.
std::string Listed(const nlohmann::json& j) {
    if (j.is_number_float()) return fmt::format("{}", static_cast<float>(j.get<double>()));
    // Lists are built element by element so that the floats inside them are shortened as well.
    if (j.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + Listed(j[i]);
        return out + "]";
    }
    return j.dump();
}
} // namespace

std::string TypeNameOf(const std::type_info& info) {
    int status = 0;
    // The demangler allocates its result with malloc, hence `std::free` as the deleter. If it
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : info.name();
    // Keep the last path element, ignoring template arguments.
    size_t angle = name.find('<');
    // Searching only ahead of the '<' keeps a "::" inside the arguments from being taken as the
    // split: "kestrel::Box<std::string>" becomes "Box<std::string>".
    std::string head = name.substr(0, angle);
    size_t colon = head.rfind("::");
    if (colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// Kinds must match exactly, so an Int is refused for a Float parameter. Run this before `invoke`,
// where `std::get` throws on the wrong kind.
std::string MethodInfo::CheckArgs(std::span<const Value> args) const {
    if (args.size() != params.size())
        return fmt::format("expects {} argument(s), got {}", params.size(), args.size());
    for (size_t i = 0; i < args.size(); ++i)
        if (KindOf(args[i]) != params[i])
            return fmt::format("argument {} should be {}, got {}", i + 1, KindName(params[i]), KindName(KindOf(args[i])));
    return {};
}

// Scans in declaration order, so the first of two fields with the same name wins. The pointer
// refers into this description's own list.
const FieldInfo* TypeInfoBase::FindField(std::string_view n) const {
    for (const auto& f : fields_)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfoBase::FindMethod(std::string_view n) const {
    for (const auto& m : methods_)
        if (m.name == n) return &m;
    return nullptr;
}

// The rpc flag is part of the match, so an invokable of the same name declared earlier doesn't
// hide the remote one.
const MethodInfo* TypeInfoBase::FindRpc(std::string_view n) const {
    for (const auto& m : methods_)
        if (m.rpc && m.name == n) return &m;
    return nullptr;
}

std::string TypeInfoBase::Describe() const {
    std::string out = fmt::format("{}{}\n", name_, isComponent_ ? "" : " (record)");
    for (const auto& f : fields_) {
        // Long defaults (lists, records) would drown the line; their type says enough.
        std::string def = f.access->HasDefault() ? Listed(f.access->WriteDefault()) : "";
        // Clearing the text also drops the " = " below, so the line reads as if there were no
        // default.
        if (def.size() > kListedDefaultChars) def.clear();
        out += fmt::format("  field  {:<28} {}{}{}{}{}\n", f.name, f.access->TypeName(), def.empty() ? "" : " = ", def,
                           f.doc.empty() ? "" : "  -- ", f.doc);
    }
    for (const auto& m : methods_) {
        std::string params;
        for (ValueKind k : m.params) params += (params.empty() ? "" : ", ") + std::string(KindName(k));
        out += fmt::format("  {} {}({}){}\n", m.rpc ? "rpc   " : "method", m.name, params,
                           m.returnsRoutine ? " -> routine" : "");
    }
    return out;
}

} // namespace kestrel
