#pragma once
// The mission controller as the rest of the game sees it: the shared layer masks, the objective
// counters the features raise, the mission's state flags, the operator's kit, and the few operations
// any feature may ask of the mission (a notification, a named sound, the operator's downing). The
// controller itself (`Manager`, in mission/) derives from this; features find it with
// `FindObjectOfType<MissionHub>()` and never include the controller. Everything else the mission does
// stays behind this face.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/ClassObject.h"
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class AudioManager;
class GameObject;
class MissionOperator;
class UiText;

class MissionHub : public Component {
public:
    /// Developer kit: every gadget on fixed keys.
    bool TestingAbilities = false;
    /// The shared named-sound player other components borrow.
    Ref<AudioManager> audioManager;
    /// The knife touch button, recoloured by the operator.
    Ref<GameObject> knife;
    /// Kick prompt, hidden at creation and shown by the operator.
    Ref<GameObject> Kick;
    /// Teammate command buttons.
    std::vector<Ref<GameObject>> Commands;
    /// Labels of the teammate's two gadgets.
    Ref<UiText> Gadget1, Gadget2;
    /// Holder of the player objects; destroyed when leaving for the menu.
    Ref<GameObject> GlobalParent;
    /// The mission is running.
    bool gameStart = false;
    bool GameStarted = false;
    /// The mission has ended (extracted or failed): the fighting is over.
    bool GameEnd = false;
    /// Hostiles killed or arrested.
    int32_t EnemiesKilled = 0;
    /// Hostiles arrested (also counted in EnemiesKilled).
    int32_t EnemiesArrested = 0;
    /// Surrendered or arrested hostiles killed anyway.
    int32_t EnemiesSurrenderedKilled = 0;

    // Shared physics masks read by the operator, guns, hostiles and the teammate.
    LayerMask KnifeCheckLayerMask;
    LayerMask WallFloorGlassAllSolids;
    LayerMask WallFloorOpaqueOnly;
    LayerMask EnemyMainLayer;
    LayerMask WallFloorEnemyCollider;
    LayerMask PlayerHeadLayer;

    /// 0 day, 1 night.
    int32_t nightmode = 0;
    /// The local operator; registers itself at its start. The mission drives it through this face only.
    Ref<MissionOperator> player;
    /// Operator classes, in the menu's order.
    std::vector<ClassObject> classes;

    /// Loads the local operator's class health and gadget slots.
    virtual void UpdateAbilities() = 0;
    /// The local operator has started: choose (host) or wait for (others) the map.
    virtual void SetMap() = 0;
    /// The local operator went down.
    virtual void GotDowned() = 0;
    /// Shows the banner with `text` for `seconds`.
    virtual void NotificationOpen(std::string_view text, float seconds) = 0;
    virtual void CrosshairActivate(bool active) = 0;
    /// Refreshes the ability slots' amounts from the operator's kit; called at once after a gadget is used.
    virtual void AbilityAmountCheck() = 0;
    /// Plays a named sound on the shared sound player, when there is one.
    virtual void PlaySound(const std::string& name) = 0;
    /// Ground probe: straight down from point + normal for 10 units against the opaque walls and floors;
    /// the hit point, or `point` when nothing is below. The breach charges will place themselves with it.
    virtual Vec3 RaycastEstimate(const Vec3& point, const Vec3& normal) const = 0;
};

} // namespace kestrel
