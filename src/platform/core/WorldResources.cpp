// Prefab resources: building copies by name, and recycling the copies that are destroyed.
//
// A resource spawned and destroyed over and over (a hostile's bullet, an impact) would otherwise be
// parsed into new objects and torn down again each time. Instead, when the root of a copy is destroyed
// whole, its tree first gets every lifecycle call as usual (OnDisable, OnDestroy, routines stopped),
// then its components' C++ objects are destroyed (their delayed calls with them) and every object's
// slot is freed, so each Ref to the old copy reads null from then on. What stays is the shell: the game
// objects, the transforms and the hierarchy, in a bounded spare list per resource.
//
// Instantiating the resource again takes a spare: every object gets a new slot and creation id, every
// component is constructed afresh in its type's pool and given the field values of the resource's prefab
// tree (built once from the data and kept staged, never in a scene), and the tree is committed like a
// fresh copy: Awake, OnEnable, then Start before its first update. A component cannot tell a recycled
// copy from a new one. A copy whose shape changed while it lived (components added or removed, children
// re-parented in or out) is deleted as before instead of recycled.
//
// A resource can also be prewarmed (a hostile's ragdoll, its first burst of bullets, while the map
// loads): such copies are built from the data and kept staged, never committed, and are taken as they
// are, with creation ids given at that moment.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/ObjectBuilder.h"
#include "platform/core/World.h"

