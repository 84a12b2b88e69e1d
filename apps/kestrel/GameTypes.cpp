#include "GameTypes.h"

#include "demo/DemoComponents.h"
#if KESTREL_HAS_NAV
#include "platform/nav/Navigation.h"
#endif
#if KESTREL_HAS_AUDIO
#include "platform/audio/AudioTypes.h"
#endif
#if KESTREL_HAS_ANIM
#include "platform/anim/RegisterAnimTypes.h"
#endif

namespace kestrel {

void RegisterGameTypes(TypeRegistry& types) {
    RegisterDemoTypes(types);
#if KESTREL_HAS_NAV
    RegisterNavTypes(types);
#endif
#if KESTREL_HAS_AUDIO
    RegisterAudioTypes(types);
#endif
#if KESTREL_HAS_ANIM
    RegisterAnimTypes(types);
#endif
}

} // namespace kestrel
