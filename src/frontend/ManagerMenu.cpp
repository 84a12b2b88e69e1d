#include "frontend/ManagerMenu.h"

#include "common/ProfileKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel {

void ManagerMenu::Reflect(TypeInfo<ManagerMenu>& t) {
    t.field("levelindex", &ManagerMenu::levelindex);
    t.field("nightmode", &ManagerMenu::nightmode).doc("0 day, 1 night");
    t.invokable("Play", &ManagerMenu::Play);
}

void ManagerMenu::WriteLaunchKeys(ProfileStore& profile, int32_t level, int32_t night) {
    profile.SetInt(profile_keys::Offline, 1);
    profile.SetInt(profile_keys::CurrentLevelIndex, level);
    profile.SetInt(profile_keys::NightMode, night);
    profile.SetInt(profile_keys::QuickPlay, 0);
}

void ManagerMenu::Play() {
    if (auto* profile = world().GetService<ProfileStoreService>()) WriteLaunchKeys(profile->store(), levelindex, nightmode);
    else log::Warning("menu: no profile store; the game scene starts with what it finds");
    world().LoadScene(kGameScene);
}

} // namespace kestrel
