// Scene loading and the state hash: the parts of World that read data.
#include <algorithm>

#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/core/ObjectBuilder.h"
#include "platform/core/World.h"

namespace kestrel {

// Only queues the request; nothing is read until ProcessSceneLoads runs. A buildIndex of -1 marks
// an entry to be found by its name.
void World::LoadScene(std::string_view name, LoadSceneMode mode) {
    pendingLoads_.push_back({std::string(name), -1, mode});
}

void World::LoadScene(int buildIndex, LoadSceneMode mode) { pendingLoads_.push_back({"", buildIndex, mode}); }

// Only Single loads count. Additive loads are ignored, and so are queued unloads, because
// UnloadScene enters them as Additive.
bool World::SceneLoadPending() const {
    for (const PendingLoad& load : pendingLoads_)
        if (load.mode == LoadSceneMode::Single) return true;
    return false;
}

// Works in two stages: the roots go to Destroy now, while removal of the scene itself waits in the
// load queue behind requests made earlier. An unknown or persistent scene is left alone. The \x01
// prefix is what tells an unload entry from a load by name.
void World::UnloadScene(std::string_view name) {
    Scene* s = GetSceneByName(name);
    if (!s || s->persistent_) return;
    for (GameObject* go : s->roots_) Destroy(go);
    pendingLoads_.push_back({"\x01unload:" + std::string(name), -1, LoadSceneMode::Additive});
}

void World::ProcessSceneLoads() {
    while (!pendingLoads_.empty()) {
        // Taking the whole queue first means a load requested by a callback during this batch
        // lands in pendingLoads_ without disturbing the loop over batch. The outer while then
        // picks it up in the same call.
        auto batch = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& p : batch) {
            if (p.name.rfind("\x01unload:", 0) == 0) {
                // 8 is the length of the marker: one \x01 character plus the seven of "unload:".
                std::string name = p.name.substr(8);
                // Pending destroys must be carried out first, because the scene is erased only
                // when its root list is empty. If roots remain, the unload is dropped and not
                // retried.
                ProcessDestroys();
                auto it = std::find_if(scenes_.begin(), scenes_.end(),
                                       [&](const std::unique_ptr<Scene>& s) { return s->name_ == name; });
                if (it != scenes_.end() && (*it)->roots_.empty()) {
                    // Cleared before the erase so activeScene_ never dangles; an empty "Untitled"
                    // scene then takes its place.
                    if (activeScene_ == it->get()) activeScene_ = nullptr;
                    scenes_.erase(it);
                    if (!activeScene_) activeScene_ = &CreateScene("Untitled", -1);
                }
                continue;
            }
            std::string name = p.name;
            if (p.buildIndex >= 0) {
                // With three listed scenes, indices 0 to 2 pass and 3 is logged and skipped; the
                // rest of the batch still runs.
                if (p.buildIndex >= static_cast<int>(sceneList_.size())) {
                    log::Error("LoadScene: no scene has build index {} (the scene list has {})", p.buildIndex,
                               sceneList_.size());
                    continue;
                }
                name = sceneList_[p.buildIndex];
            }
            auto r = LoadSceneNow(name, p.mode);
            for (const auto& e : r.errors) log::Error("{}", e.ToString());
        }
    }
}

LoadResult<Scene> World::LoadSceneNow(std::string_view name, LoadSceneMode mode) {
    LoadResult<Scene> r;
    if (!IsSafeRelativePath(name)) {
        r.errors.push_back({std::string(name), "/", "not a scene name"});
        return r;
    }
    // A name that isn't in the scene list still loads, with index -1. If the list holds it twice,
    // the later position wins.
    int index = -1;
    for (size_t i = 0; i < sceneList_.size(); ++i)
        if (sceneList_[i] == name) index = static_cast<int>(i);
    auto file = options_.dataRoot / "scenes" / (std::string(name) + ".json");
    return LoadSceneFile(file, std::string(name), index, mode);
}

