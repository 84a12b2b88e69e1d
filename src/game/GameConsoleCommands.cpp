/*
 * These console commands act on the local operator, the mission's kit, the scene loader and the
 * profile. A handler finishes its checks before its first change, so an error reply leaves things
 * as they were. The operator commands go through OperatorFor, which finds this peer's operator and
 * asks the console whether it may be changed. AddGameConsoleCommands hands the console the
 * handlers and three hooks about the room, which keep a reference to the console's world, so that
 * world must outlive them.
 */
#include "game/GameConsoleCommands.h"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <span>
#include <variant>

#include "common/MissionHub.h"
#include "common/MissionOperator.h"
#include "common/PeerAuthority.h"
#include "frontend/ManagerMenu.h"
#include "mission/MissionMaps.h"
#include "platform/console/Console.h"
#include "platform/console/ConsoleTokens.h"
#include "platform/console/NearestNames.h"
#include "platform/core/World.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomClient.h"
#include "platform/net/RoomService.h"
#include "platform/render/Camera.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/FirstPersonBody.h"
#include "player/Player.h"
#include "player/PlayerNoclip.h"

namespace kestrel {

namespace {
/// The operator this peer plays: the one the mission registered, else the first switched on (another
/// peer's copy is switched off here).
MissionOperator* LocalOperator(World& world) {
    // A hub whose player is unset or switched off does not end the search; it falls through to the
    // scan below.
    if (MissionHub* hub = world.FindObjectOfType<MissionHub>())
        if (MissionOperator* op = hub->player.get(); op && op->isActiveAndEnabled()) return op;
    for (MissionOperator* op : world.FindObjectsOfType<MissionOperator>())
        if (op->isActiveAndEnabled()) return op;
    return nullptr;
}

/// The local operator, or why a command about it cannot run.
MissionOperator* OperatorFor(ConsoleCall& call, std::string& error) {
    MissionOperator* op = LocalOperator(call.world);
    if (!op) {
        error = "there is no local operator in the loaded scenes";
        return nullptr;
    }
    // MayChange answers with a reason, and an empty one means yes. Callers read `error` only when
    // they get null back.
    error = call.console.MayChange(op->gameObject());
    return error.empty() ? op : nullptr;
}

/// "on", "off", or nothing for the other of `now`; nothing on a word that is neither.
std::optional<bool> Switch(const ConsoleCall& call, bool now) {
    // No word flips the state, so `now` true gives false. Two or more words end in nullopt, just
    // as one unreadable word does, which leaves the caller a single failure to test.
    if (call.args.empty()) return !now;
    if (call.args.size() == 1) return ParseConsoleBool(call.args[0]);
    return std::nullopt;
}

// All or nothing: one word that does not parse drops the whole list. A returned vector therefore
// has as many numbers as there were words, and Teleport indexes it on the strength of that.
std::optional<std::vector<float>> Numbers(std::span<const std::string> words) {
    std::vector<float> out;
    for (const auto& w : words) {
        auto v = ParseConsoleFloat(w);
        if (!v) return std::nullopt;
        out.push_back(*v);
    }
    return out;
}

ConsoleReply Teleport(ConsoleCall& call) {
    // Four words are refused, because a yaw is taken only together with a pitch.
    if (call.args.size() != 3 && call.args.size() != 5)
        return ConsoleReply::Error("usage: tp X Y Z [YAW PITCH] (metres, degrees)");
    auto n = Numbers(call.args);
    if (!n) return ConsoleReply::Error("tp: X Y Z, YAW and PITCH must be numbers");
    std::string error;
    MissionOperator* op = OperatorFor(call, error);
    if (!op) return ConsoleReply::Error(error);
    const Vec3 at{(*n)[0], (*n)[1], (*n)[2]};
    // With three words the operator keeps the yaw it has, and the camera's pitch is not touched
    // here.
    const float yaw = n->size() == 5 ? (*n)[3] : op->transform().rotation().EulerAngles().y;
    // Only the yaw goes into the operator's own rotation, so it stays upright; the pitch is given
    // to the camera below.
    op->PlaceAt(at, Quat::Euler(0.0f, yaw, 0.0f));
    if (n->size() == 5) {
        // The view stops at straight up or straight down. A pitch of 120 is applied as 90, and the
        // reply shows 90 too.
        const float pitch = std::clamp((*n)[4], -90.0f, 90.0f);
        // The look holds its pitch as a target of its own; the camera follows it.
        auto* body = op->GetComponent<FirstPersonBody>();
        Transform* camera = body ? body->cam.get() : nullptr;
        if (camera) {
            // Target and camera get the same rotation, so the look has no old pitch left to draw
            // the camera back to.
            body->mouseLook.m_CameraTargetRot = Quat::Euler(pitch, 0.0f, 0.0f);
            camera->SetLocalRotation(body->mouseLook.m_CameraTargetRot);
        }
        return ConsoleReply::Ok(fmt::format("operator at ({}, {}, {}), yaw {}, pitch {}", at.x, at.y, at.z, yaw, pitch));
    }
    return ConsoleReply::Ok(fmt::format("operator at ({}, {}, {})", at.x, at.y, at.z));
}

ConsoleReply Kit(ConsoleCall& call) {
    MissionHub* hub = call.world.FindObjectOfType<MissionHub>();
    if (!hub) return ConsoleReply::Error("kit: there is no mission in the loaded scenes");
    std::string error;
    // The operator itself is not needed here, only the answer whether this peer may change it; the
    // change goes to the hub.
    if (!OperatorFor(call, error)) return ConsoleReply::Error(error);
    // Unlike god and noclip, a bare `kit` does not toggle. Switch would answer off while the kit
    // is on, and the line after the usage check replaces that answer with on.
    auto on = Switch(call, hub->TestingAbilities);
    if (!call.args.empty() && !on) return ConsoleReply::Error("usage: kit [on|off]");
    if (call.args.empty()) on = true;  // asking for the kit gives it; "kit off" takes it back
    hub->TestingAbilities = *on;
    // The call is passed nothing, so the flag has to be set on the hub first.
    hub->UpdateAbilities();
    return ConsoleReply::Ok(*on ? "developer kit on: every gadget, 100 of each, on its own key"
                                : "developer kit off: the class's own kit");
}

ConsoleReply God(ConsoleCall& call) {
    std::string error;
    MissionOperator* op = OperatorFor(call, error);
    if (!op) return ConsoleReply::Error(error);
    // The component is looked up before the word is read, so an operator without a Player gets
    // this error even when the word is wrong as well.
    auto* player = op->GetComponent<Player>();
    if (!player) return ConsoleReply::Error("god: the local operator takes no damage of its own");
    auto on = Switch(call, player->god);
    if (!on) return ConsoleReply::Error("usage: god [on|off]");
    player->god = *on;
    return ConsoleReply::Ok(*on ? "god on: hits take no health" : "god off");
}

ConsoleReply Noclip(ConsoleCall& call) {
    std::string error;
    MissionOperator* op = OperatorFor(call, error);
    if (!op) return ConsoleReply::Error(error);
    auto* noclip = op->GetComponent<PlayerNoclip>();
    // A missing component counts as off, so a bare `noclip` on a fresh operator turns it on.
    auto on = Switch(call, noclip && noclip->enabled());
    if (!on) return ConsoleReply::Error("usage: noclip [on|off]");
    // The component is added only when first switched on, and `noclip off` without one adds
    // nothing. Once added it stays, and later calls just switch it.
    if (*on && !noclip) noclip = op->gameObject().AddComponent<PlayerNoclip>();
    if (noclip) noclip->SetEnabled(*on);
    return ConsoleReply::Ok(*on ? "noclip on: fly where you look (Space up, Left Ctrl down, Left Shift faster)"
                                : "noclip off");
}

// Null when the world has no profile service, which is the case when AddGameServices was given no
// profile. Every caller has to test for it.
ProfileStore* Profile(World& world) {
    auto* service = world.GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

ConsoleReply Map(ConsoleCall& call) {
    // True only for exactly two words with the second spelled `night`; `map 3 day` therefore ends
    // in the usage text.
    const bool night = call.args.size() == 2 && call.args[1] == "night";
    // The empty case is split off first because args[0] does not exist then.
    auto level = call.args.empty() ? std::nullopt : ParseConsoleInt(call.args[0]);
    if (!level || call.args.size() > 2 || (call.args.size() == 2 && !night))
        return ConsoleReply::Error("usage: map N [night]");
    const MissionMap* map = FindMissionMap(*level);
    if (!map) {
        std::string levels;
        // The separator is left out while the list is still empty, so it starts with a level and
        // not a comma.
        for (const MissionMap& m : MissionMaps()) levels += fmt::format("{}{} {}", levels.empty() ? "" : ", ", m.levelindex, m.scene);
        return ConsoleReply::Error(fmt::format("level {} has no map; the maps are {}", *level, levels));
    }
    ProfileStore* profile = Profile(call.world);
    if (!profile) return ConsoleReply::Error("map: there is no profile to hand the launch keys to the game scene");
    // The scene is loaded by its index, so the list must be longer than that index: index 2 would
    // need at least three scenes.
    if (call.world.sceneList().size() <= size_t(ManagerMenu::kGameScene))
        return ConsoleReply::Error("map: the scene list has no game scene");
    // The keys must be in the profile before the scene loads, since they carry the level and the
    // time of day to it. All refusals come earlier, so a refused `map` leaves the old keys alone.
    ManagerMenu::WriteLaunchKeys(*profile, *level, night ? 1 : 0);
    call.world.LoadScene(ManagerMenu::kGameScene);
    return ConsoleReply::Ok(fmt::format("loading {} ({}) offline; the launch keys are in the profile, as the menu leaves them",
                                        map->scene, night ? "night" : "day"));
}

std::string Listed(const ProfileValue& v) {
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // Text is quoted and the type is named, so the text "5" can be told from the number 5.
            // The last branch takes whatever is neither text nor float, and a new alternative in
            // ProfileValue would be labelled int there.
            if constexpr (std::is_same_v<T, std::string>) return fmt::format("\"{}\" (text)", x);
            else if constexpr (std::is_same_v<T, float>) return fmt::format("{} (float)", x);
            else return fmt::format("{} (int)", x);
        },
        v);
}

ConsoleReply ProfileCommand(ConsoleCall& call) {
    ProfileStore* profile = Profile(call.world);
    if (!profile) return ConsoleReply::Error("profile: this run has no profile");
    const auto& a = call.args;
    if (a.size() == 2 && a[0] == "get") {
        const ProfileValue* v = profile->Find(a[1]);
        if (v) return ConsoleReply::Ok(Listed(*v));
        std::vector<std::string> keys;
        // The keys are gathered only for a name that was not found, to suggest close spellings.
        profile->ForEach([&](std::string_view key, const ProfileValue&) { keys.emplace_back(key); });
        return ConsoleReply::Ok(fmt::format("{} is not set (it reads as 0, 0.0 or \"\"){}", a[1], NearestSuffix(a[1], keys)));
    }
    if (a.size() >= 3 && a[0] == "set") {
        // The value is the rest of the line, so a text keeps its spaces.
        const std::string_view text = ConsoleLineAfter(call.rest, 2);
        const ProfileValue* old = profile->Find(a[1]);
        ProfileValue value;
        // A key keeps the type it has: the game reads it by that type, and another reads as missing.
        if (old && std::holds_alternative<int32_t>(*old)) {
            // A failed parse returns before Set, so the old value stays.
            auto v = ParseConsoleInt(text);
            if (!v) return ConsoleReply::Error(fmt::format("{} holds a whole number, not \"{}\"", a[1], text));
            value = *v;
        } else if (old && std::holds_alternative<float>(*old)) {
            auto v = ParseConsoleFloat(text);
            if (!v) return ConsoleReply::Error(fmt::format("{} holds a number, not \"{}\"", a[1], text));
            value = *v;
        } else if (old) {
            // A key that holds text stays text even when the new value looks like a number: 12 is
            // stored as "12".
            value = std::string(text);
        } else if (auto i = ParseConsoleInt(text)) {
            // A new key takes the first reading that fits: 7 becomes an int, 7.5 a float, anything
            // else text. With the float test first, 7 would become a float.
            value = *i;
        } else if (auto f = ParseConsoleFloat(text)) {
            value = *f;
        } else {
            value = std::string(text);
        }
        profile->Set(a[1], value);
        return ConsoleReply::Ok(fmt::format("{} = {}, kept in the profile", a[1], Listed(value)));
    }
    return ConsoleReply::Error("usage: profile get KEY, or profile set KEY VALUE");
}

// Without a room service the answer is false, the same as being out of a room, and mayChange then
// allows every object.
bool InRoom(World& world) {
    auto* rooms = world.GetService<net::RoomService>();
    return rooms && rooms->client().InRoom();
}
} // namespace

