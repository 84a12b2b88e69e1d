/*
 * Turns parsed JSON into staged game objects. BuildScene makes the greybox map and then each entry
 * of "objects" through BuildObject, which starts from an empty object or a prefab, lays the spec's
 * own keys over it with ApplyCommon and applies overrides last. Children go back through
 * BuildObject, so trees are built depth first. BuildPrefab reads its file in a separate context
 * and hands the errors back. Problems collect in the LoadContext, so one pass can report many;
 * after BuildScene the caller checks ctx.ok() and runs the fixups still waiting in ctx.
 */
#include "platform/core/ObjectBuilder.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/FieldCodec.h"
#include "platform/core/GreyboxMap.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
// Each key an object spec may hold; ApplyCommon reports the rest as errors. A new key needs an
// entry here as well as a branch there. "doc" is accepted and ignored.
const char* const kObjectKeys[] = {"id",         "name",     "tag",       "layer",    "active", "static",
                                   "transform", "components", "children", "prefab", "overrides", "doc"};

bool IsObjectKey(const std::string& k) {
    return std::find_if(std::begin(kObjectKeys), std::end(kObjectKeys), [&](const char* s) { return k == s; }) !=
           std::end(kObjectKeys);
}

// Keeps empty parts, and the result has at least one element: "a/b" gives "a" and "b", "a//b"
// gives "a", "" and "b", and an empty text gives one empty part. Callers rely on this when they
// use back() or size() - 1 unchecked.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}
} // namespace

// The callbacks capture the world's resources by pointer and not this builder, so the context may
// outlive the builder but not the world.
LoadContext ObjectBuilder::MakeContext(std::string file) const {
    LoadContext ctx;
    ctx.file = std::move(file);
    ctx.layers = &world_.layers();
    Resources* res = &world_.resources();
    ctx.resourceExists = [res](const std::string& p) { return res->Exists(p); };
    ctx.dataFile = [res](const char* folder, const std::string& name, std::string& error) -> const nlohmann::json* {
        if (!IsSafeRelativePath(name)) {
            error = "\"" + name + "\" is not a file name";
            return nullptr;
        }
        std::filesystem::path file = res->root() / folder / (name + ".json");
        std::error_code ec;
        // With an empty root the path would be taken relative to the working directory, so that
        // case counts as no file. The error_code overload reports disk errors as false instead of
        // throwing.
        if (res->root().empty() || !std::filesystem::is_regular_file(file, ec)) {
            error = std::string("no file ") + folder + "/" + name + ".json";
            return nullptr;
        }
        return res->LoadJson(file, error);
    };
    return ctx;
}

