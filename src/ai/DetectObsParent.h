#pragma once
// A hostile's sight of players: which player head inside its two view boxes it can see.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

class EnemyAI;
class MissionHub;
class Collider;
template <class T> class TypeInfo;

class DetectObsParent final : public Component {
public:
    /// View volumes: unit cubes scaled, turned and placed by these objects' world transforms.
    Ref<GameObject> box1, box2;
    /// The hostile this belongs to (found among the parents on creation).
    Ref<EnemyAI> Enemy;
    /// The head seen by the last BoxCast, or none.
    Ref<GameObject> Object;
    /// The mission controller, for the layer masks.
    Ref<MissionHub> m;
    /// Eye point of the last BoxCast, world metres.
    Vec3 enemyHead;
    /// Added to a head's position before the sight line is cast, metres.
    Vec3 offsetPlayer;

    /// Looks for a visible head: the first clear one in `box2`, else the last clear one in `box1`.
    void BoxCast();

    void Awake() override;
    static void Reflect(TypeInfo<DetectObsParent>& t);

private:
    /// Candidates of the current view box, kept between casts so sight checks allocate nothing.
    std::vector<Ref<Collider>> found_;
};

} // namespace kestrel
