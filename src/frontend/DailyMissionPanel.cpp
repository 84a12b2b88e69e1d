/*
 * Fills the three mission slots of the menu and pays finished missions into the profile.
 * MissionLoadMenu does it in a fixed order: progress lines, payout, reward labels, saving the
 * missions, then the balances. The missions belong to MissionManager, and the new balances go both
 * to the profile and to ManagerMenu's working copies, so the two agree.
 */
#include "frontend/DailyMissionPanel.h"

#include <fmt/format.h>

#include "common/ProfileKeys.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MissionManager.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void DailyMissionPanel::Reflect(TypeInfo<DailyMissionPanel>& t) {
    t.field("mission1", &DailyMissionPanel::mission1);
    t.field("mission2", &DailyMissionPanel::mission2);
    t.field("mission3", &DailyMissionPanel::mission3);
    t.field("mission1_Reward", &DailyMissionPanel::mission1_Reward);
    t.field("mission2_Reward", &DailyMissionPanel::mission2_Reward);
    t.field("mission3_Reward", &DailyMissionPanel::mission3_Reward);
    t.invokable("MissionLoadMenu", &DailyMissionPanel::MissionLoadMenu);
}

void DailyMissionPanel::Start() {
    if (MissionManager* missions = MissionManager::Find(world())) missions->MainMenuCall();
}

// An 'M' anywhere in the reward makes it money, anything else counts as gold. "100M" with
// completed 0 gives "<color=#BCEEBF>+100M</color>"; once completed is 1 the amount gives way to
// "Completed" in the same colour.
std::string DailyMissionPanel::GetRewardNew(const std::string& reward, int32_t completed) {
    const bool money = reward.find('M') != std::string::npos;
    const char* colour = money ? "#BCEEBF" : "#FFF079";
    if (completed == 1) return fmt::format("<color={}>Completed</color>", colour);
    return fmt::format("<color={}>+{}</color>", colour, reward);
}

void DailyMissionPanel::MissionLoadMenu() {
    MissionManager* missions = MissionManager::Find(world());
    if (!missions) return;
    const Ref<UiText>* lines[] = {&mission1, &mission2, &mission3};
    const Ref<UiText>* rewards[] = {&mission1_Reward, &mission2_Reward, &mission3_Reward};
    for (int slot = 0; slot < 3; ++slot) {
        const Mission* m = missions->Current(slot);
        if (UiText* line = lines[slot]->get(); line && m)
            line->text = fmt::format("{} ({}/{})", m->missionDesc, m->progress, m->progress_amountNeeded);
    }
    auto* service = world().GetService<ProfileStoreService>();
    ProfileStore* profile = service ? &service->store() : nullptr;
    int32_t money = profile ? profile->GetInt(profile_keys::Money) : 0;
    int32_t gold = profile ? profile->GetInt(profile_keys::Gold) : 0;
    bool paid = false;
    // Rewards add up in the local balances and are written once after the loop: 250 money with
    // rewards of 100 and 50 ends at 400.
    for (int slot = 0; slot < 3; ++slot) {
        Mission* m = missions->Current(slot);
        // Setting completed to 1 is what keeps a mission from being paid again, since the next
        // call skips it here.
        if (!m || m->progress < m->progress_amountNeeded || m->completed != 0) continue;
        m->completed = 1;
        const MissionReward r = ReadMissionReward(m->reward);
        money += r.money;
        gold += r.gold;
        paid = true;
    }
    // Runs after the payout, so a mission paid in this very call already reads "Completed".
    for (int slot = 0; slot < 3; ++slot) {
        const Mission* m = missions->Current(slot);
        if (UiText* label = rewards[slot]->get(); label && m) label->text = GetRewardNew(m->reward, m->completed);
    }
    missions->SaveMissions();
    if (!paid) return;
    if (profile) {
        profile->SetInt(profile_keys::Money, money);
        profile->SetInt(profile_keys::Gold, gold);
    }
    // The menu keeps working copies of the balances and saves them at every purchase: it must hold
    // the paid ones, or its next purchase would store the old balance over the reward.
    if (ManagerMenu* menu = world().FindObjectOfType<ManagerMenu>()) {
        menu->currentMoney = money;
        menu->currentGold = gold;
        menu->UpdateMoney();
    }
}

} // namespace kestrel
