#pragma once
// The greybox palette: one named material per kind of surface, picked so that walls, doors, floors,
// glass and props are told apart at a glance under any light. Scenes refer to them by name.
#include <span>
#include <string_view>

#include "platform/render/Material.h"

namespace kestrel {

struct NamedMaterial {
    std::string_view name;
    MaterialDesc desc;
};

/// "floor", "wall", "ceiling", "door", "frame", "glass", "crate", "barrel", "metal", "counter",
/// "hostile", "ally", "lamp", "ground", "screen", "hazard".
std::span<const NamedMaterial> GreyboxMaterials();
/// Null for an unknown name.
const MaterialDesc* FindGreyboxMaterial(std::string_view name);

} // namespace kestrel
