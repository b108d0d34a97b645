#pragma once
// TevraEngine.AudioClip, TevraEngine.AudioBehaviour, TevraEngine.AudioListener and
// TevraEngine.AudioSource: the global listener volume, and playing a clip from a game object,
// its volume and play state; a clip's script handlers for reading samples and the read position,
// which the engine calls. None adds a field the engine reads.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "ScriptApi/CoreModule/Component.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
// AudioClip/PCMReaderCallback(float[] data).
struct AudioClipPCMReaderCallback : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
// AudioClip/PCMSetPositionCallback(int position).
struct AudioClipPCMSetPositionCallback : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct AudioClip : Object
{
    OSK_CLASS(Object);
    osk::Ref<AudioClipPCMReaderCallback> m_PCMReaderCallback;           // or null
    osk::Ref<AudioClipPCMSetPositionCallback> m_PCMSetPositionCallback; // or null

    // Engine-called: the handler with the same array / position; nothing without one.
    static void InvokePCMReaderCallback_Internal(AudioClip* self, osk::Array* data);
    static void InvokePCMSetPositionCallback_Internal(AudioClip* self, int32_t position);
};

struct AudioBehaviour : Behaviour
{
    OSK_CLASS(Behaviour);
};

// The ear of the scene's sound; its volume is global and lasts across scene loads.
struct AudioListener : AudioBehaviour
{
    OSK_CLASS(AudioBehaviour);

    // 1 full, 0 silent; the engine clamps.
    static void set_volume(float value);
};

struct AudioSource : AudioBehaviour
{
    OSK_CLASS(AudioBehaviour);

    // Plays after delay samples (0: at once); a delay is deprecated and warned about.
    static void PlayHelper(AudioSource* source, uint64_t delay);
    // Starts the clip from the beginning, restarting a playing one.
    static void Play(AudioSource* self);
    static void StopWithFlag(AudioSource* self, bool stopOneShots);
    static void Stop(AudioSource* self);
    static bool get_isPlaying(AudioSource* self);
    // 0 to 1; the engine clamps.
    static void set_volume(AudioSource* self, float value);
    static void set_clip(AudioSource* self, AudioClip* value);
};
} // namespace TevraEngine
