#pragma once
// A volume under the map that catches operators who fall off it.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class OutOfBoundTrigger final : public Component {
public:
    void OnTriggerEnter(Collider& col) override;
    static void Reflect(TypeInfo<OutOfBoundTrigger>& t);
};

} // namespace kestrel
