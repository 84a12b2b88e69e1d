/*
 * Passes an animation's RappelDown call on to the nearest IntroCutscene, looking on this object
 * first and then up through its parents; without one, nothing happens.
 */
#include "mission/IntroAnimator.h"

#include "mission/IntroCutscene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void IntroAnimator::Reflect(TypeInfo<IntroAnimator>& t) {
    t.invokable("RappelDown", &IntroAnimator::RappelDown);
}

void IntroAnimator::RappelDown() {
    for (Transform* at = &transform(); at; at = at->parent())
        if (auto* intro = at->gameObject().GetComponent<IntroCutscene>()) {
            intro->RappelDown();
            return;
        }
}

} // namespace kestrel
