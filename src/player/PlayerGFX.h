#pragma once
// A player's avatar, on every peer: on the owner's peer it hides the body and runs the operator; on
// every other peer it is the third-person body with the name tag, the current gun, and the gestures,
// shots, shield and downed pose the owner's actions produce. It is the endpoint of the player's
// remote calls. Its pose and animator parameters travel through the player object's TransformSync.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Downable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class Animator;
class AudioSource;
class CapsuleCollider;
class LineRenderer;
class MissionHub;
class Player;
class PlayerHolder;
class RectTransform;
class RenderComponent;
class SoundManager;
class TextMesh;
class UiText;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
class TransformSync;
enum class RpcTarget : uint8_t;
}

class PlayerGFX final : public Component, public Downable {
public:
    /// Root of the player object.
    Ref<PlayerHolder> playerHolder;
    /// The operator behind this avatar (runs on the owner's peer only).
    Ref<Player> player;
    /// Layer 0 body, layer 1 upper body and gestures, layer 2 further overlay.
    Ref<Animator> GFXAnim;
    /// Animator controllers for a primary and a secondary gun.
    std::string animRifle, animPistol;
    /// The skinned body.
    Ref<GameObject> GFXMesh;
    /// Body parts hidden for the owner.
    std::vector<Ref<RenderComponent>> OtherGFX, OtherSkinnedGFX;
    /// Scaled to 0 for the owner so the camera does not see inside the body.
    Ref<GameObject> Chest;
    /// The avatar's collider: off for the owner, on elsewhere.
    Ref<CapsuleCollider> cc;
    Ref<MissionHub> m;
    Ref<GameObject> MuzzlePos, MuzzlePosPistol, currentMuzzle;
    /// The animated body's local position at rest and at the height of a kick.
    Vec3 inipos_GFX, kickPos_GFX;
    /// The operator's controller object (camera rig, first-person gun, heads-up display).
    Ref<GameObject> Controller;
    /// The body collider: layer 27 while standing, 28 while down.
    Ref<GameObject> PlayerCollider;
    Ref<GameObject> nametag;
    Ref<TextMesh> Name;
    /// Third-person gun models and laser origins, by gun index.
    std::vector<Ref<GameObject>> CurrentWeapon;
    std::vector<Ref<GameObject>> laserStarts;
    Ref<LineRenderer> Laser;
    Ref<net::NetworkView> netView;
    /// Mirrored from the owner's gun.
    bool IsShoot = false, IsAim = false, IsPointAim = false;
    /// Seconds between mirrored shots.
    float fireRate = 0.1f;
    float fire_timer = 0.0f;
    /// Sound index of the current gun (8 is the shotgun).
    int32_t gunSoundIndex = 0;
    bool Downed = false, Reloading = false;
    /// Revive target, shown on the other peers while the avatar is down.
    Ref<GameObject> ReviveCollider_;
    Ref<SoundManager> footstepAudio;
    Ref<GameObject> blobShadow;
    /// The hook line seen by others.
    Ref<LineRenderer> lineRend;
    Ref<GameObject> startpos;
    Vec3 endpos;
    /// The command marker.
    Ref<RectTransform> NotificationUI;
    Ref<UiText> NotificationUIText;
    Vec3 currentPingPos;
    bool HasPing = false;
    Ref<Player> localPlayer;
    /// The shield's collider, tagged "RiotShield".
    Ref<GameObject> RiotShieldCollider;
    /// Shown while the animator bool "Reviving" is set.
    Ref<GameObject> Adrenaline_Revive;
    Ref<AudioSource> source;
    std::string doorBangSound, wooshKick;
    int32_t primary = 0, secondary = 0;
    bool onPrimary = true;
    int32_t curGunindex = 0;
    bool Kicking = false, kickSoundPlayed = false;
    float lerp_kick = 0.0f;
    float stepTimer = 0.0f;
    /// Animator parameters carried by the player object's sync, owner to the others.
    std::vector<std::string> syncedFloats{"moveX", "moveY", "chestLook", "lean"};
    std::vector<std::string> syncedBools{"InAir", "Reviving"};