// Returns the roots that could be built, the greybox shell first and then the objects in file
// order. A root in the list may still have errors recorded in ctx.
std::vector<GameObject*> ObjectBuilder::BuildScene(const nlohmann::json& scene, LoadContext& ctx) {
    std::vector<GameObject*> roots;
    if (!scene.is_object()) {
        ctx.Error("", "a scene file holds an object with \"objects\"");
        return roots;
    }
    // A misspelled key is an error but does not stop the build, so the objects are checked in the
    // same pass.
    for (auto it = scene.begin(); it != scene.end(); ++it)
        if (it.key() != "objects" && it.key() != "doc" && it.key() != "name" && it.key() != "greybox")
            ctx.Error(JsonPointerAppend("", it.key()), "unknown scene key \"" + it.key() + "\"");
    // Tested before the greybox block, so a scene without a usable object list creates nothing.
    // The contains check must come first: operator[] on a const JSON object requires the key to
    // exist.
    if (!scene.contains("objects") || !scene["objects"].is_array()) {
        ctx.Error("/objects", "expected an array of objects");
        return roots;
    }
    if (scene.contains("greybox")) {
        // The map's geometry comes first, so the scene's own objects can stand on it and nothing of the
        // map is built when its block has an error.
        auto pieces = ExpandGreybox(scene["greybox"], ctx, "/greybox");
        // The pieces hang under one shell object, so the whole map is a single root. With no
        // pieces there is no shell.
        if (!pieces.empty()) {
            GameObject* shell = world_.CreateStaged("GameObject");
            shell->name = "Greybox";
            const auto& g = scene["greybox"];
            if (g.contains("name") && g["name"].is_string()) shell->name = g["name"].get<std::string>();
            for (const GreyboxPiece& piece : pieces)
                if (GameObject* go = BuildObject(piece.spec, ctx, piece.source))
                    go->transform().SetParent(&shell->transform(), false);
            roots.push_back(shell);
        }
    }
    const auto& objects = scene["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
        if (GameObject* go = BuildObject(objects[i], ctx, JsonPointerAppend("/objects", i))) roots.push_back(go);
    return roots;
}

// Accepts a number or a layer name and writes `layer` only on success. A number with a fraction
// part, even 3.0, is not an integer in JSON terms and is refused.
bool ObjectBuilder::ReadLayer(const nlohmann::json& j, LoadContext& ctx, const std::string& ptr, int& layer) {
    if (j.is_number_integer()) {
        // Read as 64 bits so the range test sees the real number: 4294967296 cut to 32 bits first
        // would turn into layer 0.
        auto v = j.get<int64_t>();
        if (v < 0 || v > 31) {
            ctx.Error(ptr, "layer must be 0-31");
            return false;
        }
        layer = static_cast<int>(v);
        return true;
    }
    if (j.is_string()) {
        int i = world_.layers().IndexOf(j.get<std::string>());
        if (i < 0) {
            ctx.Error(ptr, "unknown layer \"" + j.get<std::string>() + "\"");
            return false;
        }
        layer = i;
        return true;
    }
    ctx.Error(ptr, "expected a layer name or number");
    return false;
}

// Keys left out keep the object's current values, which lets a prefab instance or an override
// change only the position, for example.
bool ObjectBuilder::ApplyTransform(GameObject& go, const nlohmann::json& t, LoadContext& ctx, const std::string& ptr) {
    if (!t.is_object()) {
        ctx.Error(ptr, "expected {\"position\", \"rotation\", \"scale\"}");
        return false;
    }
    bool ok = true;
    Transform& tr = go.transform();
    for (auto it = t.begin(); it != t.end(); ++it) {
        std::string p = JsonPointerAppend(ptr, it.key());
        if (it.key() == "position") {
            Vec3 v = tr.localPosition();
            // Read stands before `ok` so that a bad value is reported even when an earlier key has
            // already failed; the other way round && would skip the read.
            if ((ok = FieldCodec<Vec3>::Read(v, it.value(), ctx, p) && ok)) tr.SetLocalPosition(v);
        } else if (it.key() == "rotation") {
            Quat q = tr.localRotation();
            if ((ok = FieldCodec<Quat>::Read(q, it.value(), ctx, p) && ok)) tr.SetLocalRotation(q);
        } else if (it.key() == "scale") {
            Vec3 v = tr.localScale();
            // A single number scales all axes alike: 2 becomes {2, 2, 2}.
            if (it.value().is_number()) {
                float s = it.value().get<float>();
                tr.SetLocalScale({s, s, s});
            } else if ((ok = FieldCodec<Vec3>::Read(v, it.value(), ctx, p) && ok)) {
                tr.SetLocalScale(v);
            }
        } else {
            ctx.Error(p, "unknown transform key \"" + it.key() + "\"");
            ok = false;
        }
    }
    return ok;
}

// Adds the components in list order. A bad entry is reported and skipped, so the rest of the list
// is still created and checked.
bool ObjectBuilder::AddComponents(GameObject& go, const nlohmann::json& list, LoadContext& ctx, const std::string& ptr) {
    if (!list.is_array()) {
        ctx.Error(ptr, "expected an array of components");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& spec = list[i];
        std::string cptr = JsonPointerAppend(ptr, i);
        if (!spec.is_object() || !spec.contains("type") || !spec["type"].is_string()) {
            ctx.Error(cptr, "expected {\"type\": \"ComponentName\", ...}");
            ok = false;
            continue;
        }
        std::string typeName = spec["type"].get<std::string>();
        const TypeInfoBase* type = world_.types().Find(typeName);
        // The registry can also find types that are not components, and those are refused with the
        // same message as an unknown name.
        if (!type || !type->isComponent()) {
            ctx.Error(JsonPointerAppend(cptr, "type"), "unknown component type \"" + typeName + "\"");
            ok = false;
            continue;
        }
        // The component exists before its fields are read, since each field is written straight
        // into it. Fields the spec leaves out keep the values it was created with.
        Component* c = world_.AddComponentStaged(go, *type);
        if (!c) {
            ctx.Error(JsonPointerAppend(cptr, "type"), "\"" + typeName + "\" cannot be created from data");
            ok = false;
            continue;
        }
        for (auto it = spec.begin(); it != spec.end(); ++it) {
            // "type" has been used above and "doc" is a note for people; neither is looked up as a
            // field.
            if (it.key() == "type" || it.key() == "doc") continue;
            std::string fptr = JsonPointerAppend(cptr, it.key());
            // Handled apart from the reflected fields because it must go through SetEnabled.
            if (it.key() == "enabled") {
                bool on = true;
                if (FieldCodec<bool>::Read(on, it.value(), ctx, fptr)) c->SetEnabled(on);
                else ok = false;
                continue;
            }
            const FieldInfo* f = type->FindField(it.key());
            if (!f) {
                ctx.Error(fptr, typeName + " has no field \"" + it.key() + "\"");
                ok = false;
                continue;
            }
            ok = f->access->Read(c, it.value(), ctx, fptr) && ok;
        }
    }
    return ok;
}

// Each child is complete with its own children before it is attached here. All share ctx, so ids
// anywhere in the tree belong to the same file.
bool ObjectBuilder::AddChildren(GameObject& go, const nlohmann::json& list, LoadContext& ctx, const std::string& ptr) {
    if (!list.is_array()) {
        ctx.Error(ptr, "expected an array of objects");
        return false;
    }
    bool ok = true;
    for (size_t i = 0; i < list.size(); ++i) {
        GameObject* child = BuildObject(list[i], ctx, JsonPointerAppend(ptr, i));
        if (!child) {
            ok = false;
            continue;
        }
        child->transform().SetParent(&go.transform(), false);
    }
    return ok;
}

// Applies a spec's own keys to an object, whether new or made from a prefab. On a prefab instance,
// components and children listed here are added to those the prefab brought.
bool ObjectBuilder::ApplyCommon(GameObject& go, const nlohmann::json& spec, LoadContext& ctx, const std::string& ptr) {
    bool ok = true;
    for (auto it = spec.begin(); it != spec.end(); ++it) {
        const std::string& k = it.key();
        std::string p = JsonPointerAppend(ptr, k);
        if (!IsObjectKey(k)) {
            ctx.Error(p, "unknown object key \"" + k + "\"");
            ok = false;
        } else if (k == "name") {
            ok = FieldCodec<std::string>::Read(go.name, it.value(), ctx, p) && ok;
        } else if (k == "tag") {
            ok = FieldCodec<std::string>::Read(go.tag, it.value(), ctx, p) && ok;
        } else if (k == "layer") {
            int layer = 0;
            if (ReadLayer(it.value(), ctx, p, layer)) go.SetLayer(layer);
            else ok = false;
        } else if (k == "static") {
            ok = FieldCodec<bool>::Read(go.isStatic, it.value(), ctx, p) && ok;
        } else if (k == "active") {
            bool a = true;
            if (FieldCodec<bool>::Read(a, it.value(), ctx, p)) go.SetActive(a);
            else ok = false;
        } else if (k == "transform") {
            ok = ApplyTransform(go, it.value(), ctx, p) && ok;
        } else if (k == "id") {
            if (!it.value().is_string() || it.value().get<std::string>().empty()) {
                ctx.Error(p, "expected a non-empty text");
                ok = false;
            } else if (!ctx.ids.emplace(it.value().get<std::string>(), &go).second) {
                ctx.Error(p, "id \"" + it.value().get<std::string>() + "\" is used twice in this file");
                ok = false;
            }
        } else if (k == "overrides" && !spec.contains("prefab")) {
            ctx.Error(p, "\"overrides\" applies to prefab instances only");
            ok = false;
        }
    }
    // Left until after the loop, because JSON objects are walked in key order and "children" and
    // "components" would come before "layer", "name" and "transform". This way the object's own
    // settings are in place before anything is added to it.
    if (spec.contains("components"))
        ok = AddComponents(go, spec["components"], ctx, JsonPointerAppend(ptr, "components")) && ok;
    if (spec.contains("children")) ok = AddChildren(go, spec["children"], ctx, JsonPointerAppend(ptr, "children")) && ok;
    return ok;
}

// Null means there is no object at all: the spec is not an object or its prefab failed. Errors in
// single keys leave the object standing and show only in ctx.
GameObject* ObjectBuilder::BuildObject(const nlohmann::json& spec, LoadContext& ctx, const std::string& ptr) {
    if (!spec.is_object()) {
        ctx.Error(ptr, "expected an object");
        return nullptr;
    }
    GameObject* go = nullptr;
    if (spec.contains("prefab")) {
        const auto& p = spec["prefab"];
        if (!p.is_string()) {
            ctx.Error(JsonPointerAppend(ptr, "prefab"), "expected a resource path");
            return nullptr;
        }
        go = BuildPrefab(p.get<std::string>(), ctx, JsonPointerAppend(ptr, "prefab"));
        if (!go) return nullptr;
    } else {
        go = world_.CreateStaged("GameObject");
    }
    ApplyCommon(*go, spec, ctx, ptr);
    // Overrides come last, so they win over the prefab's values and can also reach components and
    // children the instance has just added.
    if (spec.contains("overrides")) {
        const auto& o = spec["overrides"];
        std::string optr = JsonPointerAppend(ptr, "overrides");
        if (!o.is_object()) {
            ctx.Error(optr, "expected {\"Child/@Type/field\": value}");
        } else {
            for (auto it = o.begin(); it != o.end(); ++it)
                ApplyOverride(*go, it.key(), it.value(), ctx, JsonPointerAppend(optr, it.key()));
        }
    }
    return go;
}

// Builds a fresh instance from the prefab's file, or returns null with the reasons in ctx. Prefabs
// may contain prefabs, and a failure inside an inner one also fails the outer one, since its
// errors land in the outer prefab's context.
GameObject* ObjectBuilder::BuildPrefab(const std::string& path, LoadContext& ctx, const std::string& ptr) {
    const std::filesystem::path& file = world_.resources().PrefabFile(path);
    if (file.empty()) {
        ctx.Error(ptr, "no prefab resource \"" + path + "\"");
        return nullptr;
    }
    // The stack holds the prefabs being built right now. If A contains B and B contains A, it
    // holds A and B when A comes up again, and the message reads "A -> B -> A". Without this test
    // the recursion would not end. Using one prefab twice side by side is fine, as it is popped in
    // between.
    if (std::find(prefabStack_.begin(), prefabStack_.end(), path) != prefabStack_.end()) {
        std::string chain;
        for (const auto& p : prefabStack_) chain += p + " -> ";
        ctx.Error(ptr, "prefab cycle: " + chain + path);
        return nullptr;
    }
    std::string err;
    const nlohmann::json* j = world_.resources().LoadJson(file, err);
    if (!j) {
        ctx.Error(ptr, err);
        return nullptr;
    }
    prefabStack_.push_back(path);
    // A prefab's ids are its own: references inside it resolve within the prefab file.
    LoadContext pctx = MakeContext(file.string());
    GameObject* go = BuildObject(*j, pctx, "");
    // References are resolved here, while the prefab's id map exists and its tree is complete;
    // pctx ends with this call.
    pctx.RunFixups();
    prefabStack_.pop_back();
    for (auto& e : pctx.errors) ctx.errors.push_back(std::move(e));
    // Moving the errors out emptied the texts but not the list, so ok() still tells whether there
    // were any. A faulty prefab is discarded whole rather than used half built.
    if (go && !pctx.ok()) {
        world_.Discard(*go);
        return nullptr;
    }
    // A root still carrying the default name takes the last part of the path: "Gadgets/Flashbang"
    // becomes "Flashbang". The instance's own "name" is applied afterwards and wins.
    if (go && go->name == "GameObject") go->name = Split(path, '/').back();
    return go;
}

// Splits the path into an object part and a target. "Child/@Type/field" has its '@' part at index
// 1, so the object is "Child" and the field belongs to its component. "Arm/Hand/position" has
// none, so the last part is the property and "Arm/Hand" the object.
bool ObjectBuilder::ApplyOverride(GameObject& root, const std::string& path, const nlohmann::json& value,
                                  LoadContext& ctx, const std::string& ptr) {
    auto parts = Split(path, '/');
    size_t at = parts.size();
    // The first part starting with '@' ends the object path, so a child whose name starts with '@'
    // cannot be addressed.
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parts[i].empty() && parts[i][0] == '@') {
            at = i;
            break;
        }
    std::string objPath;
    size_t objEnd = at == parts.size() ? parts.size() - 1 : at;
    for (size_t i = 0; i < objEnd; ++i) objPath += (i ? "/" : "") + parts[i];
    GameObject* target = &root;
    // An empty object path, as in "position" or "@Type/field", means the prefab's root.
    if (!objPath.empty()) {
        Transform* t = root.transform().Find(objPath);
        if (!t) {
            ctx.Error(ptr, "the prefab has no child \"" + objPath + "\"");
            return false;
        }
        target = &t->gameObject();
    }
    if (at == parts.size()) {
        const std::string& prop = parts.back();
        // Wrapping the value in a one-key object lets the ordinary readers handle it, so an
        // override follows the same rules as the key in a spec, layer names included.
        nlohmann::json spec = nlohmann::json::object();
        if (prop == "position" || prop == "rotation" || prop == "scale") {
            spec[prop] = value;
            return ApplyTransform(*target, spec, ctx, ptr);
        }
        if (prop == "name" || prop == "tag" || prop == "layer" || prop == "active" || prop == "static") {
            spec[prop] = value;
            return ApplyCommon(*target, spec, ctx, ptr.substr(0, ptr.rfind('/')));
        }
        ctx.Error(ptr, "override paths end in @Type/field or one of name, tag, layer, active, static, position, "
                       "rotation, scale");
        return false;
    }
    // Exactly one part must follow the type: "@Type" alone and "@Type/a/b" are both refused.
    if (at + 2 != parts.size()) {
        ctx.Error(ptr, "expected \"@Type/field\" after the object path");
        return false;
    }
    std::string typeName = parts[at].substr(1);
    const TypeInfoBase* type = world_.types().Find(typeName);
    // An unknown type and a component the object lacks both end as null here and share one
    // message.
    Component* c = type ? target->GetComponent(*type) : nullptr;
    if (!c) {
        ctx.Error(ptr, "\"" + (objPath.empty() ? root.name : objPath) + "\" has no component " + typeName);
        return false;
    }
    const FieldInfo* f = type->FindField(parts[at + 1]);
    if (!f) {
        ctx.Error(ptr, typeName + " has no field \"" + parts[at + 1] + "\"");
        return false;
    }
    // Read with the context of the file that wrote the override, not the prefab's, so references
    // in the value resolve among that file's ids.
    return f->access->Read(c, value, ctx, ptr);
}

} // namespace kestrel
