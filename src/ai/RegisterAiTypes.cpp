/*
 * Hands the AI component types to the type registry in one function, with one Register call for
 * each type.
 */
#include "ai/RegisterAiTypes.h"

#include "ai/AllyAI.h"
#include "ai/DetectObsParent.h"
#include "ai/EnemyAI.h"
#include "ai/EnemyAIBackup.h"
#include "ai/EnemyAIMelee.h"
#include "ai/EnemyCam.h"
#include "ai/EnemyDecoy.h"
#include "ai/EnemyHealth.h"
#include "ai/EnemyLinecast.h"
#include "ai/EnemyNEW.h"
#include "ai/EnemyRagdoll.h"
#include "ai/NodeMovement.h"
#include "ai/NodeMovementGroup.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

// The type is passed as a template argument, so a new component needs its header included above as
// well as a line here. No call uses the result of another.
void RegisterAiTypes(TypeRegistry& types) {
    types.Register<AllyAI>();
    types.Register<DetectObsParent>();
    types.Register<NodeMovement>();
    types.Register<NodeMovementGroup>();
    types.Register<EnemyAI>();
    types.Register<EnemyAIBackup>();
    types.Register<EnemyHealth>();
    types.Register<EnemyRagdoll>();
    types.Register<EnemyDecoy>();
    types.Register<EnemyAIMelee>();
    types.Register<EnemyLinecast>();
    types.Register<EnemyNEW>();
    types.Register<EnemyCam>();
}

} // namespace kestrel
