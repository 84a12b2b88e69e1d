#pragma once
// A daily mission as the catalogue lists it: what counts, how many are needed and what it pays.
#include <cstdint>
#include <string>

namespace kestrel {

template <class T> class TypeInfo;

struct Mission {
    /// Shown in the panel, followed by the progress: "Neutralise 20 hostiles (3/20)".
    std::string missionDesc;
    /// The `DailyMissionType` number whose reports count (0 mission ended .. 6 revive).
    int32_t missionType = 0;
    /// Reports counted so far; never above the goal.
    int32_t progress = 0;
    int32_t progress_amountNeeded = 1;
    /// 1 once the reward was paid.
    int32_t completed = 0;
    /// Decimal amount then "M" (money) or "G" (gold): "100M".
    std::string reward;

    static void Reflect(TypeInfo<Mission>& t);
};

/// What a reward text pays: the integer before its "M" or "G". A text without either pays nothing.
struct MissionReward {
    int32_t money = 0;
    int32_t gold = 0;
};
MissionReward ReadMissionReward(const std::string& reward);

} // namespace kestrel
