#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/LoadContext.h"

namespace kestrel {

class World;
class GameObject;

/// Builds staged objects from scene and prefab JSON. Nothing it builds takes part in the world until
/// the caller commits it, so a file with an error leaves no trace: the caller discards what was built.
///
/// Object format: {"id", "name", "tag", "layer", "active", "static", "transform": {"position",
/// "rotation" (Euler degrees), "scale"}, "components": [{"type": "Name", "enabled", ...fields}],
/// "children": [...]}; a prefab instance adds "prefab": "Path" and "overrides": {"Child/@Type/field":
/// value, "Child/active": false}.
class ObjectBuilder {
public:
    explicit ObjectBuilder(World& world) : world_(world) {}

    /// Roots of a scene file ({"greybox": {...}, "objects": [...]}); the greybox block's pieces come
    /// first, under one root of their own. Errors go to ctx.
    std::vector<GameObject*> BuildScene(const nlohmann::json& scene, LoadContext& ctx);
    /// One object tree; null when it could not be built at all. References resolve when the caller
    /// runs ctx.RunFixups().
    GameObject* BuildObject(const nlohmann::json& spec, LoadContext& ctx, const std::string& ptr);
    /// A prefab resource as a new staged tree, with its own id scope.
    GameObject* BuildPrefab(const std::string& path, LoadContext& ctx, const std::string& ptr);
    /// A context with the world's layers and resource lookup filled in.
    LoadContext MakeContext(std::string file) const;

private:
    bool ApplyCommon(GameObject& go, const nlohmann::json& spec, LoadContext& ctx, const std::string& ptr);
    bool ApplyTransform(GameObject& go, const nlohmann::json& t, LoadContext& ctx, const std::string& ptr);
    bool AddComponents(GameObject& go, const nlohmann::json& list, LoadContext& ctx, const std::string& ptr);
    bool AddChildren(GameObject& go, const nlohmann::json& list, LoadContext& ctx, const std::string& ptr);
    bool ApplyOverride(GameObject& root, const std::string& path, const nlohmann::json& value, LoadContext& ctx,
                       const std::string& ptr);
    bool ReadLayer(const nlohmann::json& j, LoadContext& ctx, const std::string& ptr, int& layer);

    World& world_;
    std::vector<std::string> prefabStack_;
};

} // namespace kestrel
