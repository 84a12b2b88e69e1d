/*
 * Checks data files by running them through the same builder and type validators that loading
 * uses, then throwing the results away. CheckData settles the data root, gathers and sorts the
 * files, and picks a check for each by the first folder below that root. A fresh LoadContext per
 * file collects errors, which move into the report at the end of that file's turn. One world and
 * one builder serve the whole run, so built objects are discarded before the next file starts.
 */
#include "platform/core/DataCheck.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/ObjectBuilder.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
// One matching folder is enough. The error_code overload turns an unreadable path into false
// instead of an exception.
bool IsDataRoot(const std::filesystem::path& p) {
    std::error_code ec;
    for (const char* d : {"scenes", "resources", "prefabs", "tables", "config"})
        if (std::filesystem::is_directory(p / d, ec)) return true;
    return false;
}

// A wrong shape or type stops the check, because the later steps index into "type" and "rows". Row
// errors do not stop it: row 2 reports under "/rows/2" and row 3 is still validated.
void CheckTable(const nlohmann::json& j, const TypeRegistry& types, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || !j.contains("rows") ||
        !j["rows"].is_array()) {
        ctx.Error("", "a table holds {\"type\": \"RecordName\", \"rows\": [...]}");
        return;
    }
    const TypeInfoBase* type = types.Find(j["type"].get<std::string>());
    // Component types share the registry with records but cannot be table rows.
    if (!type || type->isComponent()) {
        ctx.Error("/type", "unknown record type \"" + j["type"].get<std::string>() + "\"");
        return;
    }
    const auto& rows = j["rows"];
    for (size_t i = 0; i < rows.size(); ++i) type->ValidateRecord(rows[i], ctx, JsonPointerAppend("/rows", i));
}

void CheckSceneList(const nlohmann::json& j, const std::filesystem::path& root, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        ctx.Error("/scenes", "expected an array of scene names");
        return;
    }
    const auto& list = j["scenes"];
    for (size_t i = 0; i < list.size(); ++i) {
        std::string ptr = JsonPointerAppend("/scenes", i);
        if (!list[i].is_string()) {
            ctx.Error(ptr, "expected a scene name");
            continue;
        }
        std::string name = list[i].get<std::string>();
        std::error_code ec;
        // The name test runs first, so a name it rejects is not looked up on disk. "intro" needs
        // scenes/intro.json.
        if (!IsSafeRelativePath(name) || !std::filesystem::is_regular_file(root / "scenes" / (name + ".json"), ec))
            ctx.Error(ptr, "no scene file scenes/" + name + ".json");
    }
}
} // namespace

std::filesystem::path FindDataRootOf(const std::filesystem::path& path) {
    std::error_code ec;
    auto p = std::filesystem::absolute(path, ec).lexically_normal();
    if (!std::filesystem::is_directory(p, ec)) p = p.parent_path();
    for (; !p.empty(); p = p.parent_path()) {
        if (IsDataRoot(p)) return p;
        // The parent of a root path is itself, so without this break the loop would not end.
        if (p == p.root_path()) break;
    }
    return {};
}

DataCheckReport CheckData(const std::filesystem::path& path, const TypeRegistry& types) {
    DataCheckReport report;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        report.errors.push_back({path.string(), "/", "no such file or folder"});
        return report;
    }
    std::filesystem::path root = FindDataRootOf(path);
    // With no data folder above, the starting folder stands in as root.
    if (root.empty()) root = std::filesystem::is_directory(path, ec) ? path : path.parent_path();

    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(path, ec)) {
        for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
        }
    } else {
        files.push_back(path);
    }
    // Directory iteration order is unspecified; sorting keeps the report in the same order from
    // run to run.
    std::sort(files.begin(), files.end());

    // One throwaway world gives the builder layers and resources; nothing is ever committed to it.
    World world(types, WorldOptions{1, root});
    ObjectBuilder builder(world);
    for (const auto& file : files) {
        ++report.files;
        LoadContext ctx = builder.MakeContext(file.string());
        std::string err;
        auto json = ReadJsonFile(file, err);
        if (!json) {
            // Drops the leading file name and two separator characters, since the report holds the
            // file on its own. The min keeps substr from throwing when the message is shorter than
            // that.
            report.errors.push_back({file.string(), "/", err.substr(std::min(err.size(), file.string().size() + 2))});
            continue;
        }
        // With root /g/data, the file /g/data/scenes/a.json becomes scenes/a.json and its folder
        // is "scenes". When no relative path exists the result is empty, hence the begin/end test
        // below.
        auto rel = std::filesystem::absolute(file, ec).lexically_normal().lexically_relative(
            std::filesystem::absolute(root, ec).lexically_normal());
        std::string folder = rel.begin() != rel.end() ? rel.begin()->string() : "";
        // Must come before the general scenes case, which would try to build the list as a scene.
        if (folder == "scenes" && file.filename() == "scenes.json") {
            CheckSceneList(*json, root, ctx);
        } else if (folder == "scenes") {
            auto roots = builder.BuildScene(*json, ctx);
            // References resolve once the scene's objects exist, and before Discard, because the
            // fixups write into fields of those objects.
            ctx.RunFixups();
            for (GameObject* go : roots) world.Discard(*go);
        } else if (folder == "resources" || folder == "prefabs") {
            GameObject* go = builder.BuildObject(*json, ctx, "");
            ctx.RunFixups();
            if (go) world.Discard(*go);
        } else if (folder == "tables") {
            CheckTable(*json, types, ctx);
        } else if (folder == "config" && file.filename() == "layers.json") {
            LayerNames names;
            std::string e = names.LoadFile(file.string());
            if (!e.empty()) ctx.Error("", e.substr(std::min(e.size(), file.string().size() + 2)));
        }
        // Other files, such as config/menu.json, get here without errors once they parse.
        for (auto& e : ctx.errors) report.errors.push_back(std::move(e));
    }
    return report;
}

} // namespace kestrel
