/*
 * Makes the audio components known to the type registry; the registry has to be passed through
 * here before scene data can name any of them.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioGroupVolume.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/SoundCheck.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"

namespace kestrel {

void RegisterAudioTypes(TypeRegistry& types) {
    types.Register<AudioSource>();
    types.Register<AudioListener>();
    types.Register<SoundCheck>();
    types.Register<AudioGroupVolume>();
}

} // namespace kestrel
