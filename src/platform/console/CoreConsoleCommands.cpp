// The engine's console commands: they know the world, its reflection, its clock, scenes and
// resources, and nothing of the game.
#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/console/Console.h"
#include "platform/console/ConsoleTokens.h"
#include "platform/console/NearestNames.h"
#include "platform/console/ReflectedPath.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
/// Objects listed by find before the rest is only counted.
constexpr size_t kFindListed = 20;
/// Metres in front of the main camera that spawn puts a resource without a position.
constexpr float kSpawnAhead = 2.0f;
/// Time scales beyond this are typing slips rather than fast-forward.
constexpr float kMaxTimeScale = 100.0f;

// Appends the names that begin with prefix, compared case-sensitively. An empty prefix takes them
// all, and a name shorter than the prefix can't match, because substr stops at its end.
void StartingWith(const std::vector<std::string>& names, std::string_view prefix, std::vector<std::string>& out) {
    for (const auto& n : names)
        if (n.substr(0, prefix.size()) == prefix) out.push_back(n);
}

// Joins the world's own scene list with the .json files in the scenes folder, so arena.json counts
// as "arena". The scene command's check and its completion both use this, so Tab offers the names
// the command accepts.
std::vector<std::string> SceneNames(World& world) {
    std::vector<std::string> names = world.sceneList();
    std::error_code error;
    // With error passed in, a missing folder gives an end iterator instead of throwing, and only
    // the listed names remain.
    for (const auto& entry : std::filesystem::directory_iterator(world.resources().root() / "scenes", error))
        if (entry.path().extension() == ".json" && entry.path().stem() != "scenes") names.push_back(entry.path().stem().string());
    // unique removes only equal neighbours, so a scene that is both listed and on disk needs the
    // sort first to appear once.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Walks the resources folder and its subfolders and names each .json file by its path from there,
// without the extension and with forward slashes: resources/enemies/Bat.json becomes enemies/Bat.
// If the folder can't be opened, error stops the loop before its first step and the list is empty.
std::vector<std::string> ResourcePaths(World& world) {
    std::vector<std::string> paths;
    const std::filesystem::path root = world.resources().root() / "resources";
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().extension() == ".json")
            paths.push_back(std::filesystem::relative(it->path(), root, error).replace_extension().generic_string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One line per object for find, for example "Crate  tag Prop  [Mover, Body]  at (1.00, 0.50,
// -2.00)". The bracketed part is left out for an object without components, and "(inactive)" also
// appears when a parent is what switches it off.
std::string Describe(const GameObject& go) {
    std::string types;
    for (const auto& c : go.components()) types += (types.empty() ? "" : ", ") + c->type().name();
    const Vec3 p = go.transform().position();
    return fmt::format("{}  tag {}{}  at ({:.2f}, {:.2f}, {:.2f}){}", ObjectPath(go), go.tag,
                       types.empty() ? "" : "  [" + types + "]", p.x, p.y, p.z,
                       go.activeInHierarchy() ? "" : "  (inactive)");
}

ConsoleReply Help(ConsoleCall& call) {
    Console& console = call.console;
    if (!call.args.empty()) {
        const ConsoleCommand* c = console.Find(call.args.front());
        if (!c) {
            // The names are gathered only on a miss, to suggest near ones.
            std::vector<std::string> names;
            for (const auto& cmd : console.commands()) names.push_back(cmd.name);
            return ConsoleReply::Error(fmt::format("there is no command \"{}\"{}", call.args.front(),
                                                   NearestSuffix(call.args.front(), names)));
        }
        return ConsoleReply::Ok(fmt::format("{}\n  {}", c->usage, c->help));
    }
    std::string text;
    size_t width = 0;
    // The widest usage must be known before any row is written. With the engine's commands alone
    // it is 22, from "spawn RESOURCE [X Y Z]", so "clear" gets 17 spaces after it.
    for (const auto& c : console.commands()) width = std::max(width, c.usage.size());
    // Padded for a terminal; the tab lines the help up in the window's proportional font.
    for (const auto& c : console.commands())
        text += fmt::format("{}{:<{}}\t{}", text.empty() ? "" : "\n", c.usage, width, c.help);
    return ConsoleReply::Ok(text);
}

// Takes exactly one word, so a path with a space in it has to be quoted. The value goes through
// the field's own reflected access, which lets one command print fields of different types.
ConsoleReply Get(ConsoleCall& call) {
    if (call.args.size() != 1) return ConsoleReply::Error("usage: get PATH (Manager.EnemiesKilled)");
    ConsoleTarget target;
    std::string error;
    if (!ResolveMember(call.world, call.args[0], MemberKind::Field, target, error)) return ConsoleReply::Error(error);
    return ConsoleReply::Ok(FormatConsoleData(target.field->access->Write(target.component)));
}

// Resolves first, because the permission check needs the object that owns the field, and asks
// MayChange before anything is written. A refusal or a text that doesn't parse ends the command
// with an error answer.
ConsoleReply Set(ConsoleCall& call) {
    if (call.args.size() < 2) return ConsoleReply::Error("usage: set PATH VALUE (set Player.health 100)");
    ConsoleTarget target;
    std::string error;
    if (!ResolveMember(call.world, call.args[0], MemberKind::Field, target, error)) return ConsoleReply::Error(error);
    if (auto refused = call.console.MayChange(target.component->gameObject()); !refused.empty())
        return ConsoleReply::Error(refused);
    // The value is the rest of the line as typed, so texts keep their spaces and lists their brackets.
    const std::string_view value = ConsoleLineAfter(call.rest, 1);
    // call.rest starts after "set", so skipping one word skips the path: "X.name Ana Lee" leaves
    // "Ana Lee". Joining call.args instead would lose quotes and repeated spaces.
    if (!SetFieldFromText(call.world, target, value, error)) return ConsoleReply::Error(error);
    // Answers with the field read back, so the user sees what it now holds and not merely what was
    // typed.
    return ConsoleReply::Ok(FormatConsoleData(target.field->access->Write(target.component)));
}

// Finds the method, asks whether its object may be changed, turns the words into typed values and
// only then calls it. Each step can end the command with its own error, so the method doesn't run
// on a refused object or on arguments that failed to parse.
ConsoleReply Call(ConsoleCall& call) {
    if (call.args.empty()) return ConsoleReply::Error("usage: call PATH [ARGS] (call Player.TakeDamage 10)");
    ConsoleTarget target;
    std::string error;
    if (!ResolveMember(call.world, call.args[0], MemberKind::Method, target, error)) return ConsoleReply::Error(error);
    if (auto refused = call.console.MayChange(target.component->gameObject()); !refused.empty())
        return ConsoleReply::Error(refused);
    ValueList args;
    // The first word is the path, so the arguments start at the second; with a path alone the span
    // is empty.
    if (!ParseMethodArgs(*target.method, std::span(call.args).subspan(1), args, error)) return ConsoleReply::Error(error);
    if (!target.component->CallMethod(target.method->name, std::span<const Value>(args)))
        return ConsoleReply::Error(fmt::format("{} could not be called", call.args[0]));
    std::string listed;
    for (const Value& v : args) listed += (listed.empty() ? "" : ", ") + ToString(v);
    return ConsoleReply::Ok(fmt::format("called {}.{}({})", target.component->type().name(), target.method->name, listed));
}

// Matches an object by exact name, tag or full path, or by a component of the given type. Names,
// tags and component types are collected on the same walk, so that a miss can suggest what does
// exist.
ConsoleReply FindObjects(ConsoleCall& call) {
    if (call.args.size() != 1) return ConsoleReply::Error("usage: find NAME|TAG|TYPE");
    const std::string& what = call.args[0];
    // Null when the word is no registered type; the walk then compares only names, tags and paths.
    const TypeInfoBase* type = call.world.types().Find(what);
    std::vector<const GameObject*> found;
    std::vector<std::string> known;
    call.world.VisitObjects([&](GameObject& go) {
        bool match = go.name == what || go.tag == what || ObjectPath(go) == what;
        for (const auto& c : go.components()) {
            if (type && type->IsInstance(c.get())) match = true;
            known.push_back(c->type().name());
        }
        // Kept outside the component loop, so an object that matches in several ways is still
        // listed once.
        if (match) found.push_back(&go);
        known.push_back(go.name);
        known.push_back(go.tag);
    });
    if (found.empty())
        return ConsoleReply::Error(
            fmt::format("nothing is named, tagged or typed \"{}\"{}", what, NearestSuffix(what, known)));
    std::string text = fmt::format("{} object(s):", found.size());
    for (size_t i = 0; i < found.size() && i < kFindListed; ++i) text += "\n  " + Describe(*found[i]);
    // With 45 matches, 20 are described and the last line says 25 more.
    if (found.size() > kFindListed) text += fmt::format("\n  ... and {} more", found.size() - kFindListed);
    return ConsoleReply::Ok(text);
}

// Without an argument it only reports the current scale.
ConsoleReply TimeScale(ConsoleCall& call) {
    if (call.args.empty()) return ConsoleReply::Ok(fmt::format("time scale {}", call.world.time().timeScale()));
    // More than one word becomes nullopt here, so it gets the same usage answer as a word that is
    // no number.
    auto scale = call.args.size() == 1 ? ParseConsoleFloat(call.args[0]) : std::nullopt;
    // Both ends are allowed: 0 and 100 pass, while -1 and 100.5 are refused.
    if (!scale || *scale < 0.0f || *scale > kMaxTimeScale)
        return ConsoleReply::Error(fmt::format("usage: timescale S, S a number from 0 (paused) to {}", kMaxTimeScale));
    call.world.time().SetTimeScale(*scale);
    return ConsoleReply::Ok(fmt::format("time scale {}", *scale));
}

ConsoleReply LoadScene(ConsoleCall& call) {
    if (call.args.size() != 1) return ConsoleReply::Error("usage: scene NAME");
    const std::vector<std::string> names = SceneNames(call.world);
    // Checked here so that a misspelt name is answered at once with a suggestion and never reaches
    // LoadScene.
    if (std::find(names.begin(), names.end(), call.args[0]) == names.end())
        return ConsoleReply::Error(
            fmt::format("there is no scene \"{}\"{}", call.args[0], NearestSuffix(call.args[0], names)));
    call.world.LoadScene(call.args[0]);
    return ConsoleReply::Ok(fmt::format("loading {} at the end of the frame", call.args[0]));
}

// Accepts the resource alone or with all three coordinates; one or two of them give the usage
// answer.
ConsoleReply Spawn(ConsoleCall& call) {
    if (call.args.size() != 1 && call.args.size() != 4) return ConsoleReply::Error("usage: spawn RESOURCE [X Y Z]");
    const std::string& path = call.args[0];
    // The resource folder is walked only when the name is unknown, for the suggestion.
    if (!call.world.resources().Exists(path))
        return ConsoleReply::Error(
            fmt::format("there is no resource \"{}\"{}", path, NearestSuffix(path, ResourcePaths(call.world))));
    Vec3 at;
    if (call.args.size() == 4) {
        auto x = ParseConsoleFloat(call.args[1]), y = ParseConsoleFloat(call.args[2]), z = ParseConsoleFloat(call.args[3]);
        if (!x || !y || !z) return ConsoleReply::Error("spawn: X Y Z must be numbers (metres)");
        at = {*x, *y, *z};
    } else if (GameObject* camera = call.world.FindWithTag("MainCamera")) {
        // A camera at (0, 1.5, 0) with forward (0, 0, 1) puts the object at (0, 1.5, 2). Without a
        // main camera the position stays as Vec3's default.
        at = camera->transform().position() + camera->transform().forward() * kSpawnAhead;
    }
    auto made = call.world.TryInstantiateResource(path, at);
    // made.value is dereferenced below, so a failed build has to leave here.
    if (!made.ok()) return ConsoleReply::Error(made.FirstError());
    return ConsoleReply::Ok(fmt::format("spawned {} at ({:.2f}, {:.2f}, {:.2f})", ObjectPath(*made.value), at.x, at.y, at.z));
}

ConsoleReply ClearPane(ConsoleCall& call) {
    call.console.pane().Clear();
    return ConsoleReply::Ok({});
}
} // namespace

// The order of these calls is the order help lists them in. Completers receive the index of the
// word after the command's name and add nothing for positions they don't know, so a value or a
// coordinate gets no candidates.
void AddCoreConsoleCommands(Console& console) {
    auto commandNames = [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
        if (index != 0) return;
        for (const auto& cmd : c.commands())
            if (cmd.name.substr(0, prefix.size()) == prefix) out.push_back(cmd.name);
    };
    // Only the first word is a path. fields serves both get and set, while methods below offers
    // callable names to call.
    auto fields = [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
        if (index == 0) CompletePath(c.world(), prefix, MemberKind::Field, out);
    };
    auto methods = [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
        if (index == 0) CompletePath(c.world(), prefix, MemberKind::Method, out);
    };
    console.Add({"help", "help [COMMAND]", "lists the commands, or says what one does", ConsoleScope::Reads, Help,
                 commandNames});
    console.Add({"get", "get PATH", "reads a field: Manager.EnemiesKilled, Player.health, Object.Type.field",
                 ConsoleScope::Reads, Get, fields});
    console.Add({"set", "set PATH VALUE", "writes a field: a number, true/false, a text, a list or X Y Z",
                 ConsoleScope::Objects, Set, fields});
    console.Add({"call", "call PATH [ARGS]", "calls a method declared callable by name: call Player.TakeDamage 10",
                 ConsoleScope::Objects, Call, methods});
    console.Add({"find", "find NAME|TAG|TYPE", "lists the objects with that name, tag or component type",
                 ConsoleScope::Reads, FindObjects, [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
                     if (index != 0) return;
                     // find names an object or a type, not a member: only the first word of a path.
                     if (prefix.find('.') != std::string_view::npos) return;
                     CompletePath(c.world(), prefix, MemberKind::Field, out);
                     // Cuts the character that ends an object or type candidate ahead of its
                     // member, since find takes the bare name. It shortens every entry in out, so
                     // out must hold only what CompletePath just added, and none of it may be
                     // empty.
                     for (auto& n : out) n.pop_back();
                 }});
    // nullptr leaves the completer an empty std::function, which throws when called, so code that
    // completes a line must test it first.
    console.Add({"timescale", "timescale S", "runs the simulation at S times real time (0 pauses it)",
                 ConsoleScope::World, TimeScale, nullptr});
    console.Add({"scene", "scene NAME", "loads a scene by name, alone (offline)", ConsoleScope::Offline, LoadScene,
                 [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
                     if (index == 0) StartingWith(SceneNames(c.world()), prefix, out);
                 }});
    console.Add({"spawn", "spawn RESOURCE [X Y Z]",
                 "builds a prefab resource here only (never over the network), in front of the camera or at X Y Z",
                 ConsoleScope::World, Spawn,
                 [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
                     if (index == 0) StartingWith(ResourcePaths(c.world()), prefix, out);
                 }});
    console.Add({"clear", "clear", "empties the console's pane", ConsoleScope::Reads, ClearPane, nullptr});
}

} // namespace kestrel