    /// Shots shown by this avatar (others' screens), for the debug console and tests.
    int32_t shotsShown = 0;
    /// Door-bang sounds played: one per kick that moved something.
    int32_t doorBangs = 0;
    /// Kick and vault gestures played, tracers shown and footsteps heard from this avatar.
    int32_t kicks = 0, vaults = 0, tracersShown = 0, footsteps = 0;
    /// Where the command marker stands on screen, pixels, while shown.
    Vec2 markerScreen;

    // --- Owner's operations (each sends its remote call) ---
    void WeaponSwitchSetup();
    void SetGunVariables(float rate, int32_t gunsound); // the loadout's gun change in the start room will call it
    void WeaponSwitchAnim();
    void WeaponSwitch(bool OnPrimary, float firerate, int32_t gunsound);
    void KickAnim();
    void DoorBangSound();
    // The rope and the grappling hook will call these three.
    void HookStart(const Vec3& point);
    void HookEnd();
    void ShootGrapple();
    void Place();
    void Vault();
    void Detonate(); // the breach charges' detonator will call it
    void Reload();
    // The gadgets (throwables, the knife, the riot shield, the drone's phone) will call these six.
    void ThrowAnimationGFX();
    void KnifeAnimationGFX();
    void OpenShield();
    void RiotShieldOpen();
    void RiotShieldClose();
    void GFXON();
    void GFXOFF();
    /// Damage to this player from any peer; applied on the owner's.
    void TakeDamage(int32_t damage);
    void DownedGFX();
    /// A teammate revived this player; runs on the owner's peer.
    void GetRevived();
    void ReviveGFX();
    void GFXDisable();
    void OpenNotificationUI(const Vec3& position, int32_t index); // teammate commands will call it

    // --- Remote-call handlers ---
    void WeaponSetupRPC(int32_t primaryIndex, int32_t secondaryIndex);
    void SetFireRateRPC(float rate, int32_t gunsound);
    void WeaponSwitchAnimRPC();
    void WeaponSwitchRPC(bool OnPrimary, float firerate, int32_t gunsound);
    void KickAnimRPC();
    void DoorBangSoundRPC();
    void IsShootTrue();
    void IsShootFalse();
    void IsAimTrue();
    void IsAimFalse();
    void IsPointAimTrue();
    void IsPointAimFalse();
    void HookStartRPC(const Vec3& point);
    void HookEndRPC();
    void ShootGrappleRPC();
    void PlaceRPC();
    void VaultRPC();
    void DetonateRPC();
    void ReloadRPC();
    void ThrowAnimationGFXRP();
    void KnifeAnimationGFXRP();
    void OpenShieldRPC();
    void RiotShieldOpenRPC();
    void RiotShieldCloseRPC();
    void PhoneOpenRPC();
    void PhoneCloseRPC();
    void TakeDamageRPC(int32_t damage);
    void DownedRPC();
    void GetReviveRPC();
    void ReviveRPC();
    void GFXOff();
    void OpenNotificationUIRPC(const Vec3& position, int32_t index);

    // --- Other operations ---
    void Naming(const std::string& name);
    void SetName();
    void LayerBack();
    void StopKick() { Kicking = false; }
    void KickSound();
    /// Throws every kickable body in front away from the avatar.
    void ForceKick();
    void Shoot();
    void NotificationUpdate();
    void CloseNotification() { HasPing = false; }
    void FinishReload() { Reloading = false; }

    /// The player behind it is down (the mission's failure check, common/Downable.h).
    bool IsDown() const override { return Downed; }
    /// This peer owns the player object.
    bool IsMine() const;
    /// The remote call running now comes from the player object's owner (or from no peer at all).
    /// The avatar's mirrored state is the owner's to change: anyone else's call is refused.
    bool FromOwner() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    static void Reflect(TypeInfo<PlayerGFX>& t);

private:
    void Send(const char* method, net::RpcTarget target);
    void SetupOwner();
    void SetupOther();
    void MirrorGun();
    void SyncAnimator();
    void PlayLayer(const char* state, int layer);
    static void PlaceOnScreen(RectTransform& marker, Vec2 pixels);
    std::string givenName_;
    /// What a kick found; its own list, as the bang it sets off runs overlap queries of its own.
    std::vector<Ref<Collider>> kicked_;
    /// This peer's operator, found when a laser first needs it.
    Ref<Player> localOperator_;
    /// The mirrored gun flags last sent, so a call goes only on a change.
    bool sentShoot_ = false, sentAim_ = false, sentPointAim_ = false;
};

} // namespace kestrel
