/*
 * Turns typed console text into something reflection can act on, and reflected data back into
 * text. ResolveMember fills a ConsoleTarget from a path; SetFieldFromText then writes to that
 * target's component through its field, while ParseMethodArgs checks typed words against a
 * method's parameter kinds. The lookups walk the world afresh and keep nothing between calls, and
 * a target holds plain pointers, good only while its component lives. When ResolveMember fails,
 * its `error` sentence often ends in the closest known names.
 */
#include "platform/console/ReflectedPath.h"

#include <algorithm>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/console/ConsoleTokens.h"
#include "platform/console/NearestNames.h"
#include "platform/core/LoadContext.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
bool IsLive(const Component& c) { return c.isActiveAndEnabled(); }

/// The component of `type` a bare `Type.member` means: a live one first (the local operator rather
/// than another peer's switched-off copy), else the first there is.
Component* FirstOfType(World& world, const TypeInfoBase& type) {
    // The callback hands back nothing that would end the walk, so once a live component is found
    // it returns at once for the remaining objects. `any` keeps the first match met and is the
    // answer only when no match is live.
    Component* live = nullptr;
    Component* any = nullptr;
    world.VisitObjects([&](GameObject& go) {
        if (live) return;
        for (const auto& c : go.components()) {
            if (!type.IsInstance(c.get())) continue;
            if (!any) any = c.get();
            if (IsLive(*c)) {
                live = c.get();
                return;
            }
        }
    });
    return live ? live : any;
}

