#pragma once
// A sound tied to an animation state (a reload's clicks): when the state is entered, the animated
// object's audio source plays `soundClip`. It sits on the animated object; the state's clip carries an
// event at time 0 naming "OnStateEnter", which the animator calls by name.
#include <string>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class PlaySoundScript final : public Component {
public:
    /// Clip name.
    std::string soundClip;

    void OnStateEnter();
    static void Reflect(TypeInfo<PlaySoundScript>& t);
};

} // namespace kestrel
