#pragma once
// The menu's daily-missions panel: each mission's description with its progress and its reward
// label, and the payout of missions that reached their goal since the menu last showed them. The
// missions themselves are `MissionManager`'s; the panel only reads them and marks them paid.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class UiText;
template <class T> class TypeInfo;

class DailyMissionPanel final : public Component {
public:
    /// Description and progress of each slot: "Neutralise 20 hostiles (3/20)".
    Ref<UiText> mission1, mission2, mission3;
    /// What each slot pays, or that it was paid.
    Ref<UiText> mission1_Reward, mission2_Reward, mission3_Reward;

    void Start() override;

    /// Fills the labels and pays every mission at its goal that was not paid yet, once.
    void MissionLoadMenu();
    /// The reward label: "+100M" while unpaid, "Completed" once paid, green for money and yellow
    /// for gold in the UI's colour tags.
    static std::string GetRewardNew(const std::string& reward, int32_t completed);

    static void Reflect(TypeInfo<DailyMissionPanel>& t);
};

} // namespace kestrel