std::vector<std::string> PresentTypeNames(World& world) {
    std::vector<std::string> names;
    world.VisitObjects([&](GameObject& go) {
        for (const auto& c : go.components()) names.push_back(c->type().name());
    });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> ObjectNames(World& world) {
    std::vector<std::string> names;
    world.VisitObjects([&](GameObject& go) { names.push_back(go.name); });
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> MemberNames(const TypeInfoBase& type, MemberKind kind) {
    std::vector<std::string> names;
    if (kind == MemberKind::Field)
        for (const auto& f : type.fields()) names.push_back(f.name);
    else
        for (const auto& m : type.methods()) names.push_back(m.name);
    return names;
}

// Stores the lookup in `out` even when it is null and leaves the other member pointer as it was,
// so the member in `out` is usable only after a true answer.
bool HasMember(const TypeInfoBase& type, std::string_view member, MemberKind kind, ConsoleTarget& out) {
    if (kind == MemberKind::Field) out.field = type.FindField(member);
    else out.method = type.FindMethod(member);
    return kind == MemberKind::Field ? out.field != nullptr : out.method != nullptr;
}

const char* KindWord(MemberKind kind) { return kind == MemberKind::Field ? "field" : "method callable by name"; }

/// Objects by name or path, inactive ones too: a switched-off panel is still worth looking at.
GameObject* FindAny(World& world, std::string_view nameOrPath) {
    // World::Find gets the first say and the walk covers what it does not return. Several objects
    // may share a name; the first one visited whose name or path matches wins.
    if (GameObject* go = world.Find(nameOrPath)) return go;
    GameObject* found = nullptr;
    world.VisitObjects([&](GameObject& go) {
        if (!found && (go.name == nameOrPath || ObjectPath(go) == nameOrPath)) found = &go;
    });
    return found;
}

bool OnComponent(Component& c, std::string_view member, MemberKind kind, ConsoleTarget& out, std::string& error,
                 std::string_view label) {
    out.component = &c;
    if (HasMember(c.type(), member, kind, out)) return true;
    error = fmt::format("{} has no {} \"{}\"{}", label, KindWord(kind), member,
                        NearestSuffix(member, MemberNames(c.type(), kind)));
    // The pose is the object's own, not a reflected field: find shows where an object is.
    if (c.type().fields().empty() && c.type().name() == "Transform") error += " (find NAME shows where an object is)";
    return false;
}
} // namespace

std::string ObjectPath(const GameObject& go) {
    std::string path = go.name;
    // Walks up from the parent and prepends, so a Button under Panel under Hud gives
    // "Hud/Panel/Button". A root object gives its bare name.
    for (Transform* t = go.transform().parent(); t; t = t->parent()) path = t->gameObject().name + "/" + path;
    return path;
}

GameObject* ResolveObject(World& world, std::string_view nameOrPath) { return FindAny(world, nameOrPath); }

bool ResolveMember(World& world, std::string_view path, MemberKind kind, ConsoleTarget& out, std::string& error) {
    out = {};
    // The last dot parts the member from the rest. Text with no dot, or with nothing before or
    // after that dot, is refused, so `head` and `member` are both non-empty below.
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == path.size()) {
        error = fmt::format("\"{}\" is not a path: write Object.{} or Type.{} (Manager.EnemiesKilled)", path,
                            kind == MemberKind::Field ? "field" : "method", kind == MemberKind::Field ? "field" : "method");
        return false;
    }
    const std::string_view head = path.substr(0, dot), member = path.substr(dot + 1);
    const TypeRegistry& types = world.types();
    // Object.Type.member: the middle word names a component type of that object.
    if (const size_t typeDot = head.rfind('.'); typeDot != std::string_view::npos) {
        // A head that still has a dot is settled in this branch, with no fallback:
        // "Hud.Timer.left" means member left of component Timer on object Hud, not an object
        // called "Hud.Timer".
        const std::string_view objectName = head.substr(0, typeDot), typeName = head.substr(typeDot + 1);
        GameObject* go = FindAny(world, objectName);
        if (!go) {
            error = fmt::format("there is no object \"{}\"{}", objectName, NearestSuffix(objectName, ObjectNames(world)));
            return false;
        }
        std::vector<std::string> onIt;
        // The exact type name wins. Only when no component bears it does the second loop accept
        // the first one that IsInstance of the named type. The names passed over are kept for the
        // error's suggestions.
        for (const auto& c : go->components()) {
            if (c->type().name() == typeName)
                return OnComponent(*c, member, kind, out, error, fmt::format("{}.{}", objectName, typeName));
            onIt.push_back(c->type().name());
        }
        const TypeInfoBase* type = types.Find(typeName);
        if (type)
            for (const auto& c : go->components())
                if (type->IsInstance(c.get()))
                    return OnComponent(*c, member, kind, out, error, fmt::format("{}.{}", objectName, typeName));
        error = fmt::format("{} has no component \"{}\"{}", objectName, typeName, NearestSuffix(typeName, onIt));
        return false;
    }
    // A component type is tried before an object, so an object sharing its name is not reached by
    // this form. When the world has no such component the call ends in an error without looking
    // for an object.
    if (const TypeInfoBase* type = types.Find(head); type && type->isComponent()) {
        Component* c = FirstOfType(world, *type);
        if (!c) {
            error = fmt::format("no {} is in the loaded scenes (yet: some come with the mission)", head);
            return false;
        }
        return OnComponent(*c, member, kind, out, error, head);
    }
    GameObject* go = FindAny(world, head);
    if (!go) {
        std::vector<std::string> names = PresentTypeNames(world);
        for (auto& n : ObjectNames(world)) names.push_back(std::move(n));
        error = fmt::format("there is no object or component type \"{}\"{}", head, NearestSuffix(head, names));
        return false;
    }
    // Components are asked in their order on the object and the first that declares the member
    // answers. The member names of those passed over gather here for the suggestion.
    std::vector<std::string> members;
    for (const auto& c : go->components()) {
        if (HasMember(c->type(), member, kind, out)) {
            out.component = c.get();
            return true;
        }
        for (auto& n : MemberNames(c->type(), kind)) members.push_back(std::move(n));
    }
    out = {};
    error = fmt::format("no component of {} has a {} \"{}\"{}", head, KindWord(kind), member, NearestSuffix(member, members));
    return false;
}