void AddGameConsoleCommands(Console& console) {
    World& world = console.world();
    console.isOnline = [&world] { return InRoom(world); };
    console.isHost = [&world] { return IsHostPeer(world); };
    console.mayChange = [&world](const GameObject& go) {
        if (!InRoom(world)) return true;
        // The climb starts at the object itself and stops at the first view it meets, so a child
        // without a view of its own is judged by its nearest networked parent.
        for (const Transform* t = &go.transform(); t; t = t->parent())
            if (auto* view = t->gameObject().GetComponent<net::NetworkView>()) return view->IsMine();
        // Not networked: a scene object, which the host acts for.
        return IsHostPeer(world);
    };
    console.Add({"tp", "tp X Y Z [YAW PITCH]", "places the local operator (metres; degrees)", ConsoleScope::Objects,
                 Teleport, nullptr});
    console.Add({"kit", "kit [on|off]", "the developer kit: every gadget, 100 of each, on its own key",
                 ConsoleScope::Objects, Kit, nullptr});
    console.Add({"god", "god [on|off]", "the local operator's hits take no health", ConsoleScope::Objects, God, nullptr});
    console.Add({"noclip", "noclip [on|off]", "the local operator flies through walls", ConsoleScope::Objects, Noclip,
                 nullptr});
    console.Add({"map", "map N [night]", "plays map N offline (writes the launch keys, as the menu does)",
                 ConsoleScope::Offline, Map, nullptr});
    console.Add({"profile", "profile get|set KEY VALUE", "reads a profile key, or writes one into the profile",
                 ConsoleScope::Reads, ProfileCommand,
                 [](Console& c, size_t index, std::string_view prefix, std::vector<std::string>& out) {
                     // The index counts words after the command's name: 0 offers get and set, 1
                     // the stored keys, and later words, the value, get no suggestions.
                     if (index == 0) {
                         for (const char* w : {"get", "set"})
                             if (std::string_view(w).substr(0, prefix.size()) == prefix) out.push_back(w);
                     } else if (index == 1) {
                         if (ProfileStore* p = Profile(c.world()))
                             p->ForEach([&](std::string_view key, const ProfileValue&) {
                                 // A key shorter than the prefix yields just itself from substr
                                 // and fails to match; an empty prefix matches every key.
                                 if (key.substr(0, prefix.size()) == prefix) out.emplace_back(key);
                             });
                     }
                 }});
}

} // namespace kestrel
