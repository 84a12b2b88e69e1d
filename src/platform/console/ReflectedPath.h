#pragma once
// Console paths into a running world: `Type.member` (the first live component of a type),
// `Object.member` (an object's name or path from a root, its first component declaring the member)
// and `Object.Type.member`. Only what reflection declares is reachable: fields for get and set,
// methods declared callable by name for call.
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"

namespace kestrel {

class Component;
class GameObject;
class World;
struct FieldInfo;
struct MethodInfo;

enum class MemberKind { Field, Method };

struct ConsoleTarget {
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    const MethodInfo* method = nullptr;
};

/// Finds PATH's component and member; false with `error` naming what was not found and the nearest
/// names when it cannot.
bool ResolveMember(World& world, std::string_view path, MemberKind kind, ConsoleTarget& out, std::string& error);

/// The component named by PATH without a member (`Type`, `Object` or `Object.Type`), for commands
/// that act on a component; any component of an object named alone.
GameObject* ResolveObject(World& world, std::string_view nameOrPath);

/// An object's names from its root, joined by "/".
std::string ObjectPath(const GameObject& go);

/// Data as it is typed at the console: floats as floats (0.4, not 0.4000000059604645), lists with ", ".
std::string FormatConsoleData(const nlohmann::json& data);

/// A typed value as data: JSON when it reads as JSON, several numbers as a list ("1 2 3"), else text.
nlohmann::json ParseConsoleValue(std::string_view text);

/// Reads a field from typed text through its own reader; the field is unchanged when that fails.
bool SetFieldFromText(World& world, const ConsoleTarget& target, std::string_view text, std::string& error);

/// Turns typed words into a method's arguments (a vector takes three words); false with `error`.
bool ParseMethodArgs(const MethodInfo& method, std::span<const std::string> words, ValueList& out, std::string& error);

/// Candidates completing a path being typed (`Man` -> `Manager`, `Manager.Enem` -> `Manager.EnemiesKilled`).
void CompletePath(World& world, std::string_view prefix, MemberKind kind, std::vector<std::string>& out);

} // namespace kestrel
