#pragma once
// The AI teammate, so far only as bullets and blasts see it: its head (the end of sight lines),
// damage from a source point, and flashes, counted. Its behaviour grows in this class.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class AllyAI final : public Component {
public:
    /// The head object: where flash and blast lines end.
    Ref<GameObject> head;
    int32_t hits = 0;
    int32_t damageTaken = 0;
    /// Where the last blow came from, world metres.
    Vec3 lastDamageFrom;
    int32_t flashes = 0;
    float lastFlashTime = 0.0f;

    void TakeDamage(int32_t damage, const Vec3& from) {
        ++hits;
        damageTaken += damage;
        lastDamageFrom = from;
    }
    void GetFlashed(float time) {
        ++flashes;
        lastFlashTime = time;
    }

    static void Reflect(TypeInfo<AllyAI>& t);
};

} // namespace kestrel
