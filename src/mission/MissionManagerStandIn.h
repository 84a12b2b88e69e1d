#pragma once
// Stand-in for the daily-mission tracker until the front end brings `MissionManager`: it records the
// progress reports (`CompleteMission` with the mission type) that the mission pieces send.
#include <vector>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class MissionManagerStandIn final : public Component {
public:
    /// Mission types reported, oldest first (2 is intelligence collected).
    std::vector<int32_t> completed;

    void CompleteMission(int32_t type) { completed.push_back(type); }

    /// Room for a busy mission's reports (a kill, an arrest, a bag or a gadget each), so reporting in
    /// the middle of a fight does not grow the list.
    void Awake() override { completed.reserve(256); }

    static void Reflect(TypeInfo<MissionManagerStandIn>& t);
};

} // namespace kestrel
