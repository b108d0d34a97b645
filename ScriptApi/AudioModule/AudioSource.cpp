/*
 * Forwards script calls on audio sources and the listener to engine functions bound by their full
 * script signatures, and hands two engine callbacks on to the delegates stored in a clip. Play and
 * Stop only fill in the missing argument and go through PlayHelper and StopWithFlag, so each
 * engine function is called from one place. The class definitions at the end give the script
 * runtime the names, nesting and parameter names that scripts and the engine see.
 */
#include "ScriptApi/AudioModule/AudioSource.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace
{
InternalCall<void (*)(float)> s_SetListenerVolume("TevraEngine.AudioListener::set_volume(System.Single)");
InternalCall<void (*)(osk::Object*, uint64_t)>
    s_PlayHelper("TevraEngine.AudioSource::PlayHelper(TevraEngine.AudioSource,System.UInt64)");
// Flags cross to the engine as InternalBool, not as a C++ bool: ToInternalBool converts on the way
// in, and a test against 0 on the way out.
InternalCall<void (*)(osk::Object*, InternalBool)> s_Stop("TevraEngine.AudioSource::Stop(System.Boolean)");
InternalCall<InternalBool (*)(osk::Object*)> s_GetIsPlaying("TevraEngine.AudioSource::get_isPlaying()");
InternalCall<void (*)(osk::Object*, float)> s_SetVolume("TevraEngine.AudioSource::set_volume(System.Single)");
InternalCall<void (*)(osk::Object*, osk::Object*)> s_SetClip("TevraEngine.AudioSource::set_clip(TevraEngine.AudioClip)");
} // namespace

void AudioClip::InvokePCMReaderCallback_Internal(AudioClip* self, osk::Array* data)
{
    if (AudioClipPCMReaderCallback* handler = NullChecked(self)->m_PCMReaderCallback.Get())
    {
        // A reference argument goes into args as the object pointer itself, so the handler works
        // on the very array the engine passed.
        void* args[] = {data};
        osk::InvokeDelegate(handler, args, nullptr);
    }
}

void AudioClip::InvokePCMSetPositionCallback_Internal(AudioClip* self, int32_t position)
{
    if (AudioClipPCMSetPositionCallback* handler = NullChecked(self)->m_PCMSetPositionCallback.Get())
    {
        // A value argument goes in by address, here that of the parameter, which stays alive until
        // the call returns.
        void* args[] = {&position};
        osk::InvokeDelegate(handler, args, nullptr);
    }
}

void AudioListener::set_volume(float value)
{
    s_SetListenerVolume.Resolve()(value);
}

void AudioSource::PlayHelper(AudioSource* source, uint64_t delay)
{
    s_PlayHelper.Resolve()(source, delay);
}

void AudioSource::Play(AudioSource* self)
{
    PlayHelper(self, 0);
}

void AudioSource::StopWithFlag(AudioSource* self, bool stopOneShots)
{
    s_Stop.Resolve()(self, ToInternalBool(stopOneShots));
}

void AudioSource::Stop(AudioSource* self)
{
    StopWithFlag(self, true);
}

bool AudioSource::get_isPlaying(AudioSource* self)
{
    return s_GetIsPlaying.Resolve()(self) != 0;
}

void AudioSource::set_volume(AudioSource* self, float value)
{
    s_SetVolume.Resolve()(self, value);
}

void AudioSource::set_clip(AudioSource* self, AudioClip* value)
{
    s_SetClip.Resolve()(self, value);
}

// The script name leaves out the AudioClip prefix because NestedIn supplies the outer class.
OSK_DEFINE_NAMED_CLASS(AudioClipPCMReaderCallback, "PCMReaderCallback", kAudioModuleImageName, "TevraEngine")
{
    d.NestedIn<AudioClip>().Sealed();
}

OSK_DEFINE_NAMED_CLASS(AudioClipPCMSetPositionCallback, "PCMSetPositionCallback", kAudioModuleImageName,
                       "TevraEngine")
{
    d.NestedIn<AudioClip>().Sealed();
}

OSK_DEFINE_CLASS(AudioClip, kAudioModuleImageName, "TevraEngine")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_PCMReaderCallback, kPrivate);
    OSK_FIELD(m_PCMSetPositionCallback, kPrivate);
    OSK_METHOD(InvokePCMReaderCallback_Internal, "data", osk::kReceiverFirst, kPrivate);
    OSK_METHOD(InvokePCMSetPositionCallback_Internal, "position", osk::kReceiverFirst, kPrivate);
}

OSK_DEFINE_CLASS(AudioBehaviour, kAudioModuleImageName, "TevraEngine")
{
    d.Abstract();
}

OSK_DEFINE_CLASS(AudioListener, kAudioModuleImageName, "TevraEngine")
{
    d.Sealed();
    OSK_METHOD(set_volume, "value");
}

OSK_DEFINE_CLASS(AudioSource, kAudioModuleImageName, "TevraEngine")
{
    using osk::kReceiverFirst;
    d.Sealed();
    // Without kReceiverFirst the source is an ordinary named parameter, matching the two-parameter
    // signature bound above.
    OSK_METHOD(PlayHelper, "source", "delay", osk::kPrivate);
    OSK_METHOD(Play, kReceiverFirst);
    // Both forms are called Stop in script and differ by their parameters; the one with the flag
    // is private.
    OSK_METHOD_NAMED("Stop", StopWithFlag, "stopOneShots", kReceiverFirst, osk::kPrivate);
    OSK_METHOD(Stop, kReceiverFirst);
    OSK_METHOD(get_isPlaying, kReceiverFirst);
    OSK_METHOD(set_volume, "value", kReceiverFirst);
    OSK_METHOD(set_clip, "value", kReceiverFirst);
}
} // namespace TevraEngine