LoadResult<Scene> World::LoadSceneFile(const std::filesystem::path& file, std::string name, int buildIndex,
                                       LoadSceneMode mode) {
    LoadResult<Scene> r;
    std::string err;
    auto json = ReadJsonFile(file, err);
    if (!json) {
        // Drops as many characters as a leading "path: " would take, since the path is already the
        // first item: for file "a.json", "a.json: bad" becomes "bad". The min matters because
        // substr throws when the start lies past the end; a shorter message becomes empty text.
        r.errors.push_back({file.string(), "/", err.substr(std::min(err.size(), file.string().size() + 2))});
        return r;
    }
    return BuildScene(*json, file.string(), std::move(name), buildIndex, mode);
}

LoadResult<Scene> World::LoadSceneJson(const nlohmann::json& scene, std::string name, LoadSceneMode mode) {
    std::string file = name + ".json";
    return BuildScene(scene, file, std::move(name), -1, mode);
}

// Builds the new objects completely before touching any existing scene. On errors the new roots
// are discarded and the loaded scenes stay as they were, even for a Single load.
LoadResult<Scene> World::BuildScene(const nlohmann::json& json, const std::string& file, std::string name,
                                    int buildIndex, LoadSceneMode mode) {
    LoadResult<Scene> r;
    ObjectBuilder builder(*this);
    LoadContext ctx = builder.MakeContext(file);
    auto roots = builder.BuildScene(json, ctx);
    ctx.RunFixups();
    if (!ctx.ok()) {
        for (GameObject* go : roots) Discard(*go);
        r.errors = std::move(ctx.errors);
        return r;
    }
    if (mode == LoadSceneMode::Single) {
        // Everything but the persistent scene goes, with its disable and destroy calls.
        for (auto& s : scenes_) {
            if (s->persistent_) continue;
            // The list is moved to a local, so code run by DestroyTree can change the scene's
            // roots_ without upsetting this loop.
            auto old = std::move(s->roots_);
            s->roots_.clear();
            for (GameObject* go : old) DestroyTree(*go);
        }
        scenes_.erase(std::remove_if(scenes_.begin(), scenes_.end(),
                                     [](const std::unique_ptr<Scene>& s) { return !s->persistent_; }),
                      scenes_.end());
        // The active scene may be one of those just erased, so the pointer is dropped before
        // CreateScene and set again below.
        activeScene_ = nullptr;
    }
    Scene& scene = CreateScene(std::move(name), buildIndex);
    // An additive load leaves the current active scene in place and becomes active only when there
    // is none.
    if (mode == LoadSceneMode::Single || !activeScene_) activeScene_ = &scene;
    for (GameObject* go : roots) Commit(*go, &scene, nullptr);
    KeepRootRoom(scene);
    // Services hear of the load before the sceneLoaded_ callbacks, and both run after every root
    // has been committed.
    for (auto& s : services_) s.service->OnSceneLoaded(*this);
    for (auto& fn : sceneLoaded_) fn(scene);
    r.value = &scene;
    return r;
}

uint64_t World::StateHash() const {
    StateHasher h;
    h.Add(time_.fixedStepCount_);
    // Drawing from a copy puts the generator's state into the hash without advancing random_, so
    // hashing doesn't change later random results.
    Random copy = random_;
    h.Add(copy.NextU32());
    VisitObjects([&](GameObject& go) {
        h.Add(std::string_view(go.name));
        h.Add(std::string_view(go.tag));
        h.Add(static_cast<int32_t>(go.layer_));
        h.Add(go.activeSelf_);
        const Transform& t = *go.transform_;
        FieldCodec<Vec3>::Hash(t.localPosition_, h);
        FieldCodec<Quat>::Hash(t.localRotation_, h);
        FieldCodec<Vec3>::Hash(t.localScale_, h);
        for (size_t i = 1; i < go.components_.size(); ++i) {
            const Component& c = *go.components_[i];
            h.Add(std::string_view(c.type().name()));
            h.Add(c.enabled_);
            // Only fields listed in the component's type info reach the hash; state kept elsewhere
            // in a component can differ unnoticed.
            for (const auto& f : c.type().fields()) f.access->Hash(&c, h);
        }
    });
    return h.value();
}

} // namespace kestrel
