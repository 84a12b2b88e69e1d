/*
 * Holds the parts of the field codecs that need no template parameter: shared readers for float
 * arrays and records, reference lookup, access to table and config documents, and the reads of
 * LayerMask and PrefabRef. The templates in the header call down into these with a JSON pointer
 * that grows as reading descends. A failure is reported to the LoadContext at that pointer and
 * also returned as false or null, so callers can carry on with sibling values and still know the
 * whole read failed.
 */
#include "platform/core/FieldCodec.h"

#include "platform/core/GameObject.h"

namespace kestrel {

std::string DataError::ToString() const { return file + ": " + pointer + ": " + message; }

// Escapes one key as JSON Pointer requires: key "a/b" under "/x" gives "/x/a~1b". Working
// character by character keeps the '~' of an inserted "~1" from being escaped again.
std::string JsonPointerAppend(const std::string& base, const std::string& key) {
    std::string escaped;
    for (char c : key) {
        if (c == '~') escaped += "~0";
        else if (c == '/') escaped += "~1";
        else escaped += c;
    }
    return base + "/" + escaped;
}

namespace detail {

// Takes between minN and n numbers and leaves the rest of `out` alone, so a caller can preset
// optional entries. A bad element stops the read with the earlier ones already written.
bool ReadFloats(float* out, size_t n, size_t minN, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr,
                const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > n) {
        ctx.Error(ptr, std::string("expected ") + what);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error(JsonPointerAppend(ptr, i), "expected a number");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

Object* ResolveRef(LoadContext& ctx, const std::string& ptr, const std::string& text, RefTarget target,
                   const TypeInfoBase* type) {
    // "#id/Child/Path" reaches into an object built from a prefab, whose own ids stay its own.
    const size_t slash = text.find('/');
    // The caller has checked the leading '#'. For "#gate/Door/Lock" the slash is at 5, so 4
    // characters from position 1 give "gate", and "Door/Lock" is the child path.
    std::string id = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    auto it = ctx.ids.find(id);
    // Ids are complete only after the file's objects are built, which is why references get here
    // through a deferred fixup.
    if (it == ctx.ids.end()) {
        ctx.Error(ptr, "reference \"" + text + "\" names no object of this file");
        return nullptr;
    }
    GameObject* go = it->second;
    if (slash != std::string::npos) {
        Transform* child = go->transform().Find(text.substr(slash + 1));
        if (!child) {
            ctx.Error(ptr, "reference \"" + text + "\": \"#" + id + "\" has no child \"" + text.substr(slash + 1) + "\"");
            return nullptr;
        }
        go = &child->gameObject();
    }
    switch (target) {
    case RefTarget::GameObject: return go;
    case RefTarget::Transform: return &go->transform();
    // The one case that reads `type`; callers pass null for the other two.
    case RefTarget::Component:
        if (Component* c = go->GetComponent(*type)) return c;
        ctx.Error(ptr, "object \"" + text + "\" has no " + type->name());
        return nullptr;
    }
    return nullptr;
}

uint64_t CreationIdOf(const Object* o) { return o ? o->creationId() : 0; }

// Walks the keys of the JSON, not the fields of the type, so a field the data leaves out keeps the
// value it had.
bool ReadRecord(void* owner, const TypeInfoBase& info, const nlohmann::json& j, LoadContext& ctx,
                const std::string& ptr) {
    if (!j.is_object()) {
        ctx.Error(ptr, "expected an object of " + info.name());
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        // "doc" is a free note in the data, skipped before the field lookup; a field of that name
        // could not be set from data.
        if (it.key() == "doc") continue;
        const FieldInfo* f = info.FindField(it.key());
        std::string fptr = JsonPointerAppend(ptr, it.key());
        if (!f) {
            ctx.Error(fptr, info.name() + " has no field \"" + it.key() + "\"");
            ok = false;
            continue;
        }
        // Read stands left of && so it runs even after an earlier failure, and one pass reports
        // the errors of the remaining fields too.
        ok = f->access->Read(owner, it.value(), ctx, fptr) && ok;
    }
    return ok;
}

void RunContextFixups(LoadContext& ctx) { ctx.RunFixups(); }

// The result points into the document that dataFile returned, so it is valid only as long as that
// document is.
const nlohmann::json* TableRows(const std::string& text, const std::string& recordType, LoadContext& ctx,
                                const std::string& ptr, std::string& tableFile) {
    constexpr std::string_view kPrefix = "table:";
    // rfind with position 0 is a starts-with test; the size test refuses a bare "table:".
    if (text.rfind(kPrefix, 0) != 0 || text.size() == kPrefix.size()) {
        ctx.Error(ptr, "expected an array or \"table:Name\"");
        return nullptr;
    }
    const std::string name = text.substr(kPrefix.size());
    if (!ctx.dataFile) {
        ctx.Error(ptr, "no tables to read \"" + text + "\" from here");
        return nullptr;
    }
    std::string error;
    const nlohmann::json* table = ctx.dataFile("tables", name, error);
    if (!table) {
        ctx.Error(ptr, error);
        return nullptr;
    }
    tableFile = "tables/" + name + ".json";
    const auto type = table->find("type");
    const auto rows = table->find("rows");
    // find returns end() on a JSON value that is not an object, so the lookups above may precede
    // this test. The order inside it keeps end() from being dereferenced.
    if (!table->is_object() || type == table->end() || !type->is_string() || rows == table->end() || !rows->is_array()) {
        ctx.Error(ptr, tableFile + " is not a table ({\"type\": \"RecordName\", \"rows\": [...]})");
        return nullptr;
    }
    // A table of another record type would otherwise show up as a run of unknown-field errors in
    // its rows.
    if (type->get<std::string>() != recordType) {
        ctx.Error(ptr, tableFile + " holds " + type->get<std::string>() + " rows, not " + recordType);
        return nullptr;
    }
    return &*rows;
}

const nlohmann::json* ConfigFile(const std::string& text, LoadContext& ctx, const std::string& ptr,
                                 std::string& configFile) {
    constexpr std::string_view kPrefix = "config:";
    if (text.rfind(kPrefix, 0) != 0 || text.size() == kPrefix.size()) {
        ctx.Error(ptr, "expected an object or \"config:Name\"");
        return nullptr;
    }
    const std::string name = text.substr(kPrefix.size());
    std::string error;
    // Null has two causes, no file source in this context or a failed load, and the message below
    // tells them apart. The document's shape is left to ReadRecord.
    const nlohmann::json* j = ctx.dataFile ? ctx.dataFile("config", name, error) : nullptr;
    if (!j) {
        ctx.Error(ptr, ctx.dataFile ? error : "no settings to read \"" + text + "\" from here");
        return nullptr;
    }
    configFile = "config/" + name + ".json";
    return j;
}

} // namespace detail

bool FieldCodec<LayerMask>::Read(LayerMask& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
    if (j.is_number_integer()) {
        // Raw bits are taken without a check against layer names. The cast keeps the low 32 bits,
        // so -1 selects all 32 layers.
        out.value = static_cast<uint32_t>(j.get<int64_t>());
        return true;
    }
    std::vector<std::string> names;
    if (j.is_string()) names.push_back(j.get<std::string>());
    else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_string()) {
                ctx.Error(JsonPointerAppend(ptr, i), "expected a layer name");
                return false;
            }
            names.push_back(j[i].get<std::string>());
        }
    } else {
        ctx.Error(ptr, "expected layer names, one name, or a number");
        return false;
    }
    LayerNames fallback;
    const LayerNames& layers = ctx.layers ? *ctx.layers : fallback;
    std::vector<std::string> unknown;
    // `out` is assigned before unknown names are looked at, so it changes even when the read
    // fails. Only the first unknown name is reported.
    out = layers.GetMask(names, &unknown);
    if (!unknown.empty()) {
        ctx.Error(ptr, "unknown layer \"" + unknown.front() + "\"");
        return false;
    }
    return true;
}

bool FieldCodec<PrefabRef>::Read(PrefabRef& out, const nlohmann::json& j, LoadContext& ctx, const std::string& ptr) {
    if (j.is_null()) {
        out.path.clear();
        return true;
    }
    if (!j.is_string() || j.get<std::string>().rfind("prefab:", 0) != 0) {
        ctx.Error(ptr, "expected \"prefab:Path\" or null");
        return false;
    }
    // 7 is the length of "prefab:", so "prefab:Enemies/Grunt" gives "Enemies/Grunt".
    std::string path = j.get<std::string>().substr(7);
    // A context without resourceExists skips the existence test and accepts the path as written.
    if (ctx.resourceExists && !ctx.resourceExists(path)) {
        ctx.Error(ptr, "no prefab resource \"" + path + "\"");
        return false;
    }
    out.path = std::move(path);
    return true;
}

} // namespace kestrel
