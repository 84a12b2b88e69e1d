#pragma once
// A blob shadow kept under a moving object at a fixed height: the height it was placed at, with the
// followed object's x and z each frame.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class BlobSha final : public Component {
public:
    Ref<GameObject> followObject;
    /// Height of the shadow, metres; taken from where it stands at creation.
    float yPos = 0.0f;

    void Awake() override;
    void Update() override;
    static void Reflect(TypeInfo<BlobSha>& t);
};

} // namespace kestrel
