#pragma once
// "Did you mean": the known names closest to one that was not found, for console errors.
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

/// Up to `most` names near `wanted`, nearest first: a few typing slips away (ignoring case), or
/// containing it. Duplicates in `names` count once.
std::vector<std::string> NearestNames(std::string_view wanted, const std::vector<std::string>& names, size_t most = 3);

/// "; nearest: a, b" or "" when nothing is near.
std::string NearestSuffix(std::string_view wanted, const std::vector<std::string>& names);

} // namespace kestrel
