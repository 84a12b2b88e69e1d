#pragma once

namespace kestrel {

class TypeRegistry;

/// Registers the audio components (AudioSource, AudioListener, SoundCheck,
/// AudioGroupVolume) for scene data.
void RegisterAudioTypes(TypeRegistry& types);

} // namespace kestrel
