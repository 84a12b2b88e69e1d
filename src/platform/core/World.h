#pragma once
#include <filesystem>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/ComponentPool.h"
#include "platform/core/EventLog.h"
#include "platform/core/GameObject.h"
#include "platform/core/InputState.h"
#include "platform/core/LayerMask.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Service.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

struct WorldOptions {
    uint64_t seed = 1;
    /// Folder holding scenes/, prefabs/, resources/, tables/ and config/; "" for a world without data.
    std::filesystem::path dataRoot;
};

/// Result of loading data: the thing, or every error found (and then nothing was created).
template <class T> struct LoadResult {
    T* value = nullptr;
    std::vector<DataError> errors;
    bool ok() const { return value != nullptr && errors.empty(); }
    /// The first error as one line ("file: /pointer: message"), or "".
    std::string FirstError() const { return errors.empty() ? std::string() : errors.front().ToString(); }
};

/// One peer's simulation: objects, scenes, clock, scheduler, random source, input and services.
/// There are no singletons; components reach all of this through `world()`.
class BlockPool;

class World {
public:
    explicit World(const TypeRegistry& types, WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Services ---
    template <class T, class... A> T& AddService(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        services_.push_back({std::type_index(typeid(T)), std::move(s)});
        return ref;
    }
    template <class T> T* GetService() const {
        for (const auto& e : services_)
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.service.get());
        for (const auto& e : services_)
            if (auto* t = dynamic_cast<T*>(e.service.get())) return t;
        return nullptr;
    }

