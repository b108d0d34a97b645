#pragma once
// TevraEngine.Experimental.Audio.AudioSampleProvider, the script face of a native sample
// provider: its ID (0 once disposed), the engine object that owns the native side (or null),
// and the handlers the native side calls when frames become available or an overflow dropped
// some. Disposing detaches the script object; an orphan (no live owner) also removes the
// native provider, and so does the finaliser.
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Object.h"

namespace TevraEngine
{
namespace Experimental
{
namespace Audio
{
struct AudioSampleProvider;

// AudioSampleProvider/SampleFramesHandler(AudioSampleProvider provider, uint sampleFrameCount).
struct AudioSampleProviderSampleFramesHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};
// AudioSampleProvider/ConsumeSampleFramesFunction(uint providerId, IntPtr interleavedSampleFrames,
// uint sampleFrameCount) -> uint.
struct AudioSampleProviderConsumeSampleFramesFunction : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct AudioSampleProvider : osk::Object
{
    OSK_CLASS(osk::Object);
    uint32_t m_Id; // 0 once disposed
    osk::Ref<TevraEngine::Object> m_Owner;
    osk::Ref<AudioSampleProviderSampleFramesHandler> m_SampleFramesAvailable;
    osk::Ref<AudioSampleProviderSampleFramesHandler> m_SampleFramesOverflow;

    static uint32_t get_id(AudioSampleProvider* self);
    static void set_id(AudioSampleProvider* self, uint32_t value);
    static TevraEngine::Object* get_owner(AudioSampleProvider* self);
    static void set_owner(AudioSampleProvider* self, TevraEngine::Object* value);
    static void Dispose(AudioSampleProvider* self);
    static void Finalize(osk::Object* self);

    // Engine-called, on the producer's thread: the handler with this provider and the count.
    static void InvokeSampleFramesAvailable(AudioSampleProvider* self, int32_t sampleFrameCount);
    static void InvokeSampleFramesOverflow(AudioSampleProvider* self, int32_t droppedSampleFrameCount);

    // The native side: the script object of the provider of that ID (null detaches), and its
    // removal from the registry.
    static void InternalSetScriptingPtr(uint32_t providerId, AudioSampleProvider* provider);
    static void InternalRemove(uint32_t providerId);
};
} // namespace Audio
} // namespace Experimental
} // namespace TevraEngine
