/*
 * Puts its own clip name on the audio source of the same object and plays it, replacing whatever
 * clip the source held; without a source nothing happens.
 */
#include "common/PlaySoundScript.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void PlaySoundScript::Reflect(TypeInfo<PlaySoundScript>& t) {
    t.field("soundClip", &PlaySoundScript::soundClip).doc("clip name");
    t.invokable("OnStateEnter", &PlaySoundScript::OnStateEnter);
}

void PlaySoundScript::OnStateEnter() {
    auto* source = GetComponent<AudioSource>();
    if (!source) return;
    source->clip = soundClip;
    source->Play();
}

} // namespace kestrel
