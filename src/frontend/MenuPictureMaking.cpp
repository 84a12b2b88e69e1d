#include "frontend/MenuPictureMaking.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"
#include "platform/render/ImageCanvas.h"
#include "platform/render/OffscreenPicture.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScratchScene.h"

namespace kestrel {
namespace {

using nlohmann::json;

// Bumped when the look of the map pictures changes, so cached ones are drawn again.
constexpr int kMapPictureStyle = 2;

std::string FirstError(const std::vector<DataError>& errors) {
    return errors.empty() ? std::string("nothing to draw") : errors.front().ToString();
}

/// The map's own day ambient (its LevelHolder's), so the picture has the light the mission has.
Environment DayLook(const json& scene) {
    Environment env;
    env.ambient = {0.5f, 0.5f, 0.53f, 1};
    if (!scene.contains("objects") || !scene["objects"].is_array()) return env;
    for (const json& o : scene["objects"]) {
        if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
        for (const json& c : o["components"]) {
            if (!c.is_object() || c.value("type", "") != "LevelHolder" || !c.contains("ambientColor")) continue;
            const json& a = c["ambientColor"];
            if (a.is_array() && a.size() >= 3 && a[0].is_number() && a[1].is_number() && a[2].is_number())
                env.ambient = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), 1};
        }
    }
    return env;
}

/// The id of the object the gun's controller shows for scope id `scopeId` ("#acog" gives "acog"), in
/// the order the controller keeps its sights; "" when the prefab names none.
std::string SightId(const json& prefab, int scopeId) {
    static constexpr const char* kSightFields[] = {"ironSights", "scopeACOG_GO", "ScopeRDS_GO", "ScopeHOLO_GO"};
    if (scopeId < 0 || scopeId >= int(std::size(kSightFields)) || !prefab.contains("components")) return {};
    for (const json& c : prefab["components"]) {
        if (!c.is_object() || c.value("type", "") != "GunScript") continue;
        const std::string ref = c.value(kSightFields[scopeId], "");
        return ref.size() > 1 && ref[0] == '#' ? ref.substr(1) : std::string();
    }
    return {};
}

} // namespace

std::string GunPictureName(const std::string& gunImage, int scopeId) {
    return scopeId > 0 ? fmt::format("{}#{}", gunImage, scopeId) : gunImage;
}

bool ParseGunPictureName(const std::string& sprite, std::string& gunImage, int& scopeId) {
    const size_t hash = sprite.rfind('#');
    if (hash == std::string::npos || hash + 1 >= sprite.size()) return false;
    const std::string digits = sprite.substr(hash + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2) return false;
    gunImage = sprite.substr(0, hash);
    scopeId = std::stoi(digits);
    return true;
}

RenderTargetHandle DrawGunPicture(Renderer& renderer, const std::filesystem::path& dataRoot,
                                  const std::string& resourcePath, int scopeId, std::string& error) {
    ScratchScene scene(renderer, dataRoot);
    const std::filesystem::path file = dataRoot / "resources" / (resourcePath + ".json");
    std::string readError;
    auto prefab = ReadJsonFile(file, readError);
    if (!prefab) {
        error = readError;
        return {};
    }
    LooksOptions looks;
    if (scopeId > 0) {
        const std::string sight = SightId(*prefab, scopeId), iron = SightId(*prefab, 0);
        if (!sight.empty()) looks.showIds.push_back(sight);
        if (!sight.empty() && !iron.empty()) looks.hideIds.push_back(iron);
    }
    std::vector<DataError> errors;
    if (!scene.Load(*prefab, file.string(), looks, errors)) {
        error = FirstError(errors);
        return {};
    }
    Environment env;
    // Bright enough that a black receiver still shows its shape against the plate.
    env.ambient = {0.62f, 0.63f, 0.66f, 1};
    scene.SetEnvironment(env);
    PictureShot shot;
    shot.width = kGunPictureWidth;
    shot.height = kGunPictureHeight;
    // The gun's right side, a little from the muzzle end and above: its profile reads, and its top too.
    shot.viewFrom = {1.0f, 0.32f, 0.42f};
    shot.margin = 0.05f;
    // A light plate: the guns are dark metal and the menu's panels are dark too.
    shot.background = {0.36f, 0.39f, 0.44f, 1};
    RenderTargetHandle target = DrawPicture(renderer, scene.Frame(), shot);
    if (!target.valid()) error = file.string() + ": the prefab draws nothing";
    return target;
}

bool DrawMapPicture(Renderer& renderer, const std::filesystem::path& dataRoot, const std::filesystem::path& sceneFile,
                    Image& out, std::string& error) {
    std::string readError;
    auto data = ReadJsonFile(sceneFile, readError);
    if (!data) {
        error = readError;
        return false;
    }
    ScratchScene scene(renderer, dataRoot);
    LooksOptions looks;
    // From above, a roof hides the rooms and hostiles give the game away.
    looks.skipMaterials = {"ceiling"};
    looks.skipPrefabs = {"Enemies/"};
    std::vector<DataError> errors;
    if (!scene.Load(*data, sceneFile.string(), looks, errors)) {
        error = FirstError(errors);
        return false;
    }
    scene.SetEnvironment(DayLook(*data));
    PictureShot shot;
    shot.width = kMapPictureWidth;
    shot.height = kMapPictureHeight;
    // High over the south side, where the way in is on every map, turned a little to show depth.
    shot.viewFrom = {0.3f, 1.1f, -1.0f};
    shot.margin = 0.03f;
    RenderTargetHandle target = DrawPicture(renderer, scene.Frame(), shot);
    if (!target.valid()) {
        error = sceneFile.string() + ": the map draws nothing";
        return false;
    }
    const bool read = renderer.ReadTarget(target, out);
    renderer.DestroyRenderTarget(target);
    if (!read) error = "the renderer cannot read pictures back";
    return read;
}

std::string MapPictureCacheName(const std::filesystem::path& sceneFile) {
    std::ifstream in(sceneFile, std::ios::binary);
    if (!in) return {};
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // FNV-1a: stable on every machine and build, unlike std::hash.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return fmt::format("{}-{:016x}-{}-{}x{}.png", sceneFile.stem().string(), h, kMapPictureStyle, kMapPictureWidth, kMapPictureHeight);
}

Image ComingSoonPlate(const std::string& mapName, int width, int height) {
    ImageCanvas canvas(width, height, {0.12f, 0.14f, 0.17f, 1});
    const float w = float(width), h = float(height);
    // Faint diagonal bands: a plate, not a picture that failed to load.
    for (float x = -h; x < w; x += h / 4)
        canvas.Line({x, h}, {x + h, 0}, h / 14, {0.16f, 0.18f, 0.22f, 1});
    canvas.FillRect({0, h * 0.3f}, {w, h * 0.7f}, {0.08f, 0.09f, 0.11f, 0.92f});
    canvas.Text(mapName, {w * 0.5f, h * 0.42f}, h * 0.16f, {0.92f, 0.93f, 0.95f, 1}, TextAnchor::MiddleCenter);
    canvas.Text("Coming soon", {w * 0.5f, h * 0.6f}, h * 0.11f, {0.95f, 0.62f, 0.15f, 1}, TextAnchor::MiddleCenter);
    return canvas.image();
}

} // namespace kestrel
