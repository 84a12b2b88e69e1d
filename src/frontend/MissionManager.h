#pragma once
// The daily-mission tracker, for now only its ear: it records the progress reports (`CompleteMission`
// with a `DailyMissionType` number) that the game sends through `CompleteDailyMission`. The front end
// builds the daily missions on this class.
#include <vector>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class MissionManager final : public Component {
public:
    /// Mission types reported, oldest first (2 is intelligence collected).
    std::vector<int32_t> completed;

    void CompleteMission(int32_t type) { completed.push_back(type); }

    /// Room for a busy mission's reports (a kill, an arrest, a bag or a gadget each), so reporting in
    /// the middle of a fight does not grow the list.
    void Awake() override { completed.reserve(256); }

    static void Reflect(TypeInfo<MissionManager>& t);
};

} // namespace kestrel
