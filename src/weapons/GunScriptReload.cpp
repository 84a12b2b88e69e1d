// The gun's two reloads (by magazine, and round by round for the shotgun and the bolt rifle) and the
// held-R magazine check with its worded answer.
#include "common/MissionHub.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"
#include "platform/fx/Tweens.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "weapons/GunScript.h"

namespace kestrel {

namespace {
/// Holding R longer than this checks the magazine instead of reloading.
constexpr float kMagCheckPress = 0.3f;
/// Seconds a round takes to go in, and the closing motion after the last.
constexpr float kRoundSeconds = 0.5f, kRoundCloseSeconds = 1.0f;
}

std::string_view GunScript::MagazineWord(float loaded, float size) {
    // Compared in double precision, so that a fraction of the size that lands on a whole number of
    // rounds counts as reached.
    const double e = loaded, c = size;
    if (e >= c) return "Full";
    if (e >= 0.8 * c) return "Mostly full";
    if (e >= 0.5 * c) return "More than half";
    if (e >= 0.2 * c) return "Less than half";
    if (e > 1.0) return "Almost finished";
    if (e == 1.0) return "Last Bullet";
    return "Finished";
}

void GunScript::MagazineReload() {
    const InputState& in = world().input();
    Player* p = player.get();
    const bool noGunAction = p && p->noGunAction;
    const bool wants = ReloadInput || (in.GetButtonDown("Fire1") && currentammo == 0.0f);
    if (!wants || Reloading || magazines <= 0 || noGunAction) return;
    Aiming = PointAim = false;
    Reloading = true;
    reloadFull = false;
    if (currentammo > 0.0f) {
        Invoke("ReloadAmmo", ReloadAmmoDuration);
        reloadAmmoPending_ = true;
        Invoke("FinishReload", ReloadDuration);
        CrossFade("reload", 0.1f);
        PlayNamed(ReloadSound);
    } else {
        reloadFull = true;
        Invoke("ReloadAmmo", ReloadAmmoDuration);
        reloadAmmoPending_ = true;
        Invoke("FinishReload", ReloadFullDuration);
        CrossFade("reloadfull", 0.1f);
        PlayNamed(ReloadNoAmmoLeftSound);
    }
    ShowTopBullet();
    // The avatar mirrors the reload on every peer.
    if (PlayerGFX* avatar = p ? p->playerGFX.get() : nullptr) avatar->Reload();
}

void GunScript::ReloadAmmo() {
    reloadAmmoPending_ = false;
    magazines -= 1;
    // The round in the chamber stays after a reload with rounds left; the rest of the old magazine goes.
    currentammo = reloadFull ? MagazineSize : MagazineSize + 1.0f;
    if (GameObject* top = topBulletObject.get()) top->SetActive(true);
}

void GunScript::FinishReload() {
    Reloading = false;
}

void GunScript::RoundReload() {
    Player* p = player.get();
    if (ReloadInput && !Reloading && magazines > 0 && currentammo < MagazineSize) {
        reloadBullet = false;
        Aiming = PointAim = false;
        Reloading = true;
        if (p) p->lean_left = p->lean_right = false;
        CrossFade("reloadfull", 0.1f);
        reload_first = false;
    }
    if (currentammo < MagazineSize && Reloading && magazines > 0 && !reloadBullet) {
        reloadBullet = true;
        if (reload_first) PlayState("reloadfull");
        reload_first = true;
        PlayNamed(ReloadNoAmmoLeftSound);
        Invoke("ShotgunReload", kRoundSeconds);
    }
    if ((currentammo >= MagazineSize || magazines < 1) && Reloading && !LayerZeroIn("reload") &&
        !IsInvoking("ShotgunReloadFinish")) {
        PlayNamed(ReloadSound);
        PlayState("reload");
        Invoke("ShotgunReloadFinish", kRoundCloseSeconds);
    }
}

void GunScript::ShotgunReload() {
    reloadBullet = false;
    magazines -= 1;
    currentammo += 1.0f;
}

void GunScript::ShotgunReloadFinish() {
    Reloading = false;
}

void GunScript::MagCheckUpdate(float dt) {
    ReloadInput = false;
    const InputState& in = world().input();
    const Player* p = player.get();
    const bool noGunAction = p && p->noGunAction;
    if (in.GetKey(KeyCode::R) && CanMagCheck && !Reloading && !noGunAction && !Aiming)
        magCheckInputTimer += dt;
    else
        magCheckInputTimer = 0.0f;
    if (magCheckInputTimer > kMagCheckPress && !CheckMagInput) {
        CheckMagInput = true;
        CrossFade(MagCheckReverse ? "reload" : "reloadReverse", 0.1f);
        Reloading = true;
        ShowTopBullet();
    }

    if (CheckMagInput && CanMagCheck)
        magCheckTimer += dt;
    else
        magCheckTimer = 0.0f;
    // Where the hands hold the open magazine, in seconds of the 30-frame clips.
    const float hold = MagCheckReverse ? (checkClipLength - 5.0f) / 30.0f
                                       : (reloadClipLength - checkClipLength - 5.0f) / 30.0f;
    if (magCheckTimer > hold && !Tweening && CanMagCheck) {
        Tweening = true;
        Animator* animator = anim.get();
        const float from = animator ? animator->speed : 1.0f;
        tweener = Tweens::Of(world()).Value(*this, from, 0.0f, 0.5f, [this](float v) {
            if (Animator* an = anim.get()) an->speed = v;
        });
        Invoke("FinishMagCheck", 1.0f);
    }
    if (in.GetKeyUp(KeyCode::R) && !CheckMagInput) ReloadInput = true;
}

void GunScript::FinishMagCheck() {
    magCheckInputTimer = magCheckTimer = 0.0f;
    CheckMagInput = Tweening = false;
    if (tweener != 0) Tweens::Of(world()).Cancel(tweener);
    tweener = 0;
    if (Animator* animator = anim.get()) {
        animator->speed = 1.0f;
        if (MagCheckReverse)
            animator->Play("reloadReverse", 0, (reloadClipLength - checkClipLength + 12.0f) / 120.0f);
        else
            animator->Play("reload", 0, checkClipLength / 60.0f);
    }
    if (MissionHub* m = manager.get()) m->NotificationOpen(std::string(MagazineWord(currentammo, MagazineSize)), 1.0f);
    Invoke("CancelReload", 0.5f);
}

} // namespace kestrel
