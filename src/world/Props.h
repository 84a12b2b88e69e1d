#pragma once
// A loose prop: at rest it is kinematic, so it costs the physics nothing and nobody's footstep tips
// it over; a shot, a knife or a bump makes it a dynamic body that tumbles, and once it has settled it
// goes back to rest. Debris props (`DestroyOnceActive`) vanish a second after they appear. Props are
// each peer's own: what a shot knocks here is not sent anywhere.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class BoxCollider;
class MeshCollider;
class Rigidbody;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class Props final : public Component {
public:
    /// Found on creation; a prop without a body gets a kinematic one, one without a collider a box.
    Ref<Rigidbody> rb;
    Ref<MeshCollider> mc;
    Ref<BoxCollider> bc;
    bool InfiniteHp = false;
    /// Bumps do not wake it; shots and knives still do.
    bool NoInfluence = false;
    /// Gone 1 s after it appears, and when it settles after a knock.
    bool DestroyOnceActive = false;
    /// Starts as a dynamic body rather than at rest.
    bool NotKinematicWhenActive = false;
    bool Destroyed = false;
    Ref<net::NetworkView> pv;
    /// Seconds the prop has been tumbling since its last knock, advanced by each settle check.
    float rb_timer = 0.0f;

    /// Wakes the prop into a dynamic body and starts watching for it to settle.
    void KnockBack();
    /// A hit of any size knocks it the same way.
    void GetDamage(float damage);
    void FinishKnockback();
    void DestroyTimer();

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;
    static void Reflect(TypeInfo<Props>& t);

    /// Metres per second and radians per second below which a tumbling prop counts as settled.
    static constexpr float kSettledSpeed = 0.1f;
};

} // namespace kestrel
