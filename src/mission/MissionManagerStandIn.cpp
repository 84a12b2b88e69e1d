/*
 * Registers CompleteMission with reflection, so that a mission report can be sent by name.
 */
#include "mission/MissionManagerStandIn.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void MissionManagerStandIn::Reflect(TypeInfo<MissionManagerStandIn>& t) {
    t.invokable("CompleteMission", &MissionManagerStandIn::CompleteMission);
}

} // namespace kestrel
