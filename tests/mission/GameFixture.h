/*
 * Builds a small game scene as JSON and loads it into a MissionPeer, so a test can drive the
 * controller and read back what it writes. GameObjects creates the scene objects and a controller
 * whose fields refer to them by id. StartGame loads that list, adds the operator as a second scene
 * and steps one frame, which must leave the controller holding that operator. StartGame writes no
 * map, so a test that needs one calls WriteMap itself before the controller looks for it.
 */
#pragma once
// The game scene's mission objects for the flow tests: the controller with the texts, signs and
// screens it writes, the start room's pad, the connection status, and the operator that registers
// with the controller the way its start does.
#include <string>
#include <vector>

#include "MissionFixture.h"
#include "mission/Manager.h"
#include "mission/ShowStatusWhenConnecting.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/UiText.h"
#include "player/Player.h"

namespace kestrel::test {

/// Where the start room's pad is; 2 m across.
inline const Vec3 kStartPad{0, 0, -80};

struct GameSpec {
    bool disableCutscene = false;
    bool testingAbilities = false;
    // Rows are found by position: index 0 is Assault with 100 health, index 1 is Heavy with 150.
    // Each row sets only one kind of throwable and leaves the other column out.
    json classes = json::array({{{"Class_Name", "Assault"}, {"Health", 100}, {"Flashbang_Amount", 2}},
                                {{"Class_Name", "Heavy"}, {"Health", 150}, {"Grenade_Amount", 1}}});
};

inline json GameObjects(const GameSpec& g = {}) {
    json objects = json::array();
    const char* texts[] = {"Progress", "BannerText", "LevelName", "FinishText", "MoneyEarned", "Kills", "Intel",
                           "MissionComplete", "Surrendered", "Rank", "Ability1Amount", "Ability2Amount"};
    // Id and name are the same word, so the controller's "#Progress" and a helper's lookup of
    // "Progress" reach the same object. The brace depth matters: one level makes the component
    // object and the next the array around it, and with a level less the list would become a plain
    // object.
    for (const char* t : texts) objects.push_back({{"id", t}, {"name", t}, {"components", {{{"type", "UiText"}}}}});
    for (const char* t : {"Extract", "AdMoney", "StartLight", "Connecting"}) objects.push_back({{"id", t}, {"name", t}});
    // These start hidden, so finding one active later shows that something turned it on.
    for (const char* t : {"Banner", "Report"}) objects.push_back({{"id", t}, {"name", t}, {"active", false}});
    objects.push_back({{"id", "Cutscenes"}, {"name", "Cutscenes"}, {"active", false}});
    // The sprite starts as "OldAbility1" or "OldAbility2", which lets a test tell a replaced icon
    // from an untouched one.
    for (const char* t : {"Ability1", "Ability2"})
        objects.push_back({{"id", t}, {"name", t}, {"components", {{{"type", "TouchButtonAnimator"}, {"neutralSprite", std::string("Old") + t}}}}});
    for (const char* t : {"ReadySign", "MapSign", "CodeSign", "ServerSign"})
        objects.push_back({{"id", t}, {"name", t}, {"components", {{{"type", "TextMesh"}}}}});
    // The trigger reaches 1 m each way from z -80, so an operator at the default z -70 starts
    // about 9 m outside it and has to be moved onto the pad.
    objects.push_back({{"id", "Pad"}, {"name", "Pad"}, {"transform", At(kStartPad)},
                       {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {2, 2, 2}}},
                                       {{"type", "DetectObstruction"}, {"ObjectTagName", "Player"}}}}});
    objects.push_back({{"id", "Status"}, {"name", "Status"},
                       {"components", {{{"type", "ShowStatusWhenConnecting"}, {"connectingObj", "#Connecting"}}}}});
    // A value with "#" refers to the id of an object in this list, so renaming an object means
    // changing it here too. Values without it, such as "Drone", are plain names.
    json manager = {{"type", "Manager"}, {"audioManager", "#Mission"}, {"DisableCutscene", g.disableCutscene},
                    {"TestingAbilities", g.testingAbilities}, {"ProgressBar", "#Progress"},
                    {"ExtractNowButton", "#Extract"}, {"Notification", "#Banner"}, {"NotificationText", "#BannerText"},
                    {"StartingRoomLight", "#StartLight"}, {"detectPlayerStartRoom", "#Pad"}, {"ssc", "#Status"},
                    {"playersReadytext", "#ReadySign"}, {"mapText", "#MapSign"}, {"roomcodeText", "#CodeSign"},
                    {"serverText", "#ServerSign"}, {"CutsceneHolder", "#Cutscenes"}, {"AdMoney", "#AdMoney"},
                    {"LevelName", "#LevelName"}, {"LevelFinishText", "#FinishText"}, {"MoneyEarned", "#MoneyEarned"},
                    {"Kills", "#Kills"}, {"Intel_Collected", "#Intel"}, {"Mission_Complete", "#MissionComplete"},
                    {"Killed_Surrendered_Hostile", "#Surrendered"}, {"Rank", "#Rank"}, {"LevelFinishScreen", "#Report"},
                    {"Ability1", "#Ability1"}, {"Ability2", "#Ability2"}, {"Ability1Amount", "#Ability1Amount"},
                    {"Ability2Amount", "#Ability2Amount"}, {"classes", g.classes},
                    {"Grenade", "Grenade"}, {"Flashbang", "Flashbang"}, {"EMP", "EMP"}, {"Drone", "Drone"},
                    {"Minicam", "Minicam"}, {"BreachCharge", "BreachCharge"}, {"WallBreachCharge", "WallBreachCharge"},
                    {"Noisemaker", "TearGas"}, {"AdrenalineHealth", "Adrenaline"}, {"RiotShield", "RiotShield"},
                    {"ThermalVision", "ThermalVision"}, {"AmmoBag", "AmmoBag"}};
    // The AudioManager sits on the same object as the controller because the controller's
    // audioManager field points at "#Mission".
    objects.push_back({{"id", "Mission"}, {"name", "Mission"},
                       {"components", {{{"type", "NetworkView"}, {"view_id", 1}}, manager, {{"type", "AudioManager"}},
                                       {{"type", "RenderSettings"}}}}});
    objects.push_back(DailyMissions({0, 1, 2}));
    return objects;
}

