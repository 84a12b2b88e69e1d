/*
 * Checks the type of parsed nlohmann JSON values before converting them into C++ floats, integers,
 * flags, strings and vectors. The check comes first because get throws on a kind it cannot
 * convert, and `out` is assigned after it passes, so a caller's default survives a wrong member.
 * The member readers look up a key and report at the pointer with that key appended; Number hands
 * the value it finds to ReadNumber.
 */
#include "platform/anim/AnimJson.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kestrel::animjson {

using nlohmann::json;

bool CheckObject(const json& obj, std::initializer_list<std::string_view> allowed, LoadContext& ctx,
                 const std::string& pointer) {
    // Returning here also protects the loop: an array iterator has no key, and key() throws on
    // one.
    if (!obj.is_object()) {
        ctx.Error(pointer, "expected an object");
        return false;
    }
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        // An unknown key is reported but does not change the result, so the caller still reads the
        // known ones.
        if (!known) ctx.Error(JsonPointerAppend(pointer, it.key()), "unknown key \"" + it.key() + "\"");
    }
    return true;
}

bool ReadNumber(const json& j, float& out, LoadContext& ctx, const std::string& pointer) {
    if (!j.is_number() || !std::isfinite(j.get<double>())) {
        ctx.Error(pointer, "expected a number");
        return false;
    }
    out = j.get<float>();
    return true;
}

bool Number(const json& obj, const char* key, float& out, LoadContext& ctx, const std::string& pointer) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    return ReadNumber(*it, out, ctx, JsonPointerAppend(pointer, key));
}

// No rounding: 3 is accepted, while 3.0 is stored as a float and refused.
bool Integer(const json& obj, const char* key, int32_t& out, LoadContext& ctx, const std::string& pointer) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_number_integer()) {
        ctx.Error(JsonPointerAppend(pointer, key), "expected an integer");
        return false;
    }
    out = it->get<int32_t>();
    return true;
}

bool Flag(const json& obj, const char* key, bool& out, LoadContext& ctx, const std::string& pointer) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) {
        ctx.Error(JsonPointerAppend(pointer, key), "expected true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool Text(const json& obj, const char* key, std::string& out, LoadContext& ctx, const std::string& pointer) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        ctx.Error(JsonPointerAppend(pointer, key), "expected a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool ReadVec3(const json& j, Vec3& out, LoadContext& ctx, const std::string& pointer) {
    // The size test must come before the indexing, since a const array is not bounds-checked by
    // operator[].
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
        ctx.Error(pointer, "expected [x, y, z]");
        return false;
    }
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

bool ReadVec2(const json& j, Vec2& out, LoadContext& ctx, const std::string& pointer) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        ctx.Error(pointer, "expected [x, y]");
        return false;
    }
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

} // namespace kestrel::animjson
