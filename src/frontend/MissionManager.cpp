#include "frontend/MissionManager.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void MissionManager::Reflect(TypeInfo<MissionManager>& t) {
    t.invokable("CompleteMission", &MissionManager::CompleteMission);
}

} // namespace kestrel
