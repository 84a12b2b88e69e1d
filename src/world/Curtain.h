#pragma once
// A curtain across a way that swings open the first time a player walks through it, and stays open.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Animator;
class DetectObstruction;
template <class T> class TypeInfo;

class Curtain final : public Component {
public:
    Ref<DetectObstruction> detectPlayer;
    Ref<Animator> anim;
    bool open_ = false;

    void Update() override;
    static void Reflect(TypeInfo<Curtain>& t);
};

} // namespace kestrel
