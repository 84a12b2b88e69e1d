#pragma once
// The pooled tracer of the operator's and the avatars' shots (pool slot 3). It only shows the shot,
// which the gun's own ray has already resolved, but on its way it knocks props and loose bodies about,
// breaks glass and tells decoys they were shot. It flies through everything but walls.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"

namespace kestrel {

template <class T> class TypeInfo;
struct RaycastHit;
class Props;

class BulletScriptPlayer final : public Component {
public:
    /// Seconds from activation until it goes back to the pool.
    float destroyAfter = 1.0f;
    /// Tenths of metres per second: the default flies 100 m/s.
    float speed = 10.0f;
    /// What the tracer's 1 m look-ahead ray hits.
    LayerMask layerCollision = LayerMask::Everything();

    void OnEnable() override;
    void Update() override;
    static void Reflect(TypeInfo<BulletScriptPlayer>& t);

    /// Goes back to the pool.
    void DestroyAfter();

private:
    void OnHit(const RaycastHit& hit);
    /// Scratch for one hit, kept so repeated shots allocate nothing.
    std::vector<Props*> props_;
    /// Seconds of life left. Counted here rather than scheduled: most tracers end early at a wall, and
    /// cancelling a scheduled call costs a search of every pending one.
    float life_ = 0.0f;
};

} // namespace kestrel