    const TypeRegistry& types() const { return types_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    InputState& input() { return input_; }
    const LayerNames& layers() const { return layers_; }
    LayerNames& layers() { return layers_; }
    Resources& resources() { return resources_; }
    const ObjectTable& objects() const { return objects_; }

    // --- The loop ---
    /// Runs one frame of `deltaTime` seconds: input, starts, fixed steps, Update, delayed calls,
    /// routines, LateUpdate, destruction, scene loads.
    void Frame(float deltaTime);
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Calls OnQuit on services and OnDisable/OnDestroy on every object; the world stays usable.
    void Shutdown();

    // --- Objects ---
    GameObject* CreateGameObject(std::string name = "GameObject");
    /// Destroys an object or component at the end of this frame (or after `delay` seconds).
    void Destroy(Object* object, float delay = 0.0f);
    /// Copies an object tree; references inside the copy point into the copy.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            Transform* parent = nullptr);
    /// Builds a prefab resource ("Gadgets/Flashbang"); null (with the error logged) when it cannot load.
    /// A copy destroyed whole is recycled into the next one, which is still indistinguishable from a
    /// fresh build: new handles, the data's field values, the full lifecycle (WorldResources.cpp).
    GameObject* InstantiateResource(std::string_view path, const Vec3& position = {},
                                    const Quat& rotation = Quat::Identity(), Transform* parent = nullptr);
    LoadResult<GameObject> TryInstantiateResource(std::string_view path, const Vec3& position = {},
                                                  const Quat& rotation = Quat::Identity(),
                                                  Transform* parent = nullptr);
    /// Builds `count` copies of a prefab resource ahead of need and keeps them ready (outside every
    /// scene, with no lifecycle calls), so that instantiating it later builds nothing. Bounded by the
    /// resource's spare limit. Returns false (with the error logged) when the resource cannot load.
    /// The resources its prefab names (an effect it spawns, nested) are prewarmed as many times.
    bool PrewarmResource(std::string_view path, int count = 1);
    /// The resource path a root object was instantiated from ("Gadgets/Flashbang"); empty for anything
    /// else. The text lives as long as the world.
    std::string_view ResourcePathOf(const GameObject& root) const;
    /// Destroyed copies of a resource waiting to be used again (tests, diagnostics).
    size_t SpareCount(std::string_view path) const;
    /// Keeps a root object (and its tree) alive across single-mode scene loads.
    void DontDestroyOnLoad(GameObject& object);

    /// First active object with this name, or with this path of names from a root ("Canvas/HUD").
    GameObject* Find(std::string_view nameOrPath) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        VisitObjects([&](GameObject& go) {
            if (found || (!includeInactive && !go.activeInHierarchy())) return;
            found = go.GetComponent<T>();
        });
        return found;
    }
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    /// The same into `out` (cleared first), for callers that keep one list across frames.
    template <class T> void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        VisitObjects([&](GameObject& go) {
            if (includeInactive || go.activeInHierarchy()) go.GetComponents(out);
        });
    }
    /// Every object of every loaded scene, depth first in hierarchy order.
    void VisitObjects(const std::function<void(GameObject&)>& fn) const;

    // --- Scenes ---
    /// Queues a load for the end of this frame, by name or build index.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    /// A load that replaces the open scenes is queued for the end of this frame: what runs until
    /// then is leaving its scene.
    bool SceneLoadPending() const;
    /// Loads at once. All or nothing: on error nothing of the scene exists and the errors are returned.
    LoadResult<Scene> LoadSceneNow(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    LoadResult<Scene> LoadSceneFile(const std::filesystem::path& file, std::string name, int buildIndex,
                                    LoadSceneMode mode);
    /// Loads a scene given as JSON (tests, tools); errors name `name` as the file.
    LoadResult<Scene> LoadSceneJson(const nlohmann::json& scene, std::string name,
                                    LoadSceneMode mode = LoadSceneMode::Single);
    /// Destroys a loaded scene's objects at the end of the frame and forgets it.
    void UnloadScene(std::string_view name);
    Scene* activeScene() const { return activeScene_; }
    void SetActiveScene(Scene& scene) { activeScene_ = &scene; }
    Scene* GetSceneByName(std::string_view name) const;
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    /// Names of the scene list (data/scenes/scenes.json), by build index.
    const std::vector<std::string>& sceneList() const { return sceneList_; }
    /// Called after each scene load, with the new scene.
    void AddSceneLoadedListener(std::function<void(Scene&)> fn) { sceneLoaded_.push_back(std::move(fn)); }
    /// What happened, for debugging and tests; off until a sink is attached.
    EventLog& events() { return events_; }

    // --- State ---
    /// Hash of every object's name, tag, layer, activity, local pose and reflected fields.
    uint64_t StateHash() const;

    // --- Engine internals used by components and loaders ---
    InvokeScheduler& scheduler() { return scheduler_; }
    RoutineId StartRoutine(Component& owner, Routine routine, RoutineId parent = 0);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    bool IsRoutineRunning(RoutineId id) const;
    /// A loader-built object: not in any scene, no lifecycle calls until Commit.
    GameObject* CreateStaged(std::string name);
    Component* AddComponentStaged(GameObject& go, const TypeInfoBase& type);
    /// Puts a staged tree into a scene (under `parent` when given) and runs its lifecycle.
    void Commit(GameObject& root, Scene* scene, Transform* parent);
    /// Deletes a staged tree without any lifecycle call.
    void Discard(GameObject& root);
    void ReparentInternal(Transform& child, Transform* newParent);
    void SetActiveInternal(GameObject& go, bool active);
    void SetEnabledInternal(Component& c, bool on);
    void SetLayerInternal(GameObject& go, int layer);
    /// Services that want to hear of layer changes (physics) register here.
    void AddLayerChangedListener(std::function<void(GameObject&)> fn) { layerChanged_.push_back(std::move(fn)); }
    Component* AddComponentLive(GameObject& go, const TypeInfoBase& type);
    /// Destroys a component's C++ object and gives its memory back (ComponentDeleter calls it).
    void ReleaseComponent(Component* c);
    /// Memory for a routine frame: from the owner's world's frame pool when it has one, else the heap.
    static void* AllocateRoutineFrame(const Component* owner, size_t bytes);
    /// Routine frames waiting for reuse (tests, diagnostics).
    size_t SpareRoutineFrames() const;

private:
    struct ServiceEntry {
        std::type_index type;
        std::unique_ptr<Service> service;
    };
    struct RoutineEntry {
        RoutineId id = 0;
        Routine::Handle handle;
        Ref<Component> owner;
        const Component* ownerPtr = nullptr;
        RoutineId parent = 0;
        bool running = false;
        bool stopped = false;
    };
    struct PendingLoad {
        std::string name;
        int buildIndex = -1;
        LoadSceneMode mode = LoadSceneMode::Single;
    };
    struct DelayedDestroy {
        double at;
        uint64_t seq;
        Ref<Object> target;
    };

    void RunPhase(int phase);
    template <int P> void RunPhaseOf();
    void FlushPendingPhases();
    void AppendToPhases(Component& c);
    void RunPendingStarts();
    void ResumeRoutines(bool fixedStep);
    void Resume(size_t index);
    void CompactRoutines();
    void ProcessDestroys();
    void DestroyNow(Object& object);
    /// Lifecycle calls for the whole tree, then deletion, or with `recycle` its resource's spare list.
    void DestroyTree(GameObject& go, bool recycle = false);
    void DestroyComponentNow(Component& c);
    void DeleteObject(Object* o);
    void ProcessSceneLoads();
    void RegisterObject(Object& o);
    void RegisterPhases(Component& c);
    void UnregisterPhases(Component& c);
    void CompactPhases();
    void ActivateTree(GameObject& go, bool parentActive);
    void DeactivateTree(GameObject& go);
    void RemoveFromParentOrScene(GameObject& go);
    void SetSceneRecursive(GameObject& go, Scene* scene);
    /// A staged copy of a tree with its fields copied and references pointed into the copy.
    GameObject* CloneStaged(const GameObject& original);
    GameObject* CloneTree(const GameObject& original, CloneMap& map, std::vector<std::pair<const Component*, Component*>>& pairs);
    Scene& CreateScene(std::string name, int buildIndex);
    LoadResult<Scene> BuildScene(const nlohmann::json& json, const std::string& file, std::string name,
                                 int buildIndex, LoadSceneMode mode);
    void LoadSceneList();

    ComponentPool& PoolFor(const TypeInfoBase& type);
    /// Memory for a component of `type`. When its pool takes a new slab, the per-frame lists take room
    /// for as many more components then, so that adding components never grows them mid-frame.
    void* AllocateComponent(const TypeInfoBase& type);
    /// Room in the per-frame lists for every component the pools can hold.
    void ReservePhases();

    // --- Recycling of prefab resource copies (WorldResources.cpp) ---
    /// A prefab resource instantiated by name: its tree as built from the data (staged, never
    /// committed, the state a copy is reset to) and destroyed copies waiting to be used again.
    struct ResourceEntry {
        uint32_t id = 0;
        /// The key it is kept under ("Gadgets/Flashbang"), which outlives the entry's use.
        std::string_view path;
        GameObject* prefab = nullptr;
        std::vector<GameObject*> spare;  ///< destroyed copies, reset when taken
        std::vector<GameObject*> ready;  ///< prewarmed copies: built and never committed, taken as they are
    };
    static constexpr size_t kSparePerResource = 32;
    /// Room kept in the queues a frame fills and drains (starts, destroys, routines), for a busy frame.
    static constexpr size_t kFrameQueueRoom = 64;
    /// A staged copy of a prefab resource, built from its data; null with errors in `ctx`.
    GameObject* BuildResource(std::string_view path, LoadContext& ctx);
    ResourceEntry* EntryFor(std::string_view path);
    /// Room among a scene's roots for every spare copy of every resource coming back at once, so
    /// that taking one never grows the root list.
    void KeepRootRoom(Scene& scene);
    void MarkResourceTree(GameObject& go, uint32_t id);
    /// Objects and components in a tree: what reviving or restamping a copy of it lists.
    static size_t CountTree(const GameObject& go);
    bool SameShape(const GameObject& prefab, const GameObject& copy, uint32_t id) const;
    /// Takes a destroyed tree (lifecycle done) into its resource's spare list; false when it cannot be.
    bool Retire(GameObject& root);
    void RetireTree(GameObject& go);
    /// A spare copy brought back as a staged tree equal to a fresh build; null when none is waiting.
    GameObject* TakeSpare(std::string_view path);
    void ReviveTree(const GameObject& prefab, GameObject& copy);
    /// New creation ids for a prewarmed tree, in the order it was built: it was created now, as far as
    /// anything ordered by creation can tell.
    void RestampTree(GameObject& root);
    void CollectSlots(const GameObject& go);
    void DeleteRetired(GameObject& go);
    void DropResourceEntries();
    bool PrewarmResource(std::string_view path, int count, int depth);
    /// Appends `t`'s children to the kept scratch stack; the caller visits [begin, size) by index and
    /// shrinks the stack back, so walking a tree that may change under it allocates nothing.
    size_t PushChildren(const Transform& t);

    // Declared first so they outlive every component in them.
    std::map<const TypeInfoBase*, std::unique_ptr<ComponentPool>> pools_;
    const TypeRegistry& types_;
    WorldOptions options_;
    ObjectTable objects_;
    Time time_;
    Random random_;
    InputState input_;
    LayerNames layers_;
    Resources resources_;
    InvokeScheduler scheduler_;
    std::vector<ServiceEntry> services_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* persistentScene_ = nullptr;
    std::vector<std::string> sceneList_;
    std::vector<Component*> phaseLists_[3];
    /// Where each component sits in each phase list, by object slot (kept out of Component to keep it small).
    std::vector<std::array<uint32_t, 3>> phaseIndex_;
    /// Components the pools can hold, per phase: what the phase lists keep room for.
    size_t phaseRoom_[3] = {0, 0, 0};
    bool phasesDirty_ = false;
    bool inPhase_ = false;
    std::vector<Component*> phasePending_;
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<Component>> startBatch_;
    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 1;
    bool routinesDirty_ = false;
    std::vector<Ref<Object>> pendingDestroy_;
    std::vector<Ref<Object>> destroyBatch_;
    std::vector<DelayedDestroy> delayedDestroy_;
    bool delayedSorted_ = true;
    uint64_t destroySeq_ = 0;
    std::vector<PendingLoad> pendingLoads_;
    std::vector<std::function<void(Scene&)>> sceneLoaded_;
    EventLog events_;
    std::vector<std::function<void(GameObject&)>> layerChanged_;
    std::map<std::string, std::unique_ptr<ResourceEntry>, std::less<>> resourceEntries_;
    std::vector<ResourceEntry*> resourceById_{nullptr};
    CloneMap recycleMap_;
    std::vector<std::pair<const Component*, Component*>> recyclePairs_;
    std::vector<Transform*> treeScratch_;
    std::vector<std::pair<uint64_t, uint32_t>> slotScratch_;
    /// Closed, not deleted, with the world: a frame still out gives its memory back later.
    BlockPool* routineFrames_ = nullptr;
    uint64_t nextCreationId_ = 1;
    bool quitRequested_ = false;
    bool shutDown_ = false;
};

} // namespace kestrel
