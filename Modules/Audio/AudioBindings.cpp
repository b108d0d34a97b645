/*
 * Carries script calls over to the native audio objects. Calls on a source resolve the script
 * object through Self and forward to the AudioSource. The listener volume goes to the audio
 * manager, and sample providers are addressed by id instead of by object. RegisterAudioBindings
 * ties each body to the script method name it serves.
 */
#include "Modules/Audio/AudioBindings.h"
#include "Modules/Audio/AudioClip.h"
#include <algorithm>
#include <cmath>
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/AudioSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingObjectArgument.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
// Delays are counted in samples of the output rate the script side assumes.
constexpr double kDelaySampleRate = 44100.0;

// Returns a reference because a script object without a native source ends in an exception here,
// so the callers need no null check.
AudioSource& Self(osk::Object* self)
{
    return *ScriptingObjectArgument<AudioSource>(self).GetNativeObjectOrThrow();
}
} // namespace

void AudioListener_CUSTOM_set_volume(float volume)
{
    // Tested before the clamp, which would let it through: every comparison with NaN is false, so
    // std::clamp returns it unchanged.
    if (std::isnan(volume))
    {
        TEVRA_LOG_ERROR("AudioListener.volume: the volume is not a number; the listener volume is unchanged.");
        return;
    }
    if (AudioManager* audio = GetAudioManagerPtr())
        audio->SetListenerVolume(std::clamp(volume, 0.0f, 1.0f));
}

void AudioSource_CUSTOM_PlayHelper(osk::Object* source, uint64_t delay)
{
    AudioSource& audio = Self(source);
    if (delay != 0)
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, audio.GetInstanceID(),
                                "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed "
                                "instead!");
    // A delay is passed as negative seconds: 22050 samples become -0.5.
    audio.Play(-static_cast<double>(delay) / kDelaySampleRate);
}

void AudioSource_CUSTOM_Stop(osk::Object* self, ScriptingBool stopOneShots)
{
    Self(self).Stop(stopOneShots != 0);
}

void AudioSource_CUSTOM_set_volume(osk::Object* self, float value)
{
    Self(self).SetVolume(value);
}

void AudioSource_CUSTOM_set_clip(osk::Object* self, osk::Object* clip)
{
    AudioSource& audio = Self(self);
    // The clip is looked up with GetNativeObject, not the throwing form that Self uses for the
    // source.
    audio.SetClip(PPtr<AudioClip>(ScriptingObjectArgument<AudioClip>(clip).GetNativeObject()));
}

ScriptingBool AudioSource_CUSTOM_get_isPlaying(osk::Object* self)
{
    return Self(self).IsPlaying() ? 1 : 0;
}

void AudioSampleProvider_CUSTOM_InternalRemove(uint32_t providerId)
{
    AudioSampleProvider::Release(providerId);
}

void AudioSampleProvider_CUSTOM_InternalSetScriptingPtr(uint32_t providerId, osk::Object* provider)
{
    // The reference held while the script object changes keeps the provider alive even when
    // another thread releases its registry entry meanwhile.
    AudioSampleProvider* native = nullptr;
    // A failed Acquire leaves no reference to give back, so only the path below calls Release.
    if (!AudioSampleProvider::Acquire(providerId, native))
        return;
    native->SetScriptObject(provider);
    native->Release();
}

void RegisterAudioBindings()
{
    // Each name has to match the script class and method exactly, namespace included. A new
    // binding needs its body declared in the header and an entry here.
    const InternalCallEntry bindings[] = {
        MakeInternalCallEntry("TevraEngine.AudioListener::set_volume", &AudioListener_CUSTOM_set_volume),
        MakeInternalCallEntry("TevraEngine.AudioSource::PlayHelper", &AudioSource_CUSTOM_PlayHelper),
        MakeInternalCallEntry("TevraEngine.AudioSource::Stop", &AudioSource_CUSTOM_Stop),
        MakeInternalCallEntry("TevraEngine.AudioSource::set_volume", &AudioSource_CUSTOM_set_volume),
        MakeInternalCallEntry("TevraEngine.AudioSource::set_clip", &AudioSource_CUSTOM_set_clip),
        MakeInternalCallEntry("TevraEngine.AudioSource::get_isPlaying", &AudioSource_CUSTOM_get_isPlaying),
        MakeInternalCallEntry("TevraEngine.Experimental.Audio.AudioSampleProvider::InternalRemove",
                              &AudioSampleProvider_CUSTOM_InternalRemove),
        MakeInternalCallEntry("TevraEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr",
                              &AudioSampleProvider_CUSTOM_InternalSetScriptingPtr),
    };
    for (const InternalCallEntry& binding : bindings)
        Scripting::RegisterInternalCall(binding.name, binding.function, binding.type);
}
