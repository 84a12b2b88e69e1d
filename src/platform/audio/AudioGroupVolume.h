#pragma once
#include <string>

#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

/// A handle on one mixer group's volume for menus: bind a settings slider's onValueChanged to
/// SetVolume. Applies `volume` when enabled, so a scene can also just set the field.
class AudioGroupVolume final : public Component {
public:
    std::string group = "Master";
    float volume = 1.0f; ///< linear gain, 0..1

    static void Reflect(TypeInfo<AudioGroupVolume>& t);

    void SetVolume(float v);
    void OnEnable() override { SetVolume(volume); }
};

} // namespace kestrel
