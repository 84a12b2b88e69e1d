#pragma once
// Sway of the first-person gun (or of the body-camera vignette): it trails the look and the body's
// movement and settles back to where it rests. The vignette is an optional effect and removes itself
// when the "Effects" setting is off.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class FirstPersonBody;
template <class T> class TypeInfo;

class WDragRotation final : public Component {
public:
    /// Metres of offset per unit of look axis.
    float mouseamount = 0.1f;
    /// Metres of offset per m/s of sideways and vertical movement.
    float amount = 0.02f;
    /// Metres of offset per m/s of forward movement.
    float amountZ = 0.02f;
    /// How quickly it settles: the fraction of the way covered per second.
    float Smooth = 3.0f;
    /// This is the vignette: it follows the look only, and goes when "Effects" is off.
    bool BodyCamVignette = false;
    /// The rest position, local metres, taken on creation.
    Vec3 def;
    /// The operator's movement controller, searched for each frame until found.
    Ref<FirstPersonBody> fpscontroller;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<WDragRotation>& t);

private:
    FirstPersonBody* FindBody() const;
};

} // namespace kestrel
