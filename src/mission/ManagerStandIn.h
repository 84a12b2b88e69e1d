#pragma once
// Stand-in for the mission controller until the mission flow brings the real `Manager`: only what the
// level holder, the networked level objects, the intelligence bags and the connection status read or
// call of it. Members keep the controller's names, so replacing this type is a rename of the type.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/render/RenderSettings.h"

namespace kestrel {

class LevelHolder;
class PlayerStandIn;
template <class T> class TypeInfo;

class ManagerStandIn final : public Component {
public:
    /// The loaded map's description; the level holder registers itself here.
    Ref<LevelHolder> levelholder;
    /// Level index of the current map; `DetectMap` replaces it with the level holder's.
    int32_t levelindex = 0;
    /// 0 day, 1 night.
    int32_t nightmode = 0;
    /// Night sky.
    SkyMaterial NightMaterial = SkyMaterial::Night();
    /// The mission is running.
    bool gameStart = false;
    bool EliminationMode = false;
    int32_t EnemiesKilled = 0;
    /// Hostiles present after set-up.
    int32_t EnemiesKilledNeeded = 0;
    int32_t BagsCollected = 0;
    /// Intel bags present after set-up.
    int32_t BagsNeeded = 0;
    /// The local operator, registered by it.
    Ref<PlayerStandIn> player;
    /// Banner text shown now, and seconds it stays.
    std::string notificationText;
    float notificationSeconds = 0.0f;
    /// Names played on the shared sound player, oldest first (the audio issue plays them for real).
    std::vector<std::string> soundsPlayed;
    int32_t detectMapCalls = 0;

    /// Reads the registered map's objectives: the level index, and on elimination maps the hostiles
    /// and bags left once the host's set-up has removed each list's division.
    void DetectMap();
    void NotificationOpen(const std::string& text, float seconds);
    /// The shared sound player (`audioManager`), by sound name.
    void PlaySound(const std::string& name) { soundsPlayed.push_back(name); }

    static void Reflect(TypeInfo<ManagerStandIn>& t);
};

} // namespace kestrel
