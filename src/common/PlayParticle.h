#pragma once
// Starts a particle burst each time its object is shown (pooled muzzle flashes and impact sparks).
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class ParticleSystem;
template <class T> class TypeInfo;

class PlayParticle final : public Component {
public:
    Ref<ParticleSystem> particle;

    void OnEnable() override;
    static void Reflect(TypeInfo<PlayParticle>& t);
};

} // namespace kestrel
