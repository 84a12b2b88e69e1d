/*
 * Builds, runs and tears down a world of game objects: it takes components from per-type pools,
 * steps them through each frame and ends them in a set order. New objects begin staged, with no
 * callbacks and outside the phase lists, until Commit links them to a parent or scene and
 * activates them. Starts, phase entries and destroys requested in mid-frame are queued and drained
 * at set points of Frame. Several loops that call component code therefore walk swapped batches, a
 * scratch stack or indices, since callbacks may change the lists. An object's slot in the object
 * table also indexes its phase positions, so a component leaves its phase lists without a search.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/Assert.h"
#include "platform/core/BlockPool.h"
#include "platform/core/Log.h"

namespace kestrel {
namespace {

// A routine started again and again (a hostile's burst of shots) would otherwise take a fresh frame
// from the heap each time. Frames are mostly under 200 bytes and a mission keeps a few dozen alive:
// two 16 KiB chunks hold some 170 of them, and bound what a passing crowd of routines leaves behind.
// Larger frames, and frames past the bound, come from the heap.
constexpr BlockPoolDesc kRoutineFrames{.largestClass = 2048, .chunkBytes = 16 * 1024, .maxChunks = 2};

} // namespace

const ObjectTable& TableOf(const Object& object) { return object.world().objects(); }

// Component storage belongs to a pool, so the world runs the destructor and takes the memory back.
// The world is reached through the component and must still be alive here.
void ComponentDeleter::operator()(Component* c) const noexcept {
    if (c) c->world().ReleaseComponent(c);
}

// Pools are keyed by the address of the type's info object and made on first use.
ComponentPool& World::PoolFor(const TypeInfoBase& type) {
    auto& p = pools_[&type];
    if (!p) p = std::make_unique<ComponentPool>(type.componentSize(), type.componentAlign());
    return *p;
}

void* World::AllocateComponent(const TypeInfoBase& type) {
    ComponentPool& pool = PoolFor(type);
    const size_t before = pool.capacity();
    void* memory = pool.Allocate();
    // The capacity changes only when the pool takes in new memory. That growth is added to the
    // room of each phase the type takes part in: a pool going from 0 to 64 for a type with phase
    // mask 5 adds 64 to phases 0 and 2 and nothing to phase 1.
    if (const size_t added = pool.capacity() - before; added != 0) {
        for (int p = 0; p < 3; ++p)
            if (type.phases() & (1u << p)) phaseRoom_[p] += added;
        ReservePhases();
    }
    return memory;
}

void World::ReservePhases() {
    // A phase being run walks its list by pointer: the room is taken once it is done (FlushPendingPhases).
    if (inPhase_) return;
    // Grown by doubling, as pushing would: many components added at load cost a few moves only.
    for (int p = 0; p < 3; ++p) {
        auto& list = phaseLists_[p];
        // With a capacity of 100 and a room of 120 the list asks for 200; with a room of 500 it
        // asks for 500.
        if (list.capacity() < phaseRoom_[p]) list.reserve(std::max(phaseRoom_[p], 2 * list.capacity()));
    }
}

// Delayed calls are dropped while the component is still whole, and the pool is looked up before
// the destructor runs, because a destroyed component can no longer be asked for its type.
void World::ReleaseComponent(Component* c) {
    scheduler_.Forget(*c);
    ComponentPool& pool = PoolFor(c->type());
    c->~Component();
    pool.Free(c);
}

World::World(const TypeRegistry& types, WorldOptions options)
    : types_(types), options_(std::move(options)), random_(options_.seed), resources_(options_.dataRoot),
      routineFrames_(new BlockPool(kRoutineFrames)) {
    // Components joining the phase lists during one update (a ragdoll, a burst of effects).
    phasePending_.reserve(4 * kFrameQueueRoom);
    // Both halves of a swapped pair get the same room, since they trade places each time a batch
    // is taken.
    pendingStarts_.reserve(kFrameQueueRoom);
    startBatch_.reserve(kFrameQueueRoom);
    pendingDestroy_.reserve(kFrameQueueRoom);
    destroyBatch_.reserve(kFrameQueueRoom);
    delayedDestroy_.reserve(kFrameQueueRoom);
    routines_.reserve(kFrameQueueRoom);
    treeScratch_.reserve(kFrameQueueRoom);
    persistentScene_ = &CreateScene("DontDestroyOnLoad", -1);
    persistentScene_->persistent_ = true;
    // An active scene exists from the start, because CreateGameObject, and Commit without a scene
    // or parent, put their roots there.
    activeScene_ = &CreateScene("Untitled", -1);
    if (!options_.dataRoot.empty()) {
        auto layersFile = options_.dataRoot / "config" / "layers.json";
        // With an error code, a failed lookup yields false instead of throwing, so an absent or
        // unreachable file leaves the layers as constructed.
        std::error_code ec;
        if (std::filesystem::exists(layersFile, ec)) {
            std::string err = layers_.LoadFile(layersFile.string());
            if (!err.empty()) log::Error("{}", err);
        }
        LoadSceneList();
    }
}

World::~World() {
    Shutdown();
    // Shutdown returns at once if it ran earlier, so entries added since then are dropped here.
    DropResourceEntries();
    // Services go last, after every component that might still reach them.
    services_.clear();
    routineFrames_->Close();
}

// The flag is set before any callback, so a nested call returns at once. Services are told to quit
// while the objects still exist.
void World::Shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    for (auto& s : services_) s.service->OnQuit(*this);
    for (auto& scene : scenes_) {
        // Taken out of the scene first, so each destruction does not search the root list.
        auto roots = std::move(scene->roots_);
        scene->roots_.clear();
        for (GameObject* go : roots) DestroyTree(*go);
    }
    // DestroyTree has already stopped the routines of the components it ended and emptied their
    // handles. The check keeps those frames from being destroyed twice.
    for (auto& e : routines_)
        if (e.handle) e.handle.destroy();
    routines_.clear();
    DropResourceEntries();
}

// Scenes are held through pointers, so the returned reference and the stored activeScene_ and
// persistentScene_ stay valid when scenes_ grows.
Scene& World::CreateScene(std::string name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->buildIndex_ = buildIndex;
    scenes_.push_back(std::move(s));
    return *scenes_.back();
}

// An absent file is accepted silently; one that cannot be read or has the wrong shape is logged
// and adds nothing. Entries that are not strings are skipped without leaving a gap: ["A", 3, "B"]
// puts A at 0 and B at 1.
void World::LoadSceneList() {
    auto file = options_.dataRoot / "scenes" / "scenes.json";
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;
    std::string err;
    auto j = ReadJsonFile(file, err);
    if (!j) {
        log::Error("{}", err);
        return;
    }
    if (!j->is_object() || !j->contains("scenes") || !(*j)["scenes"].is_array()) {
        log::Error("{}: /scenes: expected an array of scene names", file.string());
        return;
    }
    for (const auto& n : (*j)["scenes"])
        if (n.is_string()) sceneList_.push_back(n.get<std::string>());
}

// ---------------------------------------------------------------------------------------------
// The loop

void World::Frame(float deltaTime) {
    // A NaN, infinite or negative delta would spoil the clocks for good, since they are running
    // sums. It counts as zero, and the frame still runs.
    if (!std::isfinite(deltaTime) || deltaTime < 0.0f) deltaTime = 0.0f;
    time_.unscaledDeltaTime_ = deltaTime;
    time_.unscaledTime_ += deltaTime;
    time_.realtime_ += deltaTime;
    // The unscaled clocks take the whole delta, while game time takes the capped and scaled one.
    // With a maximum of 0.1 and a scale of 0.5, a 0.4 s frame advances unscaledTime_ by 0.4 and
    // time_ by 0.05.
    float capped = std::min(deltaTime, time_.maximumDeltaTime_);
    time_.deltaTime_ = capped * time_.timeScale_;
    time_.time_ += time_.deltaTime_;

    input_.BeginFrame(deltaTime);
    for (auto& s : services_) s.service->OnFrameBegin(*this);
    // Comes before the fixed steps, so a component started here already takes part in this frame's
    // phases.
    RunPendingStarts();

    // The remainder carries over to the next frame. With a fixed step of 0.02 and nothing left
    // over, a delta of 0.05 runs two steps, leaves 0.01 and gives an interpolation of 0.5. The cap
    // on the delta also limits how many steps follow a long stall.
    time_.accumulator_ += time_.deltaTime_;
    const double fixed = time_.fixedDeltaTime_;
    // A tiny tolerance keeps one 0.02 s frame from landing just short of its step through rounding.
    while (time_.accumulator_ + 1e-9 >= fixed) {
        time_.accumulator_ -= fixed;
        time_.fixedTime_ += fixed;
        time_.inFixedStep_ = true;
        // FixedUpdate runs between the two service hooks. Routines waiting for a fixed step resume
        // after both and so see the outcome of that step.
        for (auto& s : services_) s.service->OnBeforeFixedStep(*this);
        RunPhase(0);
        for (auto& s : services_) s.service->OnFixedStep(*this);
        ResumeRoutines(true);
        time_.inFixedStep_ = false;
        ++time_.fixedStepCount_;
    }
    // The tolerance can let a step run slightly early: 0.0199999995 minus 0.02 is just below zero.
    // Clamping keeps the interpolation from going negative.
    if (time_.accumulator_ < 0.0) time_.accumulator_ = 0.0;
    time_.interpolation_ = static_cast<float>(time_.accumulator_ / fixed);

    RunPhase(1);
    // Delayed calls and routines run between Update and LateUpdate, so LateUpdate sees what they
    // changed.
    scheduler_.Run(time_.time_);
    ResumeRoutines(false);
    for (auto& s : services_) s.service->OnAfterUpdate(*this);
    RunPhase(2);

    // Objects marked during the phases live through LateUpdate. The compactions follow because
    // destroying leaves null phase entries and stopped routines, and because no loop is walking
    // those lists any more.
    ProcessDestroys();
    ProcessSceneLoads();
    if (phasesDirty_) CompactPhases();
    if (routinesDirty_) CompactRoutines();
    for (auto& s : services_) s.service->OnFrameEnd(*this);
    ++time_.frameCount_;
}

template <int P> void World::RunPhaseOf() {
    auto& list = phaseLists_[P];
    // Components registered during the phase wait in phasePending_, so the list cannot reallocate
    // under this loop; removed ones are nulled in place.
    inPhase_ = true;
    Component* const* data = list.data();
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = data[i];
        // A null is a component that left since the last compaction. The runnable_ flag folds
        // started, enabled and active into one test, so a component whose Start is still queued is
        // passed over.
        if (!c || !c->runnable_) continue;
        if constexpr (P == 0) c->FixedUpdate();
        else if constexpr (P == 1) c->Update();
        else c->LateUpdate();
    }
    KESTREL_ASSERT(list.data() == data && list.size() == n, "a phase list grew while it was being walked");
    // Must be cleared before the flush: ReservePhases returns early during a phase, and
    // AppendToPhases asserts that none is running.
    inPhase_ = false;
    FlushPendingPhases();
}

void World::RunPhase(int phase) {
    switch (phase) {
    case 0: RunPhaseOf<0>(); break;
    case 1: RunPhaseOf<1>(); break;
    default: RunPhaseOf<2>(); break;
    }
}

void World::FlushPendingPhases() {
    ReservePhases();
    if (phasePending_.empty()) return;
    // Appending calls no component, so nothing joins or leaves the pending list meanwhile; it keeps
    // its memory for the next phase.
    for (Component* c : phasePending_)
        if (c->inPhaseLists_) AppendToPhases(*c);
    phasePending_.clear();
}

void World::RunPendingStarts() {
    // Start may create objects whose Start then also runs before the first update; bounded rounds.
    for (int round = 0; round < 8 && !pendingStarts_.empty(); ++round) {
        // Swapped with a kept batch so that neither list gives its memory back each frame.
        auto& batch = startBatch_;
        // Start callbacks queue into pendingStarts_ while the batch is walked, so the batch cannot
        // change under the loop. If each Start creates one more object, eight links of that chain
        // run in one call and the ninth stays queued for the next call.
        batch.swap(pendingStarts_);
        for (auto& r : batch) {
            // The queue holds references, which come back null for a component destroyed since it
            // was queued.
            Component* c = r.get();
            if (!c) continue;
            // Cleared before the checks, so a component dropped here for being disabled or
            // inactive can be queued again when it is enabled or activated.
            c->startQueued_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so that switching the component off and on inside its own Start
            // does not queue a second one.
            c->started_ = true;
            c->runnable_ = true;
            c->Start();
            // Start may have disabled the component or deactivated its object, so the flag is
            // taken again from the present state.
            c->runnable_ = c->isActiveAndEnabled();
        }
        batch.clear();
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

void World::RegisterObject(Object& o) {
    o.world_ = this;
    o.handle_ = objects_.Add(&o);
    // The phase positions of a slot are kept for as many slots as the table holds: they grow with it.
    if (phaseIndex_.size() < objects_.capacity()) phaseIndex_.resize(objects_.capacity());
    scheduler_.ReserveSlots(objects_.capacity());
    objects_.SetCreationId(o.slot(), nextCreationId_++);
    // Null at first; CreateStaged and AddComponentStaged fill it in for the components they
    // register.
    objects_.SetType(o.slot(), nullptr);
}

GameObject* World::CreateStaged(std::string name) {
    auto* go = new GameObject();
    RegisterObject(*go);
    go->name = std::move(name);
    go->staged_ = true;
    const TypeInfoBase& ttype = TypeOf<Transform>();
    auto* t = static_cast<Transform*>(ttype.ConstructComponent(AllocateComponent(ttype)));
    RegisterObject(*t);
    objects_.SetType(t->slot(), &ttype);
    t->gameObject_ = go;
    go->transform_ = t;
    // The transform is the first component of an object. CloneTree relies on this when it begins
    // copying other components at index 1.
    go->components_.emplace_back(t);
    return go;
}

// Builds and attaches a component without calling its callbacks or entering it in the phase lists;
// Commit or AddComponentLive does that later. Returns null if the type is not a component or
// cannot be constructed.
Component* World::AddComponentStaged(GameObject& go, const TypeInfoBase& type) {
    if (!type.isComponent()) return nullptr;
    void* memory = AllocateComponent(type);
    Component* c = type.ConstructComponent(memory);
    // Nothing was built, so the raw memory goes straight back to the pool; ReleaseComponent would
    // run a destructor on it.
    if (!c) {
        PoolFor(type).Free(memory);
        return nullptr;
    }
    RegisterObject(*c);
    c->gameObject_ = &go;
    objects_.SetType(c->slot(), &type);
    go.components_.emplace_back(c);
    return c;
}

// On an active object Awake and OnEnable have run by the time this returns, while Start waits for
// RunPendingStarts. On an inactive one the component only joins the phase lists, and ActivateTree
// makes the calls later.
Component* World::AddComponentLive(GameObject& go, const TypeInfoBase& type) {
    if (go.staged_) return AddComponentStaged(go, type);
    Component* c = AddComponentStaged(go, type);
    if (!c) return nullptr;
    RegisterPhases(*c);
    if (go.activeInHierarchy_) {
        c->awoken_ = true;
        c->Awake();
        // Checked afresh after Awake, which may have disabled the component, deactivated the
        // object or already brought on OnEnable.
        if (c->enabled_ && go.activeInHierarchy_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
        }
        if (!c->startQueued_) {
            c->startQueued_ = true;
            pendingStarts_.emplace_back(c);
        }
    }
    return c;
}

GameObject* World::CreateGameObject(std::string name) {
    GameObject* go = CreateStaged(std::move(name));
    Commit(*go, activeScene_, nullptr);
    return go;
}

void World::RegisterPhases(Component& c) {
    if (c.inPhaseLists_) return;
    if (c.type().phases() == 0) return;
    // Set even while the component only waits in phasePending_, so a second registration does
    // nothing and UnregisterPhases knows there is something to undo.
    c.inPhaseLists_ = true;
    if (inPhase_) phasePending_.push_back(&c);
    else AppendToPhases(c);
}

void World::AppendToPhases(Component& c) {
    KESTREL_ASSERT(!inPhase_, "components join the phase lists only between phases");
    uint32_t phases = c.type().phases();
    if (phaseIndex_.size() <= c.slot()) phaseIndex_.resize(c.slot() + 1);
    for (int p = 0; p < 3; ++p) {
        if (!(phases & (1u << p))) continue;
        // The size before the push is the index of the new entry, which UnregisterPhases later
        // uses to null it. A component with phase mask 6 gets positions in lists 1 and 2 only.
        phaseIndex_[c.slot()][p] = static_cast<uint32_t>(phaseLists_[p].size());
        phaseLists_[p].push_back(&c);
    }
}

void World::UnregisterPhases(Component& c) {
    if (!c.inPhaseLists_) return;
    c.inPhaseLists_ = false;
    // A pending component has no positions of its own yet. Going on to the lists would use
    // whatever its slot last held and could null another component's entry.
    auto pending = std::find(phasePending_.begin(), phasePending_.end(), &c);
    if (pending != phasePending_.end()) {
        phasePending_.erase(pending);
        return;
    }
    uint32_t phases = c.type().phases();
    // Nulled rather than erased, so the list keeps its size under a running phase and the
    // positions of the others stay right. CompactPhases closes the gaps.
    for (int p = 0; p < 3; ++p)
        if (phases & (1u << p)) phaseLists_[p][phaseIndex_[c.slot()][p]] = nullptr;
    phasesDirty_ = true;
}

// Closes the gaps without changing the order and rewrites the stored positions: [A, null, B]
// becomes [A, B], and B's position goes from 2 to 1. It must not run inside a phase, as it moves
// entries and shrinks the list being walked.
void World::CompactPhases() {
    for (int p = 0; p < 3; ++p) {
        auto& list = phaseLists_[p];
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[out] = list[i];
            phaseIndex_[list[out]->slot()][p] = static_cast<uint32_t>(out);
            ++out;
        }
        list.resize(out);
    }
    phasesDirty_ = false;
}

void World::SetSceneRecursive(GameObject& go, Scene* scene) {
    go.scene_ = scene;
    for (Transform* c : go.transform_->children_) SetSceneRecursive(c->gameObject(), scene);
}

// Makes a staged tree live in three steps: leave staging and join the phase lists, link to the
// parent or scene, then activate. A parent decides the scene and the scene argument is then
// ignored; with neither, the active scene is used.
void World::Commit(GameObject& root, Scene* scene, Transform* parent) {
    // Phase lists follow creation order because staged trees are committed in the order they were built.
    std::function<void(GameObject&)> unstage = [&](GameObject& go) {
        go.staged_ = false;
        for (auto& c : go.components_) RegisterPhases(*c);
        for (Transform* t : go.transform_->children_) unstage(t->gameObject());
    };
    // The whole tree leaves staging before any callback runs, so an Awake that changes a relative
    // acts on a live object.
    unstage(root);
    if (parent) {
        parent->children_.push_back(root.transform_);
        root.transform_->parent_ = parent;
        SetSceneRecursive(root, parent->gameObject().scene_);
        root.transform_->MarkDirty();
        ActivateTree(root, parent->gameObject().activeInHierarchy_);
    } else {
        if (!scene) scene = activeScene_;
        // Grown, the list takes room for the spares too: the copies that come back build nothing.
        if (scene->roots_.size() == scene->roots_.capacity()) KeepRootRoom(*scene);
        scene->roots_.push_back(&root);
        SetSceneRecursive(root, scene);
        ActivateTree(root, true);
    }
}

void World::ActivateTree(GameObject& go, bool parentActive) {
    bool active = parentActive && go.activeSelf_;
    // An object that is inactive and stays so has no active descendants, so the walk ends. One
    // that is already active passes the call on, since something below it may still have to
    // change.
    if (active == go.activeInHierarchy_) {
        if (!active) return;
        for (Transform* t : go.transform_->children_) ActivateTree(t->gameObject(), true);
        return;
    }
    // Reached, for example, when ReparentInternal moves an active tree under an inactive parent.
    if (!active) {
        DeactivateTree(go);
        return;
    }
    go.activeInHierarchy_ = true;
    // Indexed, with the size read anew each time, because Awake and OnEnable may add components
    // and move the vector's storage. Components added that way are visited too, but their flags
    // keep the callbacks from running twice.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            // Awake may have deactivated the object; the rest waits for the next activation.
            if (!go.activeInHierarchy_) return;
        }
        if (c->enabled_ && !c->enableCalled_) {
            c->enableCalled_ = true;
            c->OnEnable();
            if (!go.activeInHierarchy_) return;
        }
        // A component that started in an earlier activation rejoins the phases at once; a new one
        // stays out until its queued Start has run.
        c->runnable_ = c->started_ && c->enabled_;
        if (!c->started_ && !c->startQueued_ && c->enabled_) {
            c->startQueued_ = true;
            pendingStarts_.emplace_back(c);
        }
    }
    // A child's OnEnable may re-parent its siblings: the children as they were are visited.
    const size_t begin = PushChildren(*go.transform_), end = treeScratch_.size();
    for (size_t i = begin; i < end; ++i) ActivateTree(treeScratch_[i]->gameObject(), true);
    treeScratch_.resize(begin);
}

// Uses treeScratch_ as a stack shared by nested tree walks. If a root's two children fill [0, 2),
// the first child's three go to [2, 5) and are cut off again before the second is visited. Callers
// must index, since a nested push can move the storage, and must resize back to the returned
// position.
size_t World::PushChildren(const Transform& t) {
    const size_t begin = treeScratch_.size();
    treeScratch_.insert(treeScratch_.end(), t.children_.begin(), t.children_.end());
    return begin;
}

void World::DeactivateTree(GameObject& go) {
    // An inactive object has no active descendants, so there is nothing to do below it either.
    if (!go.activeInHierarchy_) return;
    // Children first is not required; keep parent-first like activation.
    go.activeInHierarchy_ = false;
    for (auto& c : go.components_) {
        c->runnable_ = false;
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        // Deactivation ends routines for good; activating the object again does not bring them
        // back. Disabling just the component, as SetEnabledInternal does, leaves them running.
        StopRoutines(*c);
    }
    const size_t begin = PushChildren(*go.transform_), end = treeScratch_.size();
    for (size_t i = begin; i < end; ++i) DeactivateTree(treeScratch_[i]->gameObject());
    treeScratch_.resize(begin);
}

void World::SetActiveInternal(GameObject& go, bool active) {
    if (go.activeSelf_ == active) return;
    go.activeSelf_ = active;
    // A staged object only records the flag; Commit acts on it when the tree goes live.
    if (go.staged_) return;
    Transform* p = go.transform_->parent_;
    // A root counts as having an active parent. Under an inactive parent, switching an object on
    // changes activeSelf_ only, and the callbacks wait for the parent.
    bool parentActive = p ? p->gameObject().activeInHierarchy_ : true;
    if (active) ActivateTree(go, parentActive);
    else DeactivateTree(go);
}

void World::SetEnabledInternal(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    c.runnable_ = on && c.started_ && c.gameObject_->activeInHierarchy_ && !c.gameObject_->staged_;
    GameObject& go = *c.gameObject_;
    // While the object is staged or inactive only the flags change; ActivateTree reads enabled_
    // later and makes the calls then.
    if (go.staged_ || !go.activeInHierarchy_) return;
    if (on) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.Awake();
        }
        if (!c.enableCalled_) {
            c.enableCalled_ = true;
            c.OnEnable();
        }
        // The first enabling queues Start. Until it has run, runnable_ stays false, as started_
        // was part of its value above.
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            pendingStarts_.emplace_back(&c);
        }
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void World::SetLayerInternal(GameObject& go, int layer) {
    if (layer < 0 || layer > 31) {
        log::Warning("'{}': layer {} is outside 0-31; kept layer {}", go.name, layer, go.layer_);
        return;
    }
    if (go.layer_ == layer) return;
    go.layer_ = layer;
    // Listeners hear of live objects only; a staged object changes layer silently.
    if (!go.staged_)
        for (auto& fn : layerChanged_) fn(go);
}

// Unlinks the object but leaves scene_ as it was, so the caller must link it elsewhere or destroy
// it. The order of the remaining siblings or roots is kept.
void World::RemoveFromParentOrScene(GameObject& go) {
    Transform* t = go.transform_;
    if (t->parent_) {
        auto& v = t->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), t), v.end());
        t->parent_ = nullptr;
    } else if (go.scene_) {
        auto& v = go.scene_->roots_;
        v.erase(std::remove(v.begin(), v.end(), &go), v.end());
    }
}

// A live object that loses its parent becomes a root of the scene it was in, while a staged one
// enters no root list.
void World::ReparentInternal(Transform& child, Transform* newParent) {
    GameObject& go = child.gameObject();
    Scene* scene = go.scene_;
    RemoveFromParentOrScene(go);
    if (newParent) {
        newParent->children_.push_back(&child);
        child.parent_ = newParent;
        SetSceneRecursive(go, newParent->gameObject().scene_);
    } else if (!go.staged_) {
        if (!scene || scene->persistent_) scene = scene ? scene : activeScene_;
        scene->roots_.push_back(&go);
        SetSceneRecursive(go, scene);
    }
    if (go.staged_) return;
    bool parentActive = newParent ? newParent->gameObject().activeInHierarchy_ : true;
    // Brings the tree in line with its new parent in either direction. Moving an active, already
    // enabled tree between two active parents triggers no callbacks.
    ActivateTree(go, parentActive);
}

void World::DontDestroyOnLoad(GameObject& go) {
    if (go.transform_->parent_) {
        log::Warning("DontDestroyOnLoad only keeps root objects; '{}' has a parent", go.name);
        return;
    }
    RemoveFromParentOrScene(go);
    persistentScene_->roots_.push_back(&go);
    SetSceneRecursive(go, persistentScene_);
}

// Only marks and queues; callbacks and freeing wait for ProcessDestroys. A delay that is zero,
// negative, NaN or infinite counts as none.
void World::Destroy(Object* object, float delay) {
    if (!object) return;
    if (delay > 0.0f && std::isfinite(delay)) {
        // The entry holds a reference and leaves destroyPending_ unset, so a direct Destroy can
        // still end the object sooner; the entry then finds nothing when it falls due.
        delayedDestroy_.push_back({time_.time_ + delay, destroySeq_++, Ref<Object>(object)});
        delayedSorted_ = false;
        return;
    }
    if (object->destroyPending()) return;
    if (auto* t = dynamic_cast<Transform*>(object)) {
        log::Warning("'{}': a transform cannot be destroyed on its own; destroy its object",
                     t->gameObject().name);
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(object)) go->destroyPending_ = true;
    else if (auto* c = dynamic_cast<Component*>(object)) c->destroyPending_ = true;
    pendingDestroy_.emplace_back(object);
}

void World::ProcessDestroys() {
    if (!delayedDestroy_.empty()) {
        // Stable order: by due time, then by when Destroy was called. Sorted only after additions.
        if (!delayedSorted_)
            std::sort(delayedDestroy_.begin(), delayedDestroy_.end(), [](const DelayedDestroy& a, const DelayedDestroy& b) {
                return a.at != b.at ? a.at < b.at : a.seq < b.seq;
            });
        delayedSorted_ = true;
        size_t due = 0;
        // The list is sorted, so the due entries form its front: at time 2.0, entries for 1.0, 1.5
        // and 3.0 give a count of 2.
        while (due < delayedDestroy_.size() && delayedDestroy_[due].at <= time_.time_ + InvokeScheduler::kTimeTolerance)
            ++due;
        // Due objects go through Destroy, so they pass the same checks and are drained by the loop
        // below in this same frame.
        for (size_t i = 0; i < due; ++i)
            if (Object* o = delayedDestroy_[i].target.get()) Destroy(o);
        delayedDestroy_.erase(delayedDestroy_.begin(), delayedDestroy_.begin() + static_cast<long>(due));
    }
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!pendingDestroy_.empty()) {
        auto& batch = destroyBatch_;
        batch.swap(pendingDestroy_);
        // A reference is empty here if its object already went earlier in the batch, for instance
        // along with its parent.
        for (auto& r : batch)
            if (Object* o = r.get()) DestroyNow(*o);
        batch.clear();
    }
}

void World::DestroyNow(Object& object) {
    if (auto* go = dynamic_cast<GameObject*>(&object)) {
        // A staged object has had no callbacks and is in no root list, so it is freed without
        // OnDisable or OnDestroy.
        if (go->staged_) {
            Discard(*go);
            return;
        }
        RemoveFromParentOrScene(*go);
        DestroyTree(*go, true);
    } else if (auto* c = dynamic_cast<Component*>(&object)) {
        DestroyComponentNow(*c);
    }
}

void World::DestroyComponentNow(Component& c) {
    GameObject& go = *c.gameObject_;
    c.runnable_ = false;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    // OnDestroy pairs with Awake: a component whose object was never activated gets neither.
    if (c.awoken_) c.OnDestroy();
    StopRoutines(c);
    UnregisterPhases(c);
    auto it = std::find_if(go.components_.begin(), go.components_.end(),
                           [&](const auto& p) { return p.get() == &c; });
    if (it == go.components_.end()) return;
    // Ownership moves out of the vector first, so the component is freed only at the end of this
    // function, when the vector is whole again and the handle is gone from the table.
    std::unique_ptr<Component, ComponentDeleter> owned = std::move(*it);
    go.components_.erase(it);
    objects_.Remove(owned->handle_);
}

void World::DestroyTree(GameObject& go, bool recycle) {
    // Disable and destroy callbacks first, for the whole tree, while references are still valid.
    std::function<void(GameObject&)> disable = [&](GameObject& g) {
        for (auto& c : g.components_) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
        for (Transform* t : g.transform_->children_) disable(t->gameObject());
    };
    std::function<void(GameObject&)> destroy = [&](GameObject& g) {
        g.activeInHierarchy_ = false;
        for (auto& c : g.components_) {
            c->runnable_ = false;
            if (c->awoken_) c->OnDestroy();
            StopRoutines(*c);
            UnregisterPhases(*c);
        }
        const size_t begin = PushChildren(*g.transform_), end = treeScratch_.size();
        for (size_t i = begin; i < end; ++i) destroy(treeScratch_[i]->gameObject());
        treeScratch_.resize(begin);
    };
    disable(go);
    destroy(go);
    // DestroyNow has already unlinked the object, and the erase then finds nothing. It matters for
    // callers that pass a root still listed in its scene.
    if (go.scene_ && !go.transform_->parent_) {
        auto& v = go.scene_->roots_;
        v.erase(std::remove(v.begin(), v.end(), &go), v.end());
    }
    // When recycling is asked for and Retire returns true, the tree must not be deleted here.
    if (recycle && Retire(go)) return;
    DeleteObject(&go);
}

// Frees a tree, children first, without calling any component callbacks. The argument must be a
// GameObject, since it is cast without a check.
void World::DeleteObject(Object* o) {
    auto* go = static_cast<GameObject*>(o);
    for (Transform* t : go->transform_->children_) {
        t->parent_ = nullptr;
        DeleteObject(&t->gameObject());
    }
    go->transform_->children_.clear();
    // The handles leave the table before any component is destroyed, so a lookup by handle from
    // one of the destructors no longer finds its siblings.
    for (auto& c : go->components_) objects_.Remove(c->handle_);
    go->components_.clear();
    objects_.Remove(go->handle_);
    delete go;
}

// Detaches a tree from its parent, if it has one, and frees it without callbacks; meant for trees
// that were never committed.
void World::Discard(GameObject& root) {
    if (root.transform_->parent_) {
        auto& v = root.transform_->parent_->children_;
        v.erase(std::remove(v.begin(), v.end(), root.transform_), v.end());
        root.transform_->parent_ = nullptr;
    }
    DeleteObject(&root);
}

// ---------------------------------------------------------------------------------------------
// Finding

void World::VisitObjects(const std::function<void(GameObject&)>& fn) const {
    // Visits each parent before its children, scene by scene. Inactive objects are included, so
    // callers filter them, while staged trees are in no root list and are not seen. The live lists
    // are walked, so fn must not create, destroy or re-parent objects.
    std::function<void(GameObject&)> visit = [&](GameObject& go) {
        fn(go);
        for (Transform* t : go.transform_->children_) visit(t->gameObject());
    };
    for (const auto& s : scenes_)
        for (GameObject* go : s->roots_) visit(*go);
}

GameObject* World::Find(std::string_view nameOrPath) const {
    size_t slash = nameOrPath.find('/');
    if (slash != std::string_view::npos) {
        // "Gun/Barrel/Tip" looks for active roots named "Gun" and asks each for "Barrel/Tip". If
        // one root lacks the path or its target is inactive, later roots of the same name are
        // still tried.
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (const auto& s : scenes_)
            for (GameObject* go : s->roots_)
                if (go->activeInHierarchy_ && go->name == rootName) {
                    Transform* t = go->transform_->Find(nameOrPath.substr(slash + 1));
                    if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
                }
        return nullptr;
    }
    // The visit cannot be cut short, so the test on found keeps the first match while the rest of
    // the world is still walked.
    GameObject* found = nullptr;
    VisitObjects([&](GameObject& go) {
        if (!found && go.activeInHierarchy_ && go.name == nameOrPath) found = &go;
    });
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    VisitObjects([&](GameObject& go) {
        if (!found && go.activeInHierarchy_ && go.tag == tag) found = &go;
    });
    return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    VisitObjects([&](GameObject& go) {
        if (go.activeInHierarchy_ && go.tag == tag) out.push_back(&go);
    });
    return out;
}

// If several scenes share a name, the one created earlier in the list wins.
Scene* World::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Cloning

GameObject* World::CloneTree(const GameObject& original, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& pairs) {
    // The copy stays staged throughout, so none of its callbacks can run before CloneStaged has
    // filled in its fields.
    GameObject* copy = CreateStaged(original.name);
    copy->tag = original.tag;
    copy->layer_ = original.layer_;
    copy->activeSelf_ = original.activeSelf_;
    copy->isStatic = original.isStatic;
    map.Add(&original, copy);
    const Transform& ot = *original.transform_;
    Transform& ct = *copy->transform_;
    ct.localPosition_ = ot.localPosition_;
    ct.localRotation_ = ot.localRotation_;
    ct.localScale_ = ot.localScale_;
    map.Add(&ot, &ct);
    pairs.emplace_back(&ot, &ct);
    // Index 0 is the transform, which CreateStaged has already made for the copy.
    for (size_t i = 1; i < original.components_.size(); ++i) {
        const Component* oc = original.components_[i].get();
        Component* cc = AddComponentStaged(*copy, oc->type());
        if (!cc) continue;
        cc->enabled_ = oc->enabled_;
        map.Add(oc, cc);
        pairs.emplace_back(oc, cc);
    }
    for (Transform* child : ot.children_) {
        GameObject* cchild = CloneTree(child->gameObject(), map, pairs);
        // Linked by hand, since both ends are staged and need no scene change or activation.
        cchild->transform_->parent_ = &ct;
        ct.children_.push_back(cchild->transform_);
    }
    return copy;
}

GameObject* World::CloneStaged(const GameObject& original) {
    CloneMap map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    GameObject* copy = CloneTree(original, map, pairs);
    // Fields are copied once every copy exists, so references can be pointed into the copy.
    for (auto& [from, to] : pairs)
        for (const auto& f : from->type().fields()) f.access->Copy(to, from, map);
    // Only the root is renamed: "Crate" becomes "Crate(Clone)", and a copy of that copy
    // "Crate(Clone)(Clone)".
    copy->name = original.name + "(Clone)";
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, Transform* parent) {
    GameObject* copy = CloneStaged(original);
    // With a parent, the copied local pose is kept and read against the new parent. For an
    // original at local x 2 under a plain parent at x 10, a root copy lands at x 12, while a copy
    // under a plain parent at x 5 lands at x 7.
    if (!parent) {
        // A root copy keeps the original's world pose.
        copy->transform_->localPosition_ = original.transform_->position();
        copy->transform_->localRotation_ = original.transform_->rotation();
        copy->transform_->localScale_ = original.transform_->lossyScale();
    }
    Commit(*copy, activeScene_, parent);
    return copy;
}

GameObject* World::Instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    GameObject* copy = CloneStaged(original);
    Transform& t = *copy->transform_;
    if (parent) {
        // Position and rotation are given in world space and turned into the parent's. Under an
        // unrotated, unscaled parent at x 10, a position of x 12 becomes local x 2. The local
        // scale stays as copied.
        t.localPosition_ = parent->InverseTransformPoint(position);
        t.localRotation_ = (parent->rotation().Inverse() * rotation).Normalized();
    } else {
        t.localPosition_ = position;
        t.localRotation_ = rotation.Normalized();
    }
    Commit(*copy, activeScene_, parent);
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Routines

void* World::AllocateRoutineFrame(const Component* owner, size_t bytes) {
    // A component is in a world from the moment it is built; one that is not gets a heap frame.
    World* world = owner ? owner->world_ : nullptr;
    return world ? world->routineFrames_->Allocate(bytes) : BlockPool::AllocateHeap(bytes);
}

size_t World::SpareRoutineFrames() const { return routineFrames_->FreeCount(); }

RoutineId World::StartRoutine(Component& owner, Routine routine, RoutineId parent) {
    if (!routine.valid()) return 0;
    if (!owner.gameObject_->activeInHierarchy_) {
        log::Warning("'{}': a routine cannot start on an inactive object", owner.gameObject_->name);
        return 0;
    }
    RoutineEntry e;
    e.id = nextRoutineId_++;
    // The entry now owns the coroutine frame, and the world must destroy it exactly once.
    e.handle = routine.Release();
    e.owner.Reset(&owner);
    e.ownerPtr = &owner;
    e.parent = parent;
    e.handle.promise().world = this;
    e.handle.promise().owner = &owner;
    e.handle.promise().id = e.id;
    routines_.push_back(std::move(e));
    // Read before the body runs, because the body may start further routines and back() would then
    // be another entry. The returned id may belong to a routine that has already finished.
    RoutineId id = routines_.back().id;
    // Runs at once up to its first wait.
    Resume(routines_.size() - 1);
    return id;
}

void World::Resume(size_t index) {
    // Entries only get appended until the end of the frame, so the index stays valid across resume.
    Routine::Handle h = routines_[index].handle;
    routines_[index].running = true;
    h.promise().wait = Routine::WaitKind::None;
    h.resume();
    // Looked up again, because the routine may have started others and moved the storage of
    // routines_.
    RoutineEntry& e = routines_[index];
    e.running = false;
    // A routine that stopped itself was only marked by StopRoutine, as a frame cannot be destroyed
    // while it runs; now that it has suspended, it can.
    if (e.stopped || h.done()) {
        if (e.handle) e.handle.destroy();
        e.handle = {};
        e.stopped = true;
        routinesDirty_ = true;
    }
}

void World::ResumeRoutines(bool fixedStep) {
    // Routines started during this pass have already run to their first wait. Fixing the count
    // keeps them from being resumed again in the same pass.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        RoutineEntry& e = routines_[i];
        if (e.stopped || e.running || !e.handle) continue;
        // The owner is gone, so the body must not run again; its frame is destroyed without
        // resuming it.
        if (!e.owner.get()) {
            e.stopped = true;
            e.handle.destroy();
            e.handle = {};
            routinesDirty_ = true;
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
        case Routine::WaitKind::NextFixedStep: ready = fixedStep; break;
        case Routine::WaitKind::NextFrame: ready = !fixedStep; break;
        // Checked against scaled time, so this wait stands still while timeScale_ is 0, whereas
        // Realtime goes on.
        case Routine::WaitKind::Seconds: ready = !fixedStep && time_.time_ + InvokeScheduler::kTimeTolerance >= p.wakeAt; break;
        case Routine::WaitKind::Realtime:
            ready = !fixedStep && time_.unscaledTime_ + InvokeScheduler::kTimeTolerance >= p.wakeAt;
            break;
        case Routine::WaitKind::Until: ready = !fixedStep && (!p.until || p.until()); break;
        // An id no longer in the list counts as finished, so a parent still wakes after its
        // child's entry has been compacted away.
        case Routine::WaitKind::Child: ready = !fixedStep && !IsRoutineRunning(p.childId); break;
        case Routine::WaitKind::None: ready = !fixedStep; break;
        }
        if (ready) Resume(i);
    }
}

// Running here means not yet stopped, which includes a routine that is waiting. An unknown id
// gives false.
bool World::IsRoutineRunning(RoutineId id) const {
    for (const auto& e : routines_)
        if (e.id == id) return !e.stopped;
    return false;
}

void World::StopRoutine(RoutineId id) {
    for (auto& e : routines_) {
        if (e.id != id || e.stopped) continue;
        // Marked before the children are visited, so a repeated stop finds nothing to do. Entries
        // stay in place until CompactRoutines, which keeps the nested loops over routines_ valid.
        e.stopped = true;
        routinesDirty_ = true;
        // A running routine stopping itself is destroyed once it suspends.
        if (!e.running && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        // Children started by `co_await` go with their parent.
        for (auto& c : routines_)
            if (c.parent == id) StopRoutine(c.id);
        return;
    }
}

// Matches on the stored address without following it, so it does not depend on the owner reference
// still resolving.
void World::StopRoutines(const Component& owner) {
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i].ownerPtr == &owner && !routines_[i].stopped) StopRoutine(routines_[i].id);
}

void World::CompactRoutines() {
    // An entry whose body is still on the call stack is kept, because Resume returns to it by
    // index.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineEntry& e) { return e.stopped && !e.running; }),
                    routines_.end());
    routinesDirty_ = false;
}

} // namespace kestrel
