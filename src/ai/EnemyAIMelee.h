#pragma once
// Marks a melee hostile's object in older templates; it carries no behaviour.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class EnemyAIMelee final : public Component {
public:
    static void Reflect(TypeInfo<EnemyAIMelee>& t);
};

} // namespace kestrel
