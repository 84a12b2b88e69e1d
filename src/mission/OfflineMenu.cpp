/*
 * Starts an offline mission from a menu button: the launch keys go into the profile first and the
 * game scene is loaded after, because that scene reads its level and mode from those keys.
 */
#include "mission/OfflineMenu.h"

#include "frontend/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel {

void OfflineMenu::Reflect(TypeInfo<OfflineMenu>& t) {
    t.field("levelindex", &OfflineMenu::levelindex, 0);
    t.field("nightmode", &OfflineMenu::nightmode, 0).doc("0 day, 1 night");
    t.invokable("Play", &OfflineMenu::Play);
}

void OfflineMenu::WriteLaunchKeys(ProfileStore& profile, int32_t level, int32_t night) {
    // This value makes OfflineConnection choose its offline path.
    profile.SetInt(profile_keys::Offline, 1);
    profile.SetInt(profile_keys::CurrentLevelIndex, level);
    profile.SetInt(profile_keys::NightMode, night);
    // Written even though it is zero, to replace what an earlier launch left.
    profile.SetInt(profile_keys::QuickPlay, 0);
}

void OfflineMenu::Play() {
    if (auto* profile = world().GetService<ProfileStoreService>()) WriteLaunchKeys(profile->store(), levelindex, nightmode);
    else log::Warning("menu: no profile store; the game scene starts with what it finds");
    world().LoadScene(kGameScene);
}

} // namespace kestrel
