#pragma once
// Stand-in for the mission controller until the mission subsystem brings the real one: it holds only
// what the detectors, patrol nodes and the operator read of it (the shared layer masks, the kick
// button, the knife button's colour, the operator's registration and a named-sound log). The mission
// issue replaces this type; keep its members named as the controller's.
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class StandInManager final : public Component {
public:
    LayerMask KnifeCheckLayerMask;
    LayerMask WallFloorGlassAllSolids;
    LayerMask WallFloorOpaqueOnly;
    LayerMask EnemyMainLayer;
    LayerMask WallFloorEnemyCollider;
    LayerMask PlayerHeadLayer;
    bool GameStarted = false;
    /// The kick prompt button (a UI object later); shown while something kickable is in reach.
    Ref<GameObject> Kick;
    /// World point the kick button is placed over this frame (screen placement comes with the HUD).
    Vec3 kickAnchor;
    /// Neutral colour of the knife touch button.
    Color knifeColor{1, 1, 1, 1};
    /// Teammate command buttons, hidden when the operator starts.
    std::vector<Ref<GameObject>> Commands;
    /// The local operator, registered by it at start.
    Ref<Component> player;
    int updateAbilitiesCalls = 0;
    int setMapCalls = 0;
    /// Names played on the shared sound player, oldest first (the audio issue plays them for real).
    std::vector<std::string> soundsPlayed;

    void UpdateAbilities() { ++updateAbilitiesCalls; }
    void SetMap() { ++setMapCalls; }
    void PlaySound(const std::string& name) { soundsPlayed.push_back(name); }

    static void Reflect(TypeInfo<StandInManager>& t);
};

} // namespace kestrel
