/*
 * Sets the physics state of a gadget's body and the depth and visibility of its camera from the
 * ownership and isactive flags.
 */
#include "common/RemoteCamera.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace kestrel {

bool RemoteCamera::ShowView(Rigidbody* body, bool mine, Camera* view) {
    // The isKinematic test makes this a one-time switch, so later frames leave the body's settings
    // alone.
    if (body && !mine && !body->desc.isKinematic) {
        body->desc.isKinematic = true;
        body->desc.useGravity = false;
    }
    // Tested only after the body has been handled, so a copy without a camera still stops being
    // simulated.
    if (!view) return false;
    view->depth = -1.0f;
    if (!isactive) {
        view->gameObject().SetActive(false);
        return false;
    }
    view->depth = 2.0f; // over the operator's own view
    view->gameObject().SetActive(true);
    return true;
}

} // namespace kestrel
