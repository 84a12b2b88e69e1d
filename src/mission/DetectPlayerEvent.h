#pragma once
// A one-shot trigger volume: remembers that the local operator walked into it. Nothing clears it.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;
class Collider;

class DetectPlayerEvent final : public Component {
public:
    bool Triggered = false;

    void Start() override;
    void OnTriggerEnter(Collider& col) override;
    static void Reflect(TypeInfo<DetectPlayerEvent>& t);
};

} // namespace kestrel
