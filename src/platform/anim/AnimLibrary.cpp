/*
 * Turns clip and controller names into files below the data root, parses them and keeps the
 * results in two maps, so later requests share one object. Loading a controller hands its parser a
 * callback into LoadClip, which is how clips named by several controllers end up shared.
 * CheckAnimData uses the same parsers to gather problems: first it parses each clip file directly,
 * then it loads the controllers through a library of its own.
 */
#include "platform/anim/AnimLibrary.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Resources.h"

namespace kestrel {

namespace fs = std::filesystem;

// Only successes are stored. A clip that failed is read again on the next request and reported
// again, at that caller's pointer.
std::shared_ptr<const AnimationClip> AnimLibrary::LoadClip(std::string_view name, LoadContext& ctx,
                                                           const std::string& pointer) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second;
    if (name.empty() || !IsSafeRelativePath(name)) {
        ctx.Error(pointer, "bad clip name \"" + std::string(name) + "\"");
        return nullptr;
    }
    fs::path file = root_ / "anim" / "clips" / (std::string(name) + ".json");
    std::string error;
    auto j = ReadJsonFile(file, error);
    if (!j) {
        ctx.Error(pointer, "cannot read clip \"" + std::string(name) + "\": " + error);
        return nullptr;
    }
    // The clip gets its own context so that its errors carry the clip file's path; the caller's
    // context then receives copies of them plus one line at the place that named the clip.
    LoadContext clipCtx;
    clipCtx.file = file.string();
    auto clip = AnimationClip::Parse(*j, std::string(name), clipCtx);
    if (!clip) {
        for (auto& e : clipCtx.errors) ctx.errors.push_back(e);
        ctx.Error(pointer, "clip \"" + std::string(name) + "\" has errors");
        return nullptr;
    }
    clips_.emplace(std::string(name), clip);
    return clip;
}

std::shared_ptr<const AnimatorController> AnimLibrary::LoadController(std::string_view name,
                                                                      std::vector<DataError>& errors) {
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    // Built before the name is checked because the error for a bad name quotes this path; nothing
    // is read until the check has passed.
    fs::path file = root_ / "anim" / "controllers" / (std::string(name) + ".json");
    if (name.empty() || !IsSafeRelativePath(name)) {
        errors.push_back({file.string(), "/", "bad controller name \"" + std::string(name) + "\""});
        return nullptr;
    }
    std::string error;
    auto j = ReadJsonFile(file, error);
    if (!j) {
        errors.push_back({file.string(), "/", error});
        return nullptr;
    }
    LoadContext ctx;
    ctx.file = file.string();
    auto c = AnimatorController::Parse(*j, std::string(name), ctx,
                                       [this](const std::string& clip, LoadContext& c2, const std::string& ptr) {
                                           return LoadClip(clip, c2, ptr);
                                       });
    if (!c) {
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
        return nullptr;
    }
    controllers_.emplace(std::string(name), c);
    return c;
}

namespace {

/// Names ("Folder/Name") of the .json files below `dir`, sorted.
std::vector<std::string> NamesUnder(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    // The error_code forms keep an unreadable folder from throwing; the walk then ends with the
    // names found so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        // The path below `dir` without its extension is the name the loaders take:
        // Player/Walk.json gives "Player/Walk", with forward slashes on every platform.
        fs::path rel = fs::relative(it->path(), dir, ec);
        rel.replace_extension();
        names.push_back(rel.generic_string());
    }
    // Directory order is unspecified, so sorting keeps the report the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::vector<DataError> CheckAnimData(const fs::path& dataRoot) {
    std::vector<DataError> errors;
    const fs::path clips = dataRoot / "anim" / "clips";
    for (const std::string& name : NamesUnder(clips)) {
        fs::path file = clips / (name + ".json");
        std::string error;
        auto j = ReadJsonFile(file, error);
        if (!j) {
            errors.push_back({file.string(), "/", error});
            continue;
        }
        LoadContext ctx;
        ctx.file = file.string();
        // The parsed clip is dropped; only the errors left in ctx matter here.
        AnimationClip::Parse(*j, name, ctx);
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    }
    AnimLibrary library(dataRoot);
    // LoadClip builds its paths from the same root and folders, so a clip file's path starts with
    // this text. rfind with position 0 tests for just that prefix.
    const std::string clipFolder = clips.string();
    for (const std::string& name : NamesUnder(dataRoot / "anim" / "controllers")) {
        std::vector<DataError> found;
        library.LoadController(name, found);
        // A broken clip's own errors were listed above; the controller still says which state uses it.
        for (auto& e : found)
            if (e.file.rfind(clipFolder, 0) != 0) errors.push_back(e);
    }
    return errors;
}

} // namespace kestrel
