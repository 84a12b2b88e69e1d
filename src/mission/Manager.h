#pragma once
// The mission controller of the game scene, and the hub the rest of the game reaches: it chooses and
// loads the map, runs the start room, starts the mission on every peer, places the operator and the
// teammate, counts the objectives, offers extraction, ends the mission and pays for it. It also lends
// the shared layer masks, the notification banner, the ground probe and the named-sound player.
//
// A second instance lives in the menu scene with `Menu` set; it only lends its gadget icons there.
#include <string>
#include <string_view>
#include <vector>

#include "common/MissionHub.h"
#include "common/OperatorKit.h"
#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/render/RenderSettings.h"

namespace kestrel {

class AudioManager;
class Collider;
class DetectObstruction;
enum class IntroKind;
class LevelHolder;
class Downable;
class ShowStatusWhenConnecting;
class TextMesh;
class TouchButtonAnimator;
class Transform;
class UiText;
struct RaycastHit;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Manager final : public MissionHub {
public:
    /// The menu-scene instance: creation does nothing.
    bool Menu = false;
    /// Developer switch: no intro cutscene and no delays before placing the operator.
    bool DisableCutscene = false;
    Ref<GameObject> pause;
    Ref<GameObject> ExtractNowButton;
    /// Root of the on-screen touch controls.
    Ref<GameObject> touchHUD;
    Ref<GameObject> Notification;
    Ref<UiText> NotificationText;
    /// On at creation, off when the mission starts.
    Ref<GameObject> StartingRoomLight;
    /// The start room's volume, watching players.
    Ref<DetectObstruction> detectPlayerStartRoom;
    /// Connection status; its `players` is the room's player count.
    Ref<ShowStatusWhenConnecting> ssc;
    /// Start-room signs.
    Ref<TextMesh> playersReadytext, mapText, roomcodeText, serverText;
    /// The mission start has begun.
    bool starting = false;
    /// Root of the intro cutscene set.
    Ref<GameObject> CutsceneHolder;
    /// Offer to double the earnings on the report screen.
    Ref<GameObject> AdMoney;
    /// Lines of the mission report.
    Ref<UiText> LevelName, LevelFinishText, MoneyEarned, Kills, Intel_Collected, Mission_Complete,
        Killed_Surrendered_Hostile, Rank;
    /// Rank penalty; nothing in the game sets it.
    bool UsedRevive = false;
    /// Money earned in this mission.
    int32_t moneyEarned = 0;
    Ref<GameObject> LevelFinishScreen;

    /// World position of `CutsceneHolder` per map, by level index.
    std::vector<Vec3> CutscenePositions;
    /// The loaded map's description; registers itself.
    Ref<LevelHolder> levelholder;
    int32_t levelindex = 0;
    SkyMaterial NightMaterial = SkyMaterial::Night();
    /// The AI teammate, hidden at creation.
    Ref<GameObject> AllyObject;
    int32_t class_index = 0;
    /// The two ability slots; their neutral sprite shows the gadget.
    Ref<TouchButtonAnimator> Ability1, Ability2;
    Ref<UiText> Ability1Amount, Ability2Amount;
    Ref<GameObject> Ability1_Button, Ability2_Button;
    /// Gadget icons (sprite names); `Noisemaker` is the tear gas.
    std::string Grenade, Flashbang, EMP, Drone, Minicam, BreachCharge, WallBreachCharge, Noisemaker,
        AdrenalineHealth, RiotShield, ThermalVision, AmmoBag;
    /// This object's network view.
    Ref<net::NetworkView> pv;
    /// Objective progress text.
    Ref<UiText> ProgressBar;
    /// The end was an extraction.
    bool LevelComplete = false;
    /// Enables the progress text and the extract offer, as elimination maps do.
    bool IntelMode = false;
    int32_t BagsCollected = 0;
    /// Intel bags left after set-up.
    int32_t BagsNeeded = 0;
    bool EliminationMode = false;
    /// Hostiles left after set-up.
    int32_t EnemiesKilledNeeded = 0;
    /// The map's scripted events (their object).
    Ref<GameObject> levelevent;
    /// Found by the "canvas_crosshair" tag.
    Ref<GameObject> crosshair;
    /// The local operator has been placed on the map.
    bool PlayerOnLevel = false;
    /// The tutorial was finished.
    bool tutorial = false;

    /// Orders ray hits by distance of their points from a target, nearest first.
    class RaycastSorter {
    public:
        explicit RaycastSorter(const Transform& target);
        bool operator()(const RaycastHit& a, const RaycastHit& b) const;

