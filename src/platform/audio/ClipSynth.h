#pragma once
// The game's stock sounds, built from noise and tones when the audio starts, so a checkout plays
// sound without any asset files. Every clip comes from a fixed seed: same build, same samples.
#include "platform/audio/ClipLibrary.h"

namespace kestrel {

enum class GunKind { Pistol, Smg, Rifle, Shotgun, Sniper, Suppressed };

/// Clip name of a gun kind's shot ("Shot/Rifle").
const char* ShotClipName(GunKind kind);

ClipPtr SynthesiseShot(GunKind kind, int sampleRate);
/// A grenade blast ("Blast/Frag") or a stun blast with a ringing tail ("Blast/Flash").
ClipPtr SynthesiseBlast(bool stun, int sampleRate);
/// A footstep; metal floors ring a little.
ClipPtr SynthesiseStep(bool metal, int sampleRate);
/// A short sine beep of `hz`, `seconds` long.
ClipPtr SynthesiseBeep(const char* name, float hz, float seconds, int sampleRate);
/// A two-tone siren period; loops seamlessly.
ClipPtr SynthesiseAlarm(int sampleRate);
ClipPtr SynthesiseDoor(bool opening, int sampleRate);
ClipPtr SynthesiseGlassBreak(int sampleRate);
/// A magazine change: a release click and the new magazine seated ("Gun/Reload").
ClipPtr SynthesiseReload(int sampleRate);
/// Stand-ins for voice lines: short tone phrases with vibrato ("Voice/Affirm", "Voice/Alert", "Voice/Hurt").
ClipPtr SynthesiseVoice(const char* name, int sampleRate);
/// "Hit/Body": the dull slap and low thump of a bullet striking the listener, short and unmistakable.
ClipPtr SynthesiseBodyHit(int sampleRate);

/// Every stock clip, in a fixed order: shots of each gun kind, blasts, steps, beeps, alarm, doors,
/// glass, the reload, voices, the body hit.
void AddStockClips(ClipLibrary& library, int sampleRate);

} // namespace kestrel

