/*
 * Turns a value type into its name and a stored code into a type, and compares two values.
 */
#include "platform/store/ProfileValue.h"

#include <bit>

namespace kestrel {

const char* ProfileTypeName(ProfileType type) {
    switch (type) {
    case ProfileType::Int: return "int";
    case ProfileType::Float: return "float";
    case ProfileType::Text: return "text";
    }
    return "?";
}

std::optional<ProfileType> ProfileTypeFromCode(int64_t code) {
    switch (code) {
    case 1: return ProfileType::Int;
    case 2: return ProfileType::Float;
    case 3: return ProfileType::Text;
    default: return std::nullopt;
    }
}

bool SameValue(const ProfileValue& a, const ProfileValue& b) {
    if (a.index() != b.index()) return false;
    // With plain ==, setting NaN again would count as a change each time, and going from 0.0 to
    // -0.0 would not.
    if (auto* fa = std::get_if<float>(&a))
        return std::bit_cast<uint32_t>(*fa) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

} // namespace kestrel
