#pragma once
// Marks the point older hostile templates cast sight lines from; it carries no behaviour.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class EnemyLinecast final : public Component {
public:
    static void Reflect(TypeInfo<EnemyLinecast>& t);
};

} // namespace kestrel
