#pragma once
#include "platform/core/Component.h"
#include "platform/render/FlyCamera.h"

namespace kestrel {

template <class T> class TypeInfo;

/// Flies its object with WASD (Q/E or Ctrl/Space down and up, Shift faster) and looks with the mouse
/// while the right button or a captured cursor is held: the greybox viewer's camera.
class FreeFlyCamera final : public Component {
public:
    float speed = 4.0f;         ///< metres per second
    float fastMultiplier = 3.0f;
    float lookSensitivity = 1.2f; ///< degrees per unit of "Mouse X" / "Mouse Y"
    /// Look without holding a mouse button (the window has captured the cursor).
    bool alwaysLook = true;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<FreeFlyCamera>& t);

private:
    FlyCamera fly_;
};

} // namespace kestrel
