#pragma once
// In-world interface (a prompt, a label) that keeps facing the main camera. It is mirrored about its
// own x axis on creation, so that text turned towards the camera reads the right way round.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class LookAtCamera final : public Component {
public:
    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<LookAtCamera>& t);

private:
    /// The main camera, looked for again whenever it is gone.
    Ref<GameObject> camera_;
};

} // namespace kestrel