std::string FormatConsoleData(const nlohmann::json& j) {
    // Narrowing to float first lets fmt print the shortest text that reads back as the same float.
    // A number that needs more than float precision is rounded here.
    if (j.is_number_float()) return fmt::format("{}", static_cast<float>(j.get<double>()));
    if (j.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + FormatConsoleData(j[i]);
        return out + "]";
    }
    if (j.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [key, value] : j.items()) {
            out += fmt::format("{}\"{}\": {}", first ? "" : ", ", key, FormatConsoleData(value));
            first = false;
        }
        return out + "}";
    }
    // Strings keep their JSON quotes. The replace handler swaps invalid UTF-8 for U+FFFD, where
    // the default one would throw.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json ParseConsoleValue(std::string_view text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_discarded()) return j;
    const auto words = SplitConsoleLine(text);
    if (words.size() > 1) {
        // "1 2 3" is not JSON, so it becomes the list [1.0, 2.0, 3.0]. One word that is no number,
        // as in "1 two 3", makes the whole line plain text again.
        nlohmann::json list = nlohmann::json::array();
        for (const auto& w : words) {
            auto f = ParseConsoleFloat(w);
            if (!f) return std::string(text);
            list.push_back(*f);
        }
        return list;
    }
    return words.size() == 1 ? words.front() : std::string(text);
}

bool SetFieldFromText(World& world, const ConsoleTarget& target, std::string_view text, std::string& error) {
    // The target must come from a successful ResolveMember with MemberKind::Field, since its
    // component and field are used unchecked.
    void* owner = target.component;
    const FieldAccess& access = *target.field->access;
    // References point at objects of the file they were loaded from, which a typed line is not: it
    // can clear one, no more.
    const std::string typeName = access.TypeName();
    if (typeName.find("reference") != std::string::npos) {
        if (typeName == "reference" && ParseConsoleValue(text).is_null()) {
            LoadContext clear;
            return access.Read(owner, nullptr, clear, "");
        }
        error = fmt::format("{} holds {}: the console can only clear a single reference (set it to null)",
                            target.field->name, typeName);
        return false;
    }
    // Written out through the same access that reads it, so the old value can be read back in if
    // the new one fails.
    const nlohmann::json before = access.Write(owner);
    LoadContext ctx;
    ctx.file = "console";
    ctx.layers = &world.layers();
    ctx.resourceExists = [&world](const std::string& path) { return world.resources().Exists(path); };
    const bool read = access.Read(owner, ParseConsoleValue(text), ctx, "");
    // Fixups run before ok() is asked, so an error they add also counts as a failed set and brings
    // the old value back.
    ctx.RunFixups();
    if (read && ctx.ok()) return true;
    error = ctx.errors.empty() ? std::string("the value does not fit") : ctx.errors.front().message;
    // A reader may have begun filling a list before it found the fault: put back what was there.
    LoadContext restore;
    restore.layers = &world.layers();
    restore.resourceExists = ctx.resourceExists;
    access.Read(owner, before, restore, "");
    error = fmt::format("{} ({} wants {})", error, target.field->name, access.TypeName());
    return false;
}

