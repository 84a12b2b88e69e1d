#pragma once
// A scene's "greybox" block: floors, walls with door and window openings, rooms, stairs and props,
// written as a few lines each and expanded into ordinary static objects (a box mesh and a box
// collider each) before the scene's own objects are built. data/scenes/MAPS.md describes the format.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/LoadContext.h"

namespace kestrel {

/// One object the block expands into, with the pointer of the entry it came from (where errors about
/// it are reported).
struct GreyboxPiece {
    nlohmann::json spec;
    std::string source;
};

/// Expands `block` (found at `ptr`) into object specs. Every problem is reported to ctx with its
/// pointer; when any is found the result must not be built.
std::vector<GreyboxPiece> ExpandGreybox(const nlohmann::json& block, LoadContext& ctx, const std::string& ptr);

} // namespace kestrel
