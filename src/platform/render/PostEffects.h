#pragma once
#include "platform/core/Component.h"
#include "platform/render/PostProfile.h"

namespace kestrel {

template <class T> class TypeInfo;

/// The full-screen effects of the camera on the same object. Game code swaps the whole profile
/// (`profile = nightVision`) or edits its fields between frames.
class PostEffects final : public Component {
public:
    PostProfile profile;
    static void Reflect(TypeInfo<PostEffects>& t);
};

} // namespace kestrel