bool ParseMethodArgs(const MethodInfo& method, std::span<const std::string> words, ValueList& out, std::string& error) {
    out.clear();
    // `at` counts words and `i` counts parameters; they drift apart because a Vector3 takes three
    // words and a Quaternion four. For (Vector3, Float) the words "1 2 3 0.5" move `at` from 0 to
    // 3 to 4 and yield two values.
    size_t at = 0;
    auto need = [&](size_t n) {
        if (at + n <= words.size()) return true;
        error = fmt::format("{} wants {} argument(s)", method.name, method.params.size());
        return false;
    };
    for (size_t i = 0; i < method.params.size(); ++i) {
        const ValueKind kind = method.params[i];
        const size_t count = kind == ValueKind::Vector3 ? 3 : kind == ValueKind::Quaternion ? 4 : 1;
        if (!need(count)) return false;
        std::vector<float> numbers;
        const std::string& word = words[at];
        switch (kind) {
        case ValueKind::Int:
            if (auto v = ParseConsoleInt(word)) out.emplace_back(*v);
            break;
        case ValueKind::Float:
            if (auto v = ParseConsoleFloat(word)) out.emplace_back(*v);
            break;
        case ValueKind::Bool:
            if (auto v = ParseConsoleBool(word)) out.emplace_back(*v);
            break;
        case ValueKind::Text: out.emplace_back(word); break;
        case ValueKind::Vector3:
        case ValueKind::Quaternion:
            // Words that do not parse are left out, so "1 x 3" collects two numbers and no vector
            // is added.
            for (size_t k = 0; k < count; ++k)
                if (auto v = ParseConsoleFloat(words[at + k])) numbers.push_back(*v);
            if (numbers.size() == 3 && kind == ValueKind::Vector3) out.emplace_back(Vec3{numbers[0], numbers[1], numbers[2]});
            if (numbers.size() == 4) out.emplace_back(Quat{numbers[0], numbers[1], numbers[2], numbers[3]}.Normalized());
            break;
        case ValueKind::None: break;
        }
        // A parse that worked added exactly one value, so the count shows whether this parameter
        // was filled. A None parameter adds nothing and is always refused here.
        if (out.size() != i + 1) {
            error = fmt::format("argument {} of {} should be {}, not \"{}\"", i + 1, method.name, KindName(kind), word);
            return false;
        }
        at += count;
    }
    if (at != words.size()) {
        error = fmt::format("{} wants {} argument(s), got more", method.name, method.params.size());
        return false;
    }
    return true;
}

// Adds to `out` without clearing it, then sorts and dedupes the whole list, the caller's earlier
// entries included. With no dot typed it offers type and object names ending in a dot, ready for
// the member; otherwise it completes what follows the last dot.
void CompletePath(World& world, std::string_view prefix, MemberKind kind, std::vector<std::string>& out) {
    auto starts = [](std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; };
    const size_t dot = prefix.rfind('.');
    if (dot == std::string_view::npos) {
        for (auto& n : PresentTypeNames(world))
            if (starts(n, prefix)) out.push_back(n + ".");
        for (auto& n : ObjectNames(world))
            if (starts(n, prefix) && n.find(' ') == std::string::npos) out.push_back(n + ".");
    } else {
        const std::string head(prefix.substr(0, dot));
        const std::string_view member = prefix.substr(dot + 1);
        std::vector<const TypeInfoBase*> types;
        const TypeInfoBase* type = world.types().Find(head);
        // The members come from the type of the component FirstOfType picks, the same one
        // ResolveMember would use, so a type with no component in the world offers nothing.
        if (type && type->isComponent()) {
            if (Component* c = FirstOfType(world, *type)) types.push_back(&c->type());
        } else if (GameObject* go = FindAny(world, head)) {
            for (const auto& c : go->components()) {
                types.push_back(&c->type());
                // Object.Type names the component itself.
                if (starts(c->type().name(), member)) out.push_back(head + "." + c->type().name() + ".");
            }
        } else if (const size_t typeDot = head.rfind('.'); typeDot != std::string::npos) {
            // "Hud.Timer.le" gets here when nothing is named "Hud.Timer": the head is split again
            // and members of Hud's Timer starting with "le" are offered. The type name must match
            // exactly.
            if (GameObject* owner = FindAny(world, std::string_view(head).substr(0, typeDot)))
                for (const auto& c : owner->components())
                    if (c->type().name() == std::string_view(head).substr(typeDot + 1)) types.push_back(&c->type());
        }
        for (const TypeInfoBase* t : types)
            for (auto& n : MemberNames(*t, kind))
                if (starts(n, member)) out.push_back(head + "." + n);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace kestrel
