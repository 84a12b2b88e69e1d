/*
 * Gives values and their kinds a readable form for messages and listings.
 */
#include "platform/core/Value.h"

#include <fmt/format.h>

namespace kestrel {

const char* KindName(ValueKind k) {
    switch (k) {
    case ValueKind::None: return "none";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::Bool: return "bool";
    case ValueKind::Text: return "text";
    case ValueKind::Vector3: return "vector3";
    case ValueKind::Quaternion: return "quaternion";
    }
    // Reached when the number matches no enumerator, as a cast from a raw byte can produce.
    return "?";
}

// std::visit picks the overload for the alternative held, so a type added to Value needs one here.
// Text is quoted, which tells the string "1" from the int 1.
std::string ToString(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(int32_t i) const { return fmt::format("{}", i); }
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(const std::string& s) const { return fmt::format("\"{}\"", s); }
        std::string operator()(const Vec3& p) const { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }
        std::string operator()(const Quat& q) const { return fmt::format("({}, {}, {}, {})", q.x, q.y, q.z, q.w); }
    };
    return std::visit(V{}, v);
}

} // namespace kestrel