/// The map scene the controller loads by name, written into the peer's data folder.
inline void WriteMap(MissionPeer& p, MapSpec m) {
    // The spec is taken by value, so clearing this flag leaves the caller's copy as it was.
    m.controller = false;
    p.tw.WriteData("scenes/" + m.name + ".json", json{{"objects", MapObjects(m)}});
}

// Call this only once the game scene is loaded, since the pointer is dereferenced unchecked.
inline Manager& Controller(MissionPeer& p) { return *p.Get<Manager>("Mission"); }
inline std::string Text(MissionPeer& p, const std::string& name) { return p.Get<UiText>(name)->text; }
inline std::string Sign(MissionPeer& p, const std::string& name) { return p.Get<TextMesh>(name)->text; }

/// The local operator, which registers with the controller at its start (its kit, then the map).
inline void AddOperator(MissionPeer& p, Vec3 at = {0, 0, -70}) {
    // Additive keeps the game scene and its controller loaded beside the operator.
    auto r = p.tw.LoadScene(json{{"objects", {Operator(at, true)}}}, "Operator", LoadSceneMode::Additive);
    // A fatal assertion needs a void function and leaves only that function, so after a failure
    // here StartGame still runs on to its own check.
    ASSERT_TRUE(r.ok()) << r.FirstError();
}

/// Loads the game scene, then the operator, and runs the operator's start.
inline void StartGame(MissionPeer& p, const GameSpec& g = {}, Vec3 operatorAt = {0, 0, -70}) {
    p.Load(GameObjects(g), "Game");
    AddOperator(p, operatorAt);
    p.tw.Step(1);
    ASSERT_EQ(Controller(p).player.get(), p.Get<Player>("Operator"));
}

} // namespace kestrel::test
