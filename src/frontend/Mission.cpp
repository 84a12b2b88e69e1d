#include "frontend/Mission.h"

#include <cctype>

#include "platform/core/Reflect.h"

namespace kestrel {

void Mission::Reflect(TypeInfo<Mission>& t) {
    t.field("missionDesc", &Mission::missionDesc);
    t.field("missionType", &Mission::missionType).doc("0 mission ended, 1 kill, 2 intel, 3 gadget, 4 arrest, 5 trap, 6 revive");
    t.field("progress", &Mission::progress);
    t.field("progress_amountNeeded", &Mission::progress_amountNeeded).doc("the goal");
    t.field("completed", &Mission::completed).doc("1 once paid");
    t.field("reward", &Mission::reward).doc("digits then M or G");
}

namespace {
/// The decimal digits that end just before position `end` of `text`, as an integer; 0 when none.
int32_t NumberBefore(const std::string& text, size_t end) {
    size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    int64_t value = 0;
    for (size_t i = start; i < end; ++i) {
        value = value * 10 + (text[i] - '0');
        // A reward beyond a balance's range is a typo in the catalogue, not a fortune.
        if (value > INT32_MAX) return 0;
    }
    return static_cast<int32_t>(value);
}
} // namespace

MissionReward ReadMissionReward(const std::string& reward) {
    MissionReward r;
    if (size_t m = reward.find('M'); m != std::string::npos) r.money = NumberBefore(reward, m);
    if (size_t g = reward.find('G'); g != std::string::npos) r.gold = NumberBefore(reward, g);
    return r;
}

} // namespace kestrel
