#pragma once
// What the sound check is playing, on screen: in a window the scene has nothing else to show, and a
// black screen reads as a hang.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class SoundCheck;
class UiText;
template <class T> class TypeInfo;

class SoundCheckBoard final : public Component {
public:
    Ref<SoundCheck> check;
    Ref<UiText> label;

    void Update() override;
    static void Reflect(TypeInfo<SoundCheckBoard>& t);

private:
    int32_t shown_ = -1; ///< clips played when the label was last written
    bool shownDone_ = false;
};

} // namespace kestrel