namespace kestrel {

GameObject* World::BuildResource(std::string_view path, LoadContext& ctx) {
    ObjectBuilder builder(*this);
    GameObject* go = builder.BuildPrefab(std::string(path), ctx, "");
    if (go && !ctx.ok()) {
        Discard(*go);
        return nullptr;
    }
    return go;
}

World::ResourceEntry* World::EntryFor(std::string_view path) {
    if (auto it = resourceEntries_.find(path); it != resourceEntries_.end()) return it->second.get();
    LoadContext ctx = ObjectBuilder(*this).MakeContext(std::string(path));
    GameObject* prefab = BuildResource(path, ctx);
    if (!prefab) return nullptr;
    auto entry = std::make_unique<ResourceEntry>();
    entry->id = static_cast<uint32_t>(resourceById_.size());
    entry->prefab = prefab;
    entry->spare.reserve(kSparePerResource);
    entry->ready.reserve(kSparePerResource);
    // Taking a copy lists its tree in kept scratch lists: room for the largest tree, taken now.
    const size_t tree = CountTree(*prefab);
    recycleMap_.Reserve(tree);
    if (recyclePairs_.capacity() < tree) recyclePairs_.reserve(tree);
    if (slotScratch_.capacity() < tree) slotScratch_.reserve(tree);
    resourceById_.push_back(entry.get());
    auto placed = resourceEntries_.emplace(std::string(path), std::move(entry)).first;
    ResourceEntry* added = placed->second.get();
    added->path = placed->first;
    if (activeScene_) KeepRootRoom(*activeScene_);
    return added;
}

size_t World::CountTree(const GameObject& go) {
    size_t n = 1 + go.components_.size();
    for (const Transform* t : go.transform_->children_) n += CountTree(t->gameObject());
    return n;
}

void World::KeepRootRoom(Scene& scene) {
    auto& roots = scene.roots_;
    const size_t needed = roots.size() + kSparePerResource * resourceEntries_.size();
    if (roots.capacity() < needed) roots.reserve(std::max(needed, 2 * roots.capacity()));
}

void World::MarkResourceTree(GameObject& go, uint32_t id) {
    go.resource_ = id;
    for (Transform* t : go.transform_->children_) MarkResourceTree(t->gameObject(), id);
}

bool World::SameShape(const GameObject& prefab, const GameObject& copy, uint32_t id) const {
    if (copy.resource_ != id || copy.components_.size() != prefab.components_.size() ||
        copy.transform_->children_.size() != prefab.transform_->children_.size())
        return false;
    for (size_t i = 1; i < copy.components_.size(); ++i)
        if (!copy.components_[i] || &copy.components_[i]->type() != &prefab.components_[i]->type()) return false;
    for (size_t i = 0; i < copy.transform_->children_.size(); ++i) {
        const GameObject& child = copy.transform_->children_[i]->gameObject();
        if (child.resourceRoot_ || !SameShape(prefab.transform_->children_[i]->gameObject(), child, id)) return false;
    }
    return true;
}

bool World::Retire(GameObject& root) {
    if (!root.resourceRoot_ || root.resource_ == 0 || root.resource_ >= resourceById_.size()) return false;
    ResourceEntry& entry = *resourceById_[root.resource_];
    if (entry.spare.size() + entry.ready.size() >= kSparePerResource || !SameShape(*entry.prefab, root, entry.id))
        return false;
    RetireTree(root);
    entry.spare.push_back(&root);
    return true;
}

void World::RetireTree(GameObject& go) {
    for (size_t i = 1; i < go.components_.size(); ++i) {
        Component* c = go.components_[i].release();
        const ObjectHandle handle = c->handle_;
        ReleaseComponent(c); // its delayed calls go, its destructor runs, its memory returns to the pool
        objects_.Remove(handle);
    }
    Transform& t = *go.transform_;
    scheduler_.Forget(t);
    objects_.Remove(t.handle_);
    objects_.Remove(go.handle_);
    go.scene_ = nullptr;
    go.activeInHierarchy_ = false;
    for (Transform* child : t.children_) RetireTree(child->gameObject());
}

GameObject* World::TakeSpare(std::string_view path) {
    auto it = resourceEntries_.find(path);
    if (it == resourceEntries_.end()) return nullptr;
    ResourceEntry& entry = *it->second;
    if (!entry.ready.empty()) {
        GameObject* go = entry.ready.back();
        entry.ready.pop_back();
        RestampTree(*go);
        return go;
    }
    if (entry.spare.empty()) return nullptr;
    GameObject* go = entry.spare.back();
    entry.spare.pop_back();
    recycleMap_.Clear();
    recyclePairs_.clear();
    ReviveTree(*entry.prefab, *go);
    // As a clone does: fields once every object exists, so references point into the copy.
    for (auto& [from, to] : recyclePairs_)
        for (const auto& f : from->type().fields()) f.access->Copy(to, from, recycleMap_);
    return go;
}

void World::ReviveTree(const GameObject& prefab, GameObject& copy) {
    RegisterObject(copy);
    copy.name = prefab.name;
    copy.tag = prefab.tag;
    copy.isStatic = prefab.isStatic;
    copy.layer_ = prefab.layer_;
    copy.activeSelf_ = prefab.activeSelf_;
    copy.activeInHierarchy_ = false;
    copy.staged_ = true;
    copy.destroyPending_ = false;
    copy.scene_ = nullptr;
    recycleMap_.Add(&prefab, &copy);

    const Transform& from = *prefab.transform_;
    Transform& t = *copy.transform_;
    RegisterObject(t);
    objects_.SetType(t.slot(), &TypeOf<Transform>());
    // The transform is kept (it holds the hierarchy); its lifecycle starts over.
    t.enabled_ = true;
    t.awoken_ = t.started_ = t.enableCalled_ = t.startQueued_ = t.runnable_ = t.inPhaseLists_ = false;
    t.destroyPending_ = false;
    t.localPosition_ = from.localPosition_;
    t.localRotation_ = from.localRotation_;
    t.localScale_ = from.localScale_;
    t.hasChanged = from.hasChanged;
    t.dirty_ = true;
    recycleMap_.Add(&from, &t);
    recyclePairs_.emplace_back(&from, &t);

    for (size_t i = 1; i < prefab.components_.size(); ++i) {
        const Component* original = prefab.components_[i].get();
        const TypeInfoBase& type = original->type();
        Component* c = type.ConstructComponent(AllocateComponent(type));
        RegisterObject(*c);
        objects_.SetType(c->slot(), &type);
        c->gameObject_ = &copy;
        c->enabled_ = original->enabled_;
        copy.components_[i].reset(c);
        recycleMap_.Add(original, c);
        recyclePairs_.emplace_back(original, c);
    }
    for (size_t i = 0; i < t.children_.size(); ++i)
        ReviveTree(from.children_[i]->gameObject(), t.children_[i]->gameObject());
}

void World::CollectSlots(const GameObject& go) {
    slotScratch_.emplace_back(objects_.CreationIdOf(go.slot()), go.slot());
    for (const auto& c : go.components_) slotScratch_.emplace_back(objects_.CreationIdOf(c->slot()), c->slot());
    for (const Transform* t : go.transform_->children_) CollectSlots(t->gameObject());
}

void World::RestampTree(GameObject& root) {
    slotScratch_.clear();
    CollectSlots(root);
    std::sort(slotScratch_.begin(), slotScratch_.end());
    for (const auto& [id, slot] : slotScratch_) objects_.SetCreationId(slot, nextCreationId_++);
}

void World::DeleteRetired(GameObject& go) {
    Transform* t = go.transform_;
    for (Transform* child : t->children_) DeleteRetired(child->gameObject());
    // The transform's slot is long gone (and may be another object's now): its pool is known, not looked up.
    go.components_[0].release();
    t->~Transform();
    PoolFor(TypeOf<Transform>()).Free(t);
    delete &go;
}

void World::DropResourceEntries() {
    for (auto& [path, entry] : resourceEntries_) {
        for (GameObject* go : entry->spare) DeleteRetired(*go);
        for (GameObject* go : entry->ready) Discard(*go);
        Discard(*entry->prefab);
    }
    resourceEntries_.clear();
    resourceById_.assign(1, nullptr);
}

size_t World::SpareCount(std::string_view path) const {
    auto it = resourceEntries_.find(path);
    return it == resourceEntries_.end() ? 0 : it->second->spare.size() + it->second->ready.size();
}

std::string_view World::ResourcePathOf(const GameObject& root) const {
    if (!root.resourceRoot_ || root.resource_ == 0 || root.resource_ >= resourceById_.size()) return {};
    return resourceById_[root.resource_]->path;
}

namespace {

/// Every prefab resource a JSON value names ("prefab:Path"), lists and records included.
void CollectPrefabPaths(const nlohmann::json& j, std::vector<std::string>& out) {
    constexpr std::string_view kPrefix = "prefab:";
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (s.size() > kPrefix.size() && s.compare(0, kPrefix.size(), kPrefix) == 0) {
            std::string path = s.substr(kPrefix.size());
            if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
        }
    } else if (j.is_array() || j.is_object()) {
        for (const auto& v : j) CollectPrefabPaths(v, out);
    }
}

void CollectPrefabPaths(const GameObject& go, std::vector<std::string>& out) {
    for (const auto& c : go.components())
        if (c)
            for (const auto& f : c->type().fields()) CollectPrefabPaths(f.access->Write(c.get()), out);
    for (const Transform* t : go.transform().children()) CollectPrefabPaths(t->gameObject(), out);
}

/// A prewarmed copy first wakes in play, so each of its parts that declares "Prewarm" sets aside now
/// what that first showing would otherwise allocate (an effect's curves and particles).
void PrewarmParts(GameObject& copy) {
    for (const auto& c : copy.components())
        if (c && c->type().FindMethod("Prewarm")) c->CallMethod("Prewarm");
    for (Transform* t : copy.transform().children()) PrewarmParts(t->gameObject());
}

/// How deep a prefab naming a prefab naming a prefab is followed (and where a loop among them stops).
constexpr int kPrewarmDepth = 4;

} // namespace

