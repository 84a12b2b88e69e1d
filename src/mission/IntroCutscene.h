#pragma once
// Plays the intro of a mission on a cutscene set the mission controller has moved to the map's
// cutscene position: the helicopter that flies in and puts the squad down on ropes, the crash, the
// plane, the ship, and the short scenes of the clinic, the restaurant, the subway and the tutorial.
// Each intro is a state of the set's animators; the states' clips last the map's intro delay and hide
// the set at their end. A player who has watched an intro once may skip it with a key or a tap; the
// mission's own delay still runs, under a card with the map's name.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;
class Animator;
class GameObject;
class Manager;
struct MissionMap;
class UiImage;
class UiText;
enum class IntroKind;

class IntroCutscene final : public Component {
public:
    /// Requests: helicopter insertion; plane, ship and crash intros. Cleared when served.
    bool Play = false;
    bool PlayPlaneCutscene = false;
    bool PlayShipCutscene = false;
    bool PlayCrashCutscene = false;

    /// The cutscene set; hidden on creation, shown by each intro.
    Ref<GameObject> IntroCutsceneObject;
    /// The main cutscene animation (camera, helicopter, the set's pieces).
    Ref<Animator> Cutscene;
    /// The other squad members in the helicopter.
    Ref<Animator> Player2, Player3, Player4;
    /// The first-person arms of the cutscene.
    Ref<Animator> PlayerArm;
    /// The hostile with the rocket launcher (crash).
    Ref<Animator> enemyRPG;
    /// Flash effect created at the player when the crash flashes it.
    PrefabRef flashparticle;
    /// The teammate in the clinic intro.
    Ref<Animator> AllyClinic;
    /// The mission controller, found on creation.
    Ref<Manager> manager;

    /// Card over the screen once an intro is skipped, with the map's name, until the delay ends.
    Ref<UiImage> fadePanel;
    Ref<UiText> titleText;
    /// Shown while an intro the player has seen before may be skipped.
    Ref<UiText> skipHint;

    /// The intro being shown ("" when none), seconds since it began, and whether it was skipped.
    std::string playing;
    float elapsed = 0.0f;
    bool skipped = false;

    void StartClinicCutscene();
    void StartRestoCutscene();
    void StartSubwayCutscene();
    void StartTutorialCutscene();
    /// Scheduled by the crash intro.
    void CoverEyes();
    void PlayerFlash();
    /// Called from the set's animation (through `IntroAnimator`) as the operator takes the rope.
    void RappelDown();
    /// Ends the intro on screen now; the mission's delay before placing the operator still runs.
    void Skip();

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<IntroCutscene>& t);

    /// Bit of `kind` in the profile's mask of intros already watched.
    static int32_t SeenBit(IntroKind kind);

private:
    /// Shows the set (when `show`) and starts the intro's bookkeeping: seen, skippable, its length.
    void Begin(IntroKind kind, bool show);
    void HideSet();
    /// The map being played (by the mission controller's level index), or null.
    const MissionMap* Map() const;
    float Length() const;

    bool skippable_ = false;
};

} // namespace kestrel
