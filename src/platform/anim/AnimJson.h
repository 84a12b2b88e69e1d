#pragma once
// Strict readers for the animation data files: every wrong key or type is reported at its JSON pointer
// and reading carries on, so one pass over a file lists all of its problems.
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/LoadContext.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kestrel::animjson {

/// Reports every key of `obj` that is not in `allowed`. False when `obj` is not an object.
bool CheckObject(const nlohmann::json& obj, std::initializer_list<std::string_view> allowed, LoadContext& ctx,
                 const std::string& pointer);

// Optional members: absent leaves `out` untouched and returns true; a wrong type reports and returns false.
bool Number(const nlohmann::json& obj, const char* key, float& out, LoadContext& ctx, const std::string& pointer);
bool Integer(const nlohmann::json& obj, const char* key, int32_t& out, LoadContext& ctx, const std::string& pointer);
bool Flag(const nlohmann::json& obj, const char* key, bool& out, LoadContext& ctx, const std::string& pointer);
bool Text(const nlohmann::json& obj, const char* key, std::string& out, LoadContext& ctx, const std::string& pointer);

/// Reads a value of its own (not a member): an [x, y, z] array, an [x, y] array, a number.
bool ReadVec3(const nlohmann::json& j, Vec3& out, LoadContext& ctx, const std::string& pointer);
bool ReadVec2(const nlohmann::json& j, Vec2& out, LoadContext& ctx, const std::string& pointer);
bool ReadNumber(const nlohmann::json& j, float& out, LoadContext& ctx, const std::string& pointer);

} // namespace kestrel::animjson
