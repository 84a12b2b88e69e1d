/*
 * Loads map or prefab JSON, cut down to what can be seen, into a private world and builds frames
 * from it. LooksOnly expands the greybox block and prefabs and filters components, giving plain
 * scene data with an "objects" list, which Load passes to the world's scene loader. Problems met
 * while filtering collect in a LoadContext, and Load stops on them before the world is changed.
 * The renderer belongs to the caller and must outlive the ScratchScene, whose destructor still
 * frees resources on it.
 */
#include "platform/render/ScratchScene.h"

#include <algorithm>
#include <optional>

#include "platform/core/GreyboxMap.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/NullRenderer.h"

namespace kestrel {
namespace {

using nlohmann::json;

// What a picture needs of an object; everything else (colliders, behaviour, references) stays out.
constexpr const char* kObjectKeys[] = {"name", "tag", "layer", "active", "static", "transform"};
// Types not listed are dropped, cameras included, so loaded data brings no camera into the frame.
constexpr const char* kLookTypes[] = {"MeshRenderer", "Light", "TextMesh"};
// Deep enough for a prefab inside a prefab inside a map; a file that names itself stops here.
constexpr int kMaxPrefabDepth = 6;

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Holds references only, so it must not outlive the LooksOnly call that makes it.
struct Filter {
    const LooksOptions& options;
    LoadContext& ctx;
    const std::function<std::filesystem::path(const std::string&)>& prefabFile;

    bool KeepComponent(const json& c) const {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) return false;
        const std::string type = c["type"].get<std::string>();
        if (std::none_of(std::begin(kLookTypes), std::end(kLookTypes), [&](const char* t) { return type == t; }))
            return false;
        if (type == "MeshRenderer") {
            // A missing material counts as "wall", so skipping "wall" also drops renderers that
            // name no material.
            const std::string material = c.contains("material") && c["material"].is_string() ? c["material"].get<std::string>() : "wall";
            if (Contains(options.skipMaterials, material)) return false;
        }
        return true;
    }

    // Returns the reduced object, or nothing to drop it with all its children. The depth counts
    // prefab nesting alone: children pass it on unchanged, and a prefab's content gets one more.
    std::optional<json> Object(const json& o, const std::string& ptr, int depth) const {
        if (!o.is_object()) return std::nullopt;
        json out = json::object();
        if (o.contains("prefab")) {
            // A map object starts at depth 0, so six nested prefabs can open, and a seventh is
            // dropped without an error.
            if (!o["prefab"].is_string() || !prefabFile || depth >= kMaxPrefabDepth) return std::nullopt;
            const std::string path = o["prefab"].get<std::string>();
            // This compares the start of the path, so an entry "props/crate" also skips
            // "props/crate_big".
            for (const std::string& skip : options.skipPrefabs)
                if (path.rfind(skip, 0) == 0) return std::nullopt;
            const std::filesystem::path file = prefabFile(path);
            if (file.empty()) {
                ctx.Error(ptr + "/prefab", "no prefab \"" + path + "\"");
                return std::nullopt;
            }
            std::string error;
            auto prefab = ReadJsonFile(file, error);
            if (!prefab) {
                ctx.Error(ptr + "/prefab", error);
                return std::nullopt;
            }
            auto built = Object(*prefab, "", depth + 1);
            if (!built) return std::nullopt;
            out = std::move(*built);
        } else {
            if (o.contains("components") && o["components"].is_array()) {
                json comps = json::array();
                for (const json& c : o["components"])
                    if (KeepComponent(c)) comps.push_back(c);
                if (!comps.empty()) out["components"] = std::move(comps);
            }
        }
        // Runs after the prefab is built, so the instance's keys win. Each value is replaced
        // whole: an instance with its own transform loses all of the prefab's, and one without
        // keeps it.
        for (const char* key : kObjectKeys)
            if (o.contains(key)) out[key] = o[key];
        // The id only selects objects here and is not copied to the result. An id in both lists
        // ends up hidden, because hideIds is applied last.
        if (o.contains("id") && o["id"].is_string()) {
            const std::string id = o["id"].get<std::string>();
            if (Contains(options.showIds, id)) out["active"] = true;
            if (Contains(options.hideIds, id)) out["active"] = false;
        }
        if (o.contains("children") && o["children"].is_array()) {
            // An instance's children are added after the prefab's own: two from the prefab and one
            // from the instance give three.
            json kids = out.contains("children") ? out["children"] : json::array();
            for (size_t i = 0; i < o["children"].size(); ++i)
                if (auto child = Object(o["children"][i], ptr + "/children/" + std::to_string(i), depth))
                    kids.push_back(std::move(*child));
            out["children"] = std::move(kids);
        }
        return out;
    }
};

} // namespace

