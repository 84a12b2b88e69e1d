#pragma once
// The three kinds of value a profile holds. The numbers are what the database's type column stores,
// so they never change.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace kestrel {

enum class ProfileType : uint8_t { Int = 1, Float = 2, Text = 3 };

/// One stored value: a 32-bit integer, a 32-bit float or a text (bytes, usually UTF-8).
using ProfileValue = std::variant<int32_t, float, std::string>;

inline ProfileType TypeOf(const ProfileValue& v) {
    return std::holds_alternative<int32_t>(v) ? ProfileType::Int
           : std::holds_alternative<float>(v) ? ProfileType::Float
                                              : ProfileType::Text;
}

/// Every key and its value, in byte order of the keys (keys are case-sensitive).
using ProfileEntries = std::map<std::string, ProfileValue, std::less<>>;
/// One write on its way to disk: the key's new value, or null when the key was deleted.
struct ProfileChange {
    std::string_view key;
    const ProfileValue* value = nullptr;
};

/// "int", "float" or "text": the names the command line shows and accepts.
const char* ProfileTypeName(ProfileType type);
/// The stored type code back to a type; empty for a code this build does not know.
std::optional<ProfileType> ProfileTypeFromCode(int64_t code);

/// True when both hold the same type and the same bits (so NaN equals itself and -0 differs from 0):
/// what decides whether a write changes anything that must reach the disk.
bool SameValue(const ProfileValue& a, const ProfileValue& b);

} // namespace kestrel
