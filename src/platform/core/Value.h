#pragma once
// The plain values that cross calls by name: delayed calls, UI bindings and remote calls.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace kestrel {

using Value = std::variant<std::monostate, int32_t, float, bool, std::string, Vec3, Quat>;
using ValueList = std::vector<Value>;

/// Stable kind numbers; the wire format relies on them, so only append.
enum class ValueKind : uint8_t { None = 0, Int = 1, Float = 2, Bool = 3, Text = 4, Vector3 = 5, Quaternion = 6 };

inline ValueKind KindOf(const Value& v) { return static_cast<ValueKind>(v.index()); }
const char* KindName(ValueKind k);
std::string ToString(const Value& v);

} // namespace kestrel
