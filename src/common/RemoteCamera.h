#pragma once
// A thrown gadget with a camera of its own (the drone, the wall camera), as the operator that threw it
// sees it: whether the operator is looking through it, and its removal. The gadgets themselves
// (`Drone`, `MiniCam`, in weapons/) derive from this, so the operator below the weapons never
// includes them.
#include "platform/core/Component.h"

namespace kestrel {

class Camera;
class Rigidbody;

class RemoteCamera : public Component {
public:
    /// The operator is looking through this camera (and, for the drone, driving it): set and cleared by
    /// the operator, cleared by the gadget when it goes.
    bool isactive = false;

    /// Removes the gadget on every peer, ending the owner's view of it. Only the owner's copy acts:
    /// on any other peer's copy the call does nothing.
    virtual void Remove() = 0;

protected:
    /// The frame's common part of both gadgets: another peer's copy of `body` neither falls nor is
    /// simulated (it shows where the owner's is), and `view` draws over the operator's own only while
    /// the gadget is looked through. Returns whether it is, so the gadget goes on to take the look.
    bool ShowView(Rigidbody* body, bool mine, Camera* view);
};

} // namespace kestrel
