/*
 * Scene files are checked here for mistakes in networked level objects: view ids used twice, level
 * prefabs without an id of their own, and traps the LevelHolder does not list. CheckLevelObjects
 * parses each scene and gives it a fresh SceneWalk, whose Object walks the tree and records ids
 * and traps. Finish must run after the whole tree, because the holder may stand after the traps it
 * lists. Findings are returned as DataErrors with a file and a JSON pointer.
 */
#include "game/LevelObjectCheck.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include <algorithm>

namespace kestrel {

namespace {
using nlohmann::json;

/// Level prefabs and the override path of the view id each must carry.
struct Placed {
    const char* prefab;
    const char* viewPath;
    const char* what;
    // A trap must also be listed in the LevelHolder's Traps, which Finish checks.
    bool trap;
};
constexpr Placed kPlaced[] = {
    {"Level/WireTrap", "@NetworkView/view_id", "a wire trap", true},
    {"Level/BarbedWire", "@NetworkView/view_id", "barbed wire", false},
    {"Level/SecurityCamera", "Camera Body/@NetworkView/view_id", "a security camera", false},
};

struct SceneWalk {
    std::string file;
    // Shared by the walks of all scenes; the other members belong to one scene.
    std::vector<DataError>& errors;
    std::map<int64_t, std::string> views;  ///< id -> pointer of its first use
    std::map<std::string, std::string> traps; ///< "#id" -> pointer of a trap instance
    std::set<std::string> listedTraps;
    bool hasHolder = false;

    void Error(const std::string& ptr, std::string message) { errors.push_back({file, ptr, std::move(message)}); }

    void View(const json& id, const std::string& ptr) {
        if (!id.is_number_integer()) return; // the scene's own check reports a wrong type
        const int64_t v = id.get<int64_t>();
        // emplace keeps the first pointer, so an id used three times gives two errors, both naming
        // the first place.
        auto [it, fresh] = views.emplace(v, ptr);
        if (!fresh) Error(ptr, "view id " + std::to_string(v) + " is already used at " + it->second);
    }

    void Object(const json& o, const std::string& ptr) {
        if (!o.is_object()) return;
        if (o.contains("components") && o["components"].is_array())
            for (size_t i = 0; i < o["components"].size(); ++i) {
                const json& c = o["components"][i];
                if (!c.is_object() || !c.contains("type")) continue;
                const std::string cptr = JsonPointerAppend(JsonPointerAppend(ptr, "components"), i);
                if (c["type"] == "NetworkView" && c.contains("view_id")) View(c["view_id"], JsonPointerAppend(cptr, "view_id"));
                if (c["type"] == "LevelHolder") {
                    hasHolder = true;
                    if (c.contains("Traps") && c["Traps"].is_array())
                        for (const json& t : c["Traps"])
                            if (t.is_string()) listedTraps.insert(t.get<std::string>());
                }
            }
        const json* overrides = o.contains("overrides") && o["overrides"].is_object() ? &o["overrides"] : nullptr;
        // The test looks at the last 20 characters, the length of "@NetworkView/view_id", so the
        // path "Camera Body/@NetworkView/view_id" is counted too.
        if (overrides)
            for (auto& [path, value] : overrides->items())
                if (path.size() >= 20 && path.compare(path.size() - 20, 20, "@NetworkView/view_id") == 0)
                    View(value, JsonPointerAppend(JsonPointerAppend(ptr, "overrides"), path));
        if (o.contains("prefab") && o["prefab"].is_string())
            for (const Placed& p : kPlaced) {
                if (o["prefab"] != p.prefab) continue;
                // The override must sit at exactly this prefab's path; a view id given for some
                // other child does not satisfy it.
                if (!overrides || !overrides->contains(p.viewPath))
                    Error(ptr, std::string(p.what) + " needs a network view id of its own: give \"overrides\" a \"" +
                                   p.viewPath + "\"");
                // The "#" gives the key the form the Traps list uses, as in "#wire1" for the id
                // "wire1". A trap without an id becomes a bare "#", which Finish answers with its
                // own message.
                if (p.trap) traps["#" + (o.contains("id") && o["id"].is_string() ? o["id"].get<std::string>() : "")] = ptr;
            }
        if (o.contains("children") && o["children"].is_array())
            for (size_t i = 0; i < o["children"].size(); ++i)
                Object(o["children"][i], JsonPointerAppend(JsonPointerAppend(ptr, "children"), i));
    }

    void Finish() {
        // A scene without a LevelHolder has no list to compare with, so its traps are not
        // reported.
        if (!hasHolder) return;
        for (const auto& [ref, ptr] : traps)
            if (!listedTraps.count(ref))
                Error(ptr, ref == "#" ? "a trap needs an \"id\" and a place in the LevelHolder's Traps"
                                      : "a trap missing from the LevelHolder's Traps (\"" + ref + "\")");
    }
};
} // namespace

std::vector<DataError> CheckLevelObjects(const std::filesystem::path& dataRoot) {
    std::vector<DataError> errors;
    std::error_code ec;
    const std::filesystem::path folder = dataRoot / "scenes";
    // A data root without a scenes folder gives an empty result, not an error.
    if (!std::filesystem::is_directory(folder, ec)) return errors;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified; sorting keeps the errors in the same order from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        // With exceptions turned off, bad JSON comes back as a discarded value, which the test
        // below skips.
        const json scene = json::parse(in, nullptr, false);
        // A file that does not parse is the scene check's to report.
        if (scene.is_discarded() || !scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
            continue;
        // The maps start empty for each scene, so the same view id in two scenes is no clash.
        SceneWalk walk{path.string(), errors, {}, {}, {}, false};
        for (size_t i = 0; i < scene["objects"].size(); ++i) walk.Object(scene["objects"][i], JsonPointerAppend("/objects", i));
        walk.Finish();
    }
    return errors;
}

} // namespace kestrel