// A file with neither "greybox" nor "objects" is read as one prefab object. Greybox pieces pass
// through the same filter as other objects and are gathered under a single parent.
json LooksOnly(const json& data, const LooksOptions& options, LoadContext& ctx,
               const std::function<std::filesystem::path(const std::string&)>& prefabFile) {
    Filter filter{options, ctx, prefabFile};
    json objects = json::array();
    if (!data.is_object()) {
        ctx.Error("", "expected an object");
        return {{"objects", objects}};
    }
    if (data.contains("greybox")) {
        json shell = json::array();
        for (GreyboxPiece& piece : ExpandGreybox(data["greybox"], ctx, "/greybox"))
            if (auto o = filter.Object(piece.spec, piece.source, 0)) shell.push_back(std::move(*o));
        const json& block = data["greybox"];
        const std::string name = block.is_object() && block.contains("name") && block["name"].is_string()
                                     ? block["name"].get<std::string>() : "Greybox";
        objects.push_back({{"name", name}, {"children", std::move(shell)}});
    }
    if (data.contains("objects")) {
        const json& list = data["objects"];
        if (list.is_array())
            for (size_t i = 0; i < list.size(); ++i)
                if (auto o = filter.Object(list[i], "/objects/" + std::to_string(i), 0)) objects.push_back(std::move(*o));
    } else if (!data.contains("greybox")) {
        // A prefab: the file is one object.
        if (auto o = filter.Object(data, "", 0)) objects.push_back(std::move(*o));
    }
    return {{"objects", std::move(objects)}};
}

ScratchScene::ScratchScene(Renderer& renderer, const std::filesystem::path& dataRoot) {
    RegisterRenderTypes(types_);
    world_ = std::make_unique<World>(types_, WorldOptions{1, dataRoot});
    // The service keeps a pointer to the display, which is why display_ is a member and not a
    // local.
    render_ = &world_->AddService<RenderService>(renderer, display_);
}

ScratchScene::~ScratchScene() {
    // The meshes and materials it made are freed on the renderer that stays; the world then goes.
    render_->ReleaseRenderer();
    // By now the service draws on its own null renderer, so anything freed through it while the
    // world goes does not reach the caller's renderer.
    world_.reset();
}

// Writes to errors only on failure. The scene is loaded additively, so a further Load adds to what
// is already there.
bool ScratchScene::Load(const json& data, const std::string& file, const LooksOptions& options,
                        std::vector<DataError>& errors) {
    LoadContext ctx;
    ctx.file = file;
    World& world = *world_;
    json looks = LooksOnly(data, options, ctx, [&world](const std::string& path) { return world.resources().PrefabFile(path); });
    if (!ctx.ok()) {
        errors = std::move(ctx.errors);
        return false;
    }
    auto loaded = world_->LoadSceneJson(looks, file, LoadSceneMode::Additive);
    if (!loaded.ok()) {
        errors = std::move(loaded.errors);
        return false;
    }
    return true;
}

// RenderSettings is not among the kept component types, so loaded data brings no settings and
// BuildFrame uses this fallback.
void ScratchScene::SetEnvironment(const Environment& environment) { render_->fallbackEnvironment = environment; }

const RenderFrame& ScratchScene::Frame() { return render_->BuildFrame(*world_); }

} // namespace kestrel
