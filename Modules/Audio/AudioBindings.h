#pragma once
// Internal-call bodies of TevraEngine.AudioListener (the global volume), TevraEngine.AudioSource
// (play with the deprecated sample delay, stop, volume, clip and the play state) and
// TevraEngine.Experimental.Audio.AudioSampleProvider (its script object and its removal); and
// their registration with the scripting host.
#include <cstdint>
#include "Runtime/Scripting/ScriptingBindingTypes.h"

namespace osk
{
struct Object;
}

void AudioListener_CUSTOM_set_volume(float volume);
void AudioSource_CUSTOM_PlayHelper(osk::Object* source, uint64_t delay);
void AudioSource_CUSTOM_Stop(osk::Object* self, ScriptingBool stopOneShots);
void AudioSource_CUSTOM_set_volume(osk::Object* self, float value);
void AudioSource_CUSTOM_set_clip(osk::Object* self, osk::Object* clip);
ScriptingBool AudioSource_CUSTOM_get_isPlaying(osk::Object* self);
void AudioSampleProvider_CUSTOM_InternalRemove(uint32_t providerId);
void AudioSampleProvider_CUSTOM_InternalSetScriptingPtr(uint32_t providerId, osk::Object* provider);

void RegisterAudioBindings();
