#pragma once
// A scene's or a prefab's looks alone, in a world of its own: its meshes, lights and texts are built
// (greybox blocks expanded, prefab instances read from their files), nothing of its behaviour, so a
// picture of a map or a gun is drawn without running the game. It never touches the game's world;
// the GPU objects it makes live as long as it does.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/LoadContext.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Display.h"
#include "platform/render/Lighting.h"

namespace kestrel {

class Renderer;
class RenderService;
class World;
struct RenderFrame;

struct LooksOptions {
    /// Meshes of these greybox materials are left out ("ceiling": a map seen from above).
    std::vector<std::string> skipMaterials;
    /// Objects with these ids are shown even when the data has them inactive (a gun's sight)...
    std::vector<std::string> showIds;
    /// ...and these hidden even when it has them active (the iron sights a scope replaces).
    std::vector<std::string> hideIds;
    /// Prefab instances whose path starts with one of these are left out ("Enemies/").
    std::vector<std::string> skipPrefabs;
};

/// `data` (a scene file's JSON with its greybox block, or one prefab) reduced to objects that carry
/// only meshes, lights and world texts. Prefab instances are read through `prefabFile` (empty: left
/// out). Problems of the greybox block or of a prefab file are reported to `ctx`.
nlohmann::json LooksOnly(const nlohmann::json& data, const LooksOptions& options, LoadContext& ctx,
                         const std::function<std::filesystem::path(const std::string&)>& prefabFile = {});

class ScratchScene {
public:
    /// `dataRoot` gives the layer names and the prefab files.
    ScratchScene(Renderer& renderer, const std::filesystem::path& dataRoot);
    ~ScratchScene();
    ScratchScene(const ScratchScene&) = delete;
    ScratchScene& operator=(const ScratchScene&) = delete;

    /// Builds the looks of `data` (named `file` in errors). False with every problem in `errors`.
    bool Load(const nlohmann::json& data, const std::string& file, const LooksOptions& options,
              std::vector<DataError>& errors);
    /// Lighting for a scene that brings none of its own.
    void SetEnvironment(const Environment& environment);
    /// Everything the scene draws, without a camera.
    const RenderFrame& Frame();

private:
    TypeRegistry types_;
    std::unique_ptr<World> world_;
    Display display_;
    RenderService* render_ = nullptr;
};

} // namespace kestrel
