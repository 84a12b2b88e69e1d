#pragma once
// The room service keeps players apart by application identifier: quick play has one, and each first
// digit of a room code (1 to 4) has one, so a joiner typing the host's code reaches the host's. They
// are settings of the build (config/appids.json).
#include <string>
#include <string_view>

namespace kestrel {

template <class T> class TypeInfo;

struct ApplicationIds {
    std::string quickPlay;
    std::string code1, code2, code3, code4;

    /// The identifier the code's first character picks: "0" quick play, "1" to "4" their own; null for
    /// any other first character or an empty code (the connection then keeps its settings' own).
    const std::string* For(std::string_view code) const;
    /// The first field that is not a 36-character identifier in 8-4-4-4-12 hexadecimal groups, or
    /// empty when all five are.
    std::string FirstMalformed() const;
    /// 36 characters: hexadecimal digits in groups of 8, 4, 4, 4 and 12 joined by '-'.
    static bool IsWellFormed(std::string_view id);

    static void Reflect(TypeInfo<ApplicationIds>& t);
};

} // namespace kestrel
