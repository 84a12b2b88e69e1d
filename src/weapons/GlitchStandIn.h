#pragma once
// Stand-in for the analogue-glitch screen effect until the renderer's post effects are committed:
// the two strengths the body-camera look drives. Disabling the component turns the effect off.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class GlitchStandIn final : public Component {
public:
    /// 0..1.
    float scanLineJitter = 0.0f;
    /// 0..1.
    float colorDrift = 0.0f;

    static void Reflect(TypeInfo<GlitchStandIn>& t);
};

} // namespace kestrel
