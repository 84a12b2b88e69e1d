/*
 * Steers the autoplay operator's dealings with its teammate and with surrendered hostiles. Orders
 * and arrests go out as key taps through the hands, while a revive is returned as a wish for the
 * caller to walk out. Orders, revives and counts share one teammate lookup, which also copies the
 * shot and hit numbers so that they outlast the teammate.
 */
#include "demo/autoplay/AutoplayTeammate.h"

#include "ai/AllyAI.h"
#include "ai/EnemyAI.h"
#include "common/DetectObstruction.h"
#include "demo/autoplay/OperatorHands.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "player/Player.h"

namespace kestrel {

namespace {
/// Seconds into the clearing before it sends the teammate ahead, and how long it holds there.
constexpr double kHoldAfter = 8.0;
constexpr double kHoldFor = 8.0;
/// Seconds between knife taps.
constexpr double kKnifeEvery = 0.6;
} // namespace

// Once an ally is found the player is not asked for it again. The counts are copied before the
// death test, so a dead teammate that still exists yields its last numbers.
AllyAI* AutoplayTeammate::teammate() const {
    if (!placed_) {
        Player* op = Player::LocalIn(world_);
        if (op && op->Ally) {
            ally_ = op->Ally;
            placed_ = true;
        }
    }
    AllyAI* a = ally_.get();
    if (a) {
        shots_ = a->shotsFired;
        hits_ = a->hits;
    }
    return a && !a->Dead ? a : nullptr;
}

int AutoplayTeammate::shots() const {
    teammate();
    return shots_;
}

int AutoplayTeammate::hits() const {
    teammate();
    return hits_;
}

void AutoplayTeammate::Command(Player* player, OperatorHands& hands, bool fighting, double now) {
    AllyAI* ally = teammate();
    if (!player || !ally || ally->Downed || player->IsAction || player->Downed) return;
    // Fighting time counts towards the delay: first reached at 10 s with a fight until 20 s, the
    // hold order goes out at the first quiet call after the fight.
    if (clearingSince_ < 0.0) clearingSince_ = now;
    if (fighting) return;
    if (heldAt_ < 0.0 && now - clearingSince_ > kHoldAfter) {
        // The view looks along the way ahead: the teammate goes to hold it.
        heldAt_ = now;
        ++orders_;
        hands.Tap(KeyCode::U);
        log::Info("autoplay: teammate sent ahead to hold at {:.2f} s", now);
        return;
    }
    if (heldAt_ >= 0.0 && !followed_ && now - heldAt_ > kHoldFor) {
        followed_ = true;
        ++orders_;
        hands.Tap(KeyCode::O);
        log::Info("autoplay: teammate called back to follow at {:.2f} s", now);
    }
}

TeammateWish AutoplayTeammate::Revive(Player* player, const Vec3& feet, double now) {
    (void)now;
    TeammateWish w;
    AllyAI* ally = teammate();
    const bool down = ally && ally->Downed;
    // The old flag is read before it is overwritten; a teammate lost while down is null here and
    // adds no revive.
    if (wasDown_ && !down && ally) ++revives_;
    wasDown_ = down;
    if (!down || !player || player->Downed || player->Revives <= 0) return w;
    w.busy = true;
    w.walkTo = ally->transform().position();
    w.arrive = 0.6f;
    (void)feet;
    return w;
}

void AutoplayTeammate::Arrest(Player* player, OperatorHands& hands, double now) {
    // After a tap at 5.0 s, a call at 5.5 s does nothing.
    if (!player || player->IsAction || now - knifeAt_ < kKnifeEvery) return;
    const DetectObstruction* reach = player->KnifeDetect.get();
    if (!reach) return;
    for (const Ref<GameObject>& entry : reach->Object) {
        const GameObject* obj = entry.get();
        const EnemyAI* ai = obj ? obj->GetComponentInParent<EnemyAI>() : nullptr;
        if (ai && ai->IsSurrender && !ai->IsHandCuffed) {
            knifeAt_ = now;
            hands.Tap(KeyCode::V);
            return;
        }
    }
}

} // namespace kestrel