bool World::PrewarmResource(std::string_view path, int count) { return PrewarmResource(path, count, 0); }

bool World::PrewarmResource(std::string_view path, int count, int depth) {
    ResourceEntry* entry = EntryFor(path);
    if (!entry) {
        log::Error("Prewarm \"{}\": the resource cannot be built", path);
        return false;
    }
    for (int i = 0; i < count && entry->spare.size() + entry->ready.size() < kSparePerResource; ++i) {
        LoadContext ctx = ObjectBuilder(*this).MakeContext(std::string(path));
        GameObject* go = BuildResource(path, ctx);
        if (!go) return false;
        MarkResourceTree(*go, entry->id);
        go->resourceRoot_ = true;
        PrewarmParts(*go);
        entry->ready.push_back(go);
    }
    // What a copy builds when it wakes or acts (a charge's blast, a grenade's smoke) is warmed with it,
    // as many as there are copies: each may call for its own.
    if (depth + 1 < kPrewarmDepth) {
        std::vector<std::string> nested;
        CollectPrefabPaths(*entry->prefab, nested);
        for (const std::string& inner : nested)
            if (inner != path && !PrewarmResource(inner, count, depth + 1)) return false;
    }
    return true;
}

LoadResult<GameObject> World::TryInstantiateResource(std::string_view path, const Vec3& position,
                                                     const Quat& rotation, Transform* parent) {
    LoadResult<GameObject> r;
    GameObject* go = TakeSpare(path);
    if (!go) {
        LoadContext ctx = ObjectBuilder(*this).MakeContext(std::string(path));
        go = BuildResource(path, ctx);
        if (!go) {
            r.errors = std::move(ctx.errors);
            if (r.errors.empty()) r.errors.push_back({std::string(path), "/", "could not be built"});
            return r;
        }
        if (ResourceEntry* entry = EntryFor(path)) {
            MarkResourceTree(*go, entry->id);
            go->resourceRoot_ = true;
        }
    }
    Transform& t = go->transform();
    if (parent) {
        t.SetLocalPosition(parent->InverseTransformPoint(position));
        t.SetLocalRotation(parent->rotation().Inverse() * rotation);
    } else {
        t.SetLocalPosition(position);
        t.SetLocalRotation(rotation);
    }
    Commit(*go, activeScene_, parent);
    r.value = go;
    return r;
}

GameObject* World::InstantiateResource(std::string_view path, const Vec3& position, const Quat& rotation,
                                       Transform* parent) {
    auto r = TryInstantiateResource(path, position, rotation, parent);
    if (!r.ok()) {
        for (const auto& e : r.errors) log::Error("Instantiate \"{}\": {}", path, e.ToString());
        return nullptr;
    }
    return r.value;
}

} // namespace kestrel
