/*
 * Tests a map's doors, spawns, hostiles and bags and returns what is wrong as errors.
 * CheckMapsPlayable picks the scene files and hands each map to CheckMapPlayable, which first
 * walks the JSON into a SceneIndex of world placements. Door leaves are compared with the openings
 * by arithmetic alone; the rest is tested in two worlds built from the greybox, one with all its
 * props for overlaps and one without the low ones for the navigation mesh. The first usable spawn
 * becomes the start of the paths, so spawns must be settled before reach is tested.
 */
#include "game/MapCheck.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/core/DataCheck.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/nav/Navigation.h"
#include "platform/nav/StaticColliderSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

using nlohmann::json;

namespace {

// The operator as it stands on a spawn: feet on the point, 1.8 m tall, 0.3 m either side. The box
// starts a little above the feet so the floor it stands on does not count.
constexpr float kBodyHalfWidth = 0.3f, kBodyBottom = 0.25f, kBodyTop = 1.85f;
// How far a hostile or bag may stand from the mesh: along the floor, and above or below it.
constexpr float kOffMeshAcross = 0.5f, kOffMeshUp = 0.6f, kSampleReach = 2.0f;
// A door leaf of the greybox: its size, and the height of its centre over its opening's floor.
constexpr float kLeafWidth = 1.4f, kLeafHeight = 2.3f, kLeafCentre = 1.14f;
constexpr float kWidthSlack = 0.1f, kPlaceSlack = 0.15f, kNearestOpening = 1.5f;
constexpr const char* kDoorPrefab = "Greybox/Door";
// Props up to this height are vaulted over (metres), so they do not stand in the way of reach.
constexpr float kVaultHeight = 1.25f;

struct Placed {
    std::string pointer, name;
    Vec3 position;
    Quat rotation = Quat::Identity();
};

// Two numbers are a point on the plan with y left at 0: [3, 5] becomes (3, 0, 5). Anything but an
// array of at least two gives the default vector. The elements must be numbers, as get<float>
// throws on a string or null.
Vec3 ToVec3(const json& j) {
    if (!j.is_array() || j.size() < 2) return {};
    if (j.size() == 2) return {j[0].get<float>(), 0.0f, j[1].get<float>()};
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

Quat ToRotation(const json& j) {
    if (!j.is_array()) return Quat::Identity();
    if (j.size() == 4) return Quat{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    if (j.size() == 3) return Quat::Euler(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
    return Quat::Identity();
}

/// Every object of the scene with its world placement, by id; and the door leaves.
struct SceneIndex {
    std::map<std::string, Placed> byId;
    std::vector<Placed> doors;
    // Both pointers aim into the visited JSON, which must stay alive and unchanged while they are
    // used. If several components match, the last one visited wins.
    const json* holder = nullptr;
    const json* navSettings = nullptr;

    // Walks parent before children, passing down the world placement and growing the JSON pointer,
    // as in /objects/2/children/0. Only position and rotation are composed; a scale is not read.
    void Visit(const json& o, const std::string& pointer, const Vec3& parentPos, const Quat& parentRot) {
        Vec3 pos = parentPos;
        Quat rot = parentRot;
        if (auto t = o.find("transform"); t != o.end() && t->is_object()) {
            // The offset is turned by the parent's rotation, not the object's own. Under an
            // unturned parent at (10, 0, 0), a local (1, 0, 2) lands at (11, 0, 2).
            if (auto p = t->find("position"); p != t->end()) pos = parentPos + parentRot * ToVec3(*p);
            if (auto r = t->find("rotation"); r != t->end()) rot = parentRot * ToRotation(*r);
        }
        Placed here{pointer, o.value("name", std::string()), pos, rot};
        if (auto id = o.find("id"); id != o.end() && id->is_string()) byId[id->get<std::string>()] = here;
        if (o.value("prefab", std::string()) == kDoorPrefab) doors.push_back(here);
        if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
            for (const json& c : *cs) {
                const std::string type = c.value("type", std::string());
                if (type == "LevelHolder") holder = &c;
                if (type == "NavMeshSettings") navSettings = &c;
            }
        if (auto ch = o.find("children"); ch != o.end() && ch->is_array())
            for (size_t i = 0; i < ch->size(); ++i) Visit((*ch)[i], pointer + "/children/" + std::to_string(i), pos, rot);
    }
};

/// A door opening of the greybox, where it is and how big.
struct Opening {
    std::string name;
    Vec3 centre;  // on the plan, y = the wall's foot
    Vec3 along;   // unit, along the wall
    float width = 0.0f, height = 0.0f, thickness = 0.3f;
};

// An offset is the distance from `from` to the middle of the opening: on a wall from (2, 0) to (2,
// 8), offset 3 gives x = 2, z = 3. Entries that are not doors are passed over.
void AddOpenings(const json& side, const Vec3& from, const Vec3& to, float base, float thickness, const std::string& name,
                 std::vector<Opening>& out) {
    auto list = side.find("openings");
    if (list == side.end() || !list->is_array()) return;
    Vec3 along = to - from;
    const float length = std::sqrt(along.x * along.x + along.z * along.z);
    // Both ends at one point give no direction, and the division below would be by zero.
    if (length <= 0.0f) return;
    along = along * (1.0f / length);
    for (const json& o : *list) {
        if (o.value("type", std::string()) != "door") continue;
        Opening op;
        op.name = o.value("name", name);
        const float offset = o.value("offset", 0.0f);
        op.centre = Vec3{from.x + along.x * offset, base, from.z + along.z * offset};
        op.along = along;
        op.width = o.value("width", 0.0f);
        op.height = o.value("height", 0.0f);
        op.thickness = thickness;
        out.push_back(op);
    }
}

std::vector<Opening> DoorOpenings(const json& greybox) {
    std::vector<Opening> out;
    if (auto walls = greybox.find("walls"); walls != greybox.end() && walls->is_array())
        for (const json& w : *walls)
            AddOpenings(w, ToVec3(w.value("from", json::array())), ToVec3(w.value("to", json::array())), w.value("base", 0.0f),
                        w.value("thickness", 0.3f), w.value("name", std::string("wall")), out);
    if (auto rooms = greybox.find("rooms"); rooms != greybox.end() && rooms->is_array())
        for (const json& r : *rooms) {
            const Vec3 mn = ToVec3(r.value("min", json::array())), mx = ToVec3(r.value("max", json::array()));
            const float base = r.value("base", 0.0f), thickness = r.value("thickness", 0.3f);
            const std::string name = r.value("name", std::string("room"));
            auto sides = r.find("walls");
            if (sides == r.end() || !sides->is_object()) continue;
            // Each edge starts at its `min` end, so offsets grow with x on the south and north
            // sides and with z on the west and east.
            const std::pair<const char*, std::pair<Vec3, Vec3>> edges[] = {
                {"south", {{mn.x, 0, mn.z}, {mx.x, 0, mn.z}}}, {"north", {{mn.x, 0, mx.z}, {mx.x, 0, mx.z}}},
                {"west", {{mn.x, 0, mn.z}, {mn.x, 0, mx.z}}},  {"east", {{mx.x, 0, mn.z}, {mx.x, 0, mx.z}}}};
            for (const auto& [side, ends] : edges)
                if (auto s = sides->find(side); s != sides->end() && s->is_object())
                    AddOpenings(*s, ends.first, ends.second, base, thickness, name + " " + side, out);
        }
    return out;
}

/// Height of a greybox prop: its own size, else its preset's (the greybox's table of kinds).
float PropHeight(const json& prop) {
    // A size of three numbers overrides the kind: a crate of size [1, 1.5, 1] is 1.5 m high, not
    // 1.2.
    if (auto size = prop.find("size"); size != prop.end() && size->is_array() && size->size() == 3) return (*size)[1].get<float>();
    static const std::map<std::string, float> kPresets = {{"table", 0.75f}, {"counter", 1.1f}, {"crate", 1.2f},  {"shelf", 2.0f},
                                                          {"fridge", 2.0f}, {"pillar", 4.5f},  {"planter", 0.8f}, {"barrel", 1.0f},
                                                          {"bin", 1.0f},    {"sign", 1.2f},    {"screen", 0.5f}};
    auto it = kPresets.find(prop.value("kind", std::string()));
    // An unknown kind without a size gives 0, which puts the prop among those low enough to vault.
    return it != kPresets.end() ? it->second : 0.0f;
}

float PlanDistance(const Vec3& a, const Vec3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

/// Why a door leaf does not fit the opening nearest to it; nothing when it fits.
std::optional<std::string> DoorMisfit(const Placed& leaf, const std::vector<Opening>& openings) {
    // Storeys stack their doors over one another: the nearest counts the leaf's height over the floor too.
    auto apart = [&](const Opening& op) {
        // Taking off kLeafCentre gives the floor the leaf would stand on. A leaf at y = 4.14 is
        // level with an opening based at 3, and 3 m from the one based at 0.
        return std::hypot(PlanDistance(leaf.position, op.centre), leaf.position.y - kLeafCentre - op.centre.y);
    };
    const Opening* nearest = nullptr;
    for (const Opening& op : openings)
        if (!nearest || apart(op) < apart(*nearest)) nearest = &op;
    if (!nearest || apart(*nearest) > kNearestOpening)
        return std::string("sits in no door opening of the greybox");
    const Opening& op = *nearest;
    // From here the first test to fail is the one reported. A 1.4 m leaf fits openings of about
    // 1.3 to 1.5 m.
    if (std::abs(op.width - kLeafWidth) > kWidthSlack)
        return fmt::format("is {:.2f} m wide but its opening \"{}\" is {:.2f} m", kLeafWidth, op.name, op.width);
    if (op.height + 0.01f < kLeafHeight)
        return fmt::format("is {:.2f} m tall but its opening \"{}\" is {:.2f} m", kLeafHeight, op.name, op.height);
    // The leaf's width lies along its local x axis. 0.985 is about the cosine of 10 degrees, the
    // most it may be turned off the wall; the absolute value lets it face either way.
    const Vec3 leafAcross = leaf.rotation * Vec3{1, 0, 0};
    if (std::abs(leafAcross.x * op.along.x + leafAcross.z * op.along.z) < 0.985f)
        return fmt::format("is turned across its opening \"{}\" instead of along its wall", op.name);
    const Vec3 off = leaf.position - op.centre;
    const float alongOff = off.x * op.along.x + off.z * op.along.z;
    // (-z, x) is the wall's direction turned a quarter on the plan, so the two products split the
    // offset into a part along the wall and one through it. In a 0.3 m wall the leaf may be 0.15 m
    // off along it and 0.15 + 0.15 = 0.3 m through it.
    const float acrossOff = off.x * -op.along.z + off.z * op.along.x;
    if (std::abs(alongOff) > kPlaceSlack || std::abs(acrossOff) > op.thickness * 0.5f + kPlaceSlack)
        return fmt::format("stands {:.2f} m from the middle of its opening \"{}\"", std::hypot(alongOff, acrossOff), op.name);
    const float hang = leaf.position.y - (op.centre.y + kLeafCentre);
    if (std::abs(hang) > kPlaceSlack)
        return fmt::format("hangs {:.2f} m {} its opening \"{}\"", std::abs(hang), hang > 0 ? "above" : "below", op.name);
    return std::nullopt;
}

// A reference may go on after the id: "#bag1/x" is cut to "bag1". Entries that are not strings,
// lack the '#' or match no id are left out without an error. The returned pointers aim into
// `index.byId` and hold only while the index lives.
std::vector<const Placed*> Listed(const SceneIndex& index, const json& holder, const char* field) {
    std::vector<const Placed*> out;
    auto list = holder.find(field);
    if (list == holder.end() || !list->is_array()) return out;
    for (const json& ref : *list) {
        if (!ref.is_string()) continue;
        std::string id = ref.get<std::string>();
        if (id.empty() || id[0] != '#') continue;
        id = id.substr(1, id.find('/') == std::string::npos ? std::string::npos : id.find('/') - 1);
        if (auto it = index.byId.find(id); it != index.byId.end()) out.push_back(&it->second);
    }
    return out;
}

// Searches 2 m around a point 0.3 m up, but measures the limits from `at` itself: mesh 0.7 m below
// it may be found and is then refused. Paths use the returned mesh point, not the object's own
// position.
std::optional<Vec3> OnMesh(const Navigation& nav, const Vec3& at) {
    auto hit = nav.SamplePosition(at + Vec3{0, 0.3f, 0}, kSampleReach);
    if (!hit) return std::nullopt;
    if (PlanDistance(hit->position, at) > kOffMeshAcross || std::abs(hit->position.y - at.y) > kOffMeshUp) return std::nullopt;
    return hit->position;
}

} // namespace

bool IsMapScene(const json& scene) {
    SceneIndex index;
    if (auto objects = scene.find("objects"); objects != scene.end() && objects->is_array())
        for (size_t i = 0; i < objects->size(); ++i) index.Visit((*objects)[i], "/objects/" + std::to_string(i), {}, Quat::Identity());
    return index.holder != nullptr;
}

std::vector<DataError> CheckMapPlayable(const json& scene, const std::string& file, const std::filesystem::path& dataRoot,
                                        const TypeRegistry& types) {
    std::vector<DataError> errors;
    auto fail = [&](const std::string& pointer, std::string message) { errors.push_back({file, pointer, std::move(message)}); };

    SceneIndex index;
    // `value` returns a copy, which this reference keeps alive to the end of the function.
    // index.holder and index.navSettings point into that copy, so it must not be given a shorter
    // life.
    const json& objects = scene.value("objects", json::array());
    for (size_t i = 0; i < objects.size(); ++i) index.Visit(objects[i], "/objects/" + std::to_string(i), {}, Quat::Identity());
    if (!index.holder) return errors;
    const json greybox = scene.value("greybox", json::object());

    // Door leaves against the openings the greybox cuts.
    const std::vector<Opening> openings = DoorOpenings(greybox);
    for (const Placed& leaf : index.doors)
        if (auto why = DoorMisfit(leaf, openings)) fail(leaf.pointer, "door leaf \"" + leaf.name + "\" " + *why);

    // The map's shell alone: doors open and breakable panels gone, so reach is what a player can make.
    // Reach is walked without the props low enough to vault (counters, tables), which a player climbs.
    json walked = greybox;
    // A 1.2 m crate is dropped and a 2 m shelf stays. `walked` is a copy, so `greybox` keeps all
    // its props for the overlap test.
    if (auto props = walked.find("props"); props != walked.end() && props->is_array()) {
        json kept = json::array();
        for (const json& p : *props)
            if (PropHeight(p) > kVaultHeight) kept.push_back(p);
        *props = std::move(kept);
    }
    // Two worlds are needed because the props differ: a spawn inside a low table is still an
    // error, though that table does not block the way.
    World shellWorld(types, WorldOptions{1, dataRoot});
    PhysicsService& physics = shellWorld.AddService<PhysicsService>(shellWorld);
    World world(types, WorldOptions{1, dataRoot});
    world.AddService<PhysicsService>(world);
    Navigation& nav = world.AddService<Navigation>();
    nav.AdoptGeometrySource(std::make_unique<StaticColliderSource>());
    json navObject = {{"name", "Navigation"}, {"components", json::array({index.navSettings ? *index.navSettings : json{{"type", "NavMeshSettings"}}})}};
    if (!shellWorld.LoadSceneJson(json{{"greybox", greybox}, {"objects", json::array()}}, "Map Check").ok()) return errors;
    auto loaded = world.LoadSceneJson(json{{"greybox", walked}, {"objects", json::array({navObject})}}, "Map Check");
    if (!loaded.ok()) return errors;  // the data check reports why
    // Each world runs one fixed step before the mesh or the overlaps are asked for.
    shellWorld.Frame(shellWorld.time().fixedDeltaTime());
    world.Frame(world.time().fixedDeltaTime());
    if (!nav.mesh()) {
        fail("/greybox", "no navigation mesh could be baked from the map's greybox" + (nav.lastError().empty() ? "" : ": " + nav.lastError()));
        return errors;
    }

    const std::vector<const Placed*> spawns = Listed(index, *index.holder, "spawns");
    std::optional<Vec3> start;
    for (const Placed* s : spawns) {
        // The middle of 0.25 to 1.85 is 1.05 m above the feet, and half the height is 0.8 m.
        // Triggers are ignored, as they are volumes and not solid things to stand inside.
        const Vec3 centre = s->position + Vec3{0, (kBodyBottom + kBodyTop) * 0.5f, 0};
        const Vec3 half{kBodyHalfWidth, (kBodyTop - kBodyBottom) * 0.5f, kBodyHalfWidth};
        auto inside = physics.OverlapBox(centre, half, Quat::Identity(), LayerMask::Everything(), physics::QueryTriggers::Ignore);
        if (!inside.empty()) {
            fail(s->pointer, "spawn \"" + s->name + "\" stands inside \"" + inside.front()->gameObject().name + "\"");
            // A blocked spawn is not tried as the start, or paths would be measured from inside a
            // wall or prop.
            continue;
        }
        auto at = OnMesh(nav, s->position);
        if (!at) fail(s->pointer, "spawn \"" + s->name + "\" is off the navigation mesh");
        else if (!start) start = at;
    }
    // Spawns that failed have their own errors by now, so only an empty list needs one here.
    // Without a start the function must return, as `reachable` reads *start.
    if (!start) {
        if (spawns.empty()) fail("/objects", "the map's LevelHolder lists no spawns");
        return errors;
    }
    // The spawns are where the mission starts; everything the mission asks for must be reachable from them.
    auto reachable = [&](const Vec3& target) { return nav.CalculatePath(*start, target).status == NavPathStatus::Complete; };
    // Reach is measured from the first usable spawn, so the others are reported even when it is
    // that first one that is closed in.
    for (const Placed* s : spawns)
        if (auto at = OnMesh(nav, s->position); at && !reachable(*at))
            fail(s->pointer, "spawn \"" + s->name + "\" cannot be reached from the other spawns");
    // The first of each pair is the holder's list, the second the word for the message. An object
    // off the mesh gets that error alone, as it has no mesh point to path to.
    for (const auto& [field, what] : {std::pair{"Enemies", "hostile"}, std::pair{"Bags", "intel bag"}}) {
        for (const Placed* p : Listed(index, *index.holder, field)) {
            auto at = OnMesh(nav, p->position);
            if (!at) fail(p->pointer, fmt::format("{} \"{}\" stands off the navigation mesh", what, p->name));
            else if (!reachable(*at)) fail(p->pointer, fmt::format("{} \"{}\" cannot be reached from the spawns", what, p->name));
        }
    }
    return errors;
}

std::vector<DataError> CheckMapsPlayable(const std::filesystem::path& dataRoot, const TypeRegistry& types) {
    std::vector<DataError> errors;
    std::error_code ec;
    const auto scenes = dataRoot / "scenes";
    if (!std::filesystem::is_directory(scenes, ec)) return errors;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(scenes, ec))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified, so sorting keeps the errors in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        // A file the data check already rejects is not built here as well.
        if (!CheckData(path, types).errors.empty()) continue;
        // With exceptions turned off, a file that does not parse gives a discarded value, which
        // the next line passes over.
        json scene = json::parse(std::ifstream(path), nullptr, false);
        if (scene.is_discarded() || !scene.is_object() || !IsMapScene(scene)) continue;
        for (auto& e : CheckMapPlayable(scene, path.string(), dataRoot, types)) errors.push_back(std::move(e));
    }
    return errors;
}

} // namespace kestrel