    private:
        Vec3 origin;
    };
    /// Orders colliders by distance of their objects from a target, nearest first.
    class ColliderSorter {
    public:
        explicit ColliderSorter(const Transform& target);
        bool operator()(const Collider* a, const Collider* b) const;

    private:
        Vec3 origin;
    };

    // --- Operations other components call ---
    void UpdateAbilities() override;
    void SetMap() override;
    void DetectMap();
    void SpawnAlly(GameObject* spawn);
    void ExtractNow();
    void GotDowned() override;
    void PlayersCoverEyes();
    void NotificationOpen(std::string_view text, float seconds) override;
    void NotificationClose();
    void CrosshairActivate(bool active) override;
    /// Ground probe: straight down from point + normal for 10 units against the opaque walls and floors;
    /// the hit point, or `point` when nothing is below.
    Vec3 RaycastEstimate(const Vec3& point, const Vec3& normal) const override;
    void Pause();
    void MainMenu();
    void MainMenuNow();
    void MainMenuCancel();
    void RestartNow();
    void DoubleMoney();
    /// Plays a named sound on the shared sound player, when there is one.
    void PlaySound(const std::string& name) override;

    // --- The mission's own steps (scheduled by name or sent as remote calls) ---
    void LoadMap();
    /// Host: the start room is occupied or the room is full.
    void StartLevel();
    void StartLevel2();
    /// Every peer: the mission starts; the operator is placed once the map's intro has run.
    void MovetoLevelStart();
    void MoveToLevelStart2();
    void SetFog();
    void TakeOutGun();
    void OpenNightVision();
    void AbilityAmountCheck() override;
    /// Host: ends the mission as failed on every peer.
    void MissionFailed();
    void MissionFinish();
    void StartingSoonRPC();
    void PlayersCoverEyesRPC();
    void GotDownedRPC();
    void GotDownedRPCAll();
    void MissionFailedRPC();

    /// A peer that is not the host found no usable map in the room's properties and waits for them.
    bool waitingForMap() const { return waitingForMap_; }

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<Manager>& t);

private:
    bool waitingForMap_ = false;
    /// The mission stage last written to the event log.
    std::string_view reportedStage_;
    /// The map has been chosen or asked for: a second operator start loads no second map.
    bool mapChosen_ = false;
    /// The last unusable map the room named, warned about once.
    std::string unusableMap_;
    /// The avatars counted when someone is downed, kept so the count allocates nothing.
    std::vector<Downable*> avatarsScratch_;
    /// Players in the room at the last frame; a drop runs the everyone-down check again.
    int playersInRoom_ = 0;
    void CheckDownedWhenSomeoneLeaves();
    /// The profile commit that holds the pay on the report. Until it is durable the money line is
    /// withheld from the screen, so a player never sees money that a crash could take back.
    uint64_t earningsCommit_ = 0;
    bool earningsWithheld_ = false;
    /// Writes the report's money line, drawn once the profile has committed what was just paid.
    void ShowEarningsOnceCommitted(std::string_view text);
    void RevealEarningsOnceCommitted();
    /// This peer chooses the map, starts and fails the mission (offline, or the room's master).
    bool IsHost() const;
    bool IsOffline() const;
    /// The remote call running now came from the host (or is no remote call at all); the start and
    /// the failure are the host's to send, and a call of them from anyone else is ignored.
    bool FromHost(const char* method) const;
    /// Reads the room's "roomIndex" and "night"; false while either is missing or unusable.
    bool ReadRoomMap();
    /// Every gadget 100 on a fixed key of its own, so any gadget can be tried on any map.
    static OperatorKit DeveloperKit();
    /// Asks the scene's intro, if it has one, to play the map's intro.
    void RequestIntro(IntroKind kind);
    void RefreshSlot(TouchButtonAnimator* slot, KeyCode key, const OperatorKit& kit);
    void RefreshSlots(const OperatorKit& kit);
    /// Gives the report's labels and profile keys their room while the map loads.
    void PrepareReport();
    void SetFinishText(const Ref<UiText>& line, std::string_view text);
    void RpcAll(const char* method);
    /// Hands the report just shown to whoever listens (a MissionReportService), if anyone does.
    void PublishReport(std::string_view rank);
    /// Writes the mission's stage to the world's event log when it changed since the last frame.
    void ReportStateChange();
};

} // namespace kestrel
