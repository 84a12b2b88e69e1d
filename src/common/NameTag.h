#pragma once
// A floating name over an avatar, turned each frame to face the main camera. The camera is looked for
// a second after creation, once the local operator has been placed.
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class NameTag final : public Component {
public:
    /// The main camera, once found.
    Ref<GameObject> player;

    void Start() override;
    void Update() override;
    static void Reflect(TypeInfo<NameTag>& t);

    void FindPlayer();
};

} // namespace kestrel
