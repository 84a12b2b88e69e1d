#pragma once
// Quits the game on the escape key, which is also what the phone's back key and the touch controls
// send.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class QuitOnEscapeOrBack final : public Component {
public:
    void Update() override;
    static void Reflect(TypeInfo<QuitOnEscapeOrBack>& t);
};

} // namespace kestrel
