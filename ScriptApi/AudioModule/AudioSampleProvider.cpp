/*
 * Implements the script object that stands for a native audio sample provider, linked to it by ID
 * through two internal calls. The engine's notifications come in through the two Invoke methods,
 * which pass the provider and a frame count to the matching handler. Dispose and Finalize share
 * one teardown path, and the owner field decides whether the native provider is removed or just
 * detached. A zero ID marks the object as already torn down.
 */
#include "ScriptApi/AudioModule/AudioSampleProvider.h"
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/AudioModule/AudioModuleImage.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace TevraEngine
{
namespace Experimental
{
namespace Audio
{
namespace
{
// The text spells out the managed signature and the function pointer type has to agree with it:
// System.UInt32 is uint32_t, and the provider travels as an object pointer.
InternalCall<void (*)(uint32_t, osk::Object*)> s_InternalSetScriptingPtr(
    "TevraEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr(System.UInt32,"
    "TevraEngine.Experimental.Audio.AudioSampleProvider)");
InternalCall<void (*)(uint32_t)> s_InternalRemove(
    "TevraEngine.Experimental.Audio.AudioSampleProvider::InternalRemove(System.UInt32)");

void InvokeSampleFramesHandler(AudioSampleProvider* self, AudioSampleProviderSampleFramesHandler* handler,
                               int32_t count)
{
    // With no handler set, the notification is dropped.
    if (handler == nullptr)
        return;
    // The engine passes a signed count but the delegate takes an unsigned one. The converted value
    // needs a local of its own because the argument array holds the address of a value type, while
    // the provider reference goes in as the pointer itself.
    uint32_t frames = static_cast<uint32_t>(count);
    void* args[] = {self, &frames};
    osk::InvokeDelegate(handler, args, nullptr);
}
} // namespace

uint32_t AudioSampleProvider::get_id(AudioSampleProvider* self)
{
    return NullChecked(self)->m_Id;
}

void AudioSampleProvider::set_id(AudioSampleProvider* self, uint32_t value)
{
    NullChecked(self)->m_Id = value;
}

TevraEngine::Object* AudioSampleProvider::get_owner(AudioSampleProvider* self)
{
    return NullChecked(self)->m_Owner.Get();
}

void AudioSampleProvider::set_owner(AudioSampleProvider* self, TevraEngine::Object* value)
{
    osk::StoreReference(&NullChecked(self)->m_Owner, value);
}

void AudioSampleProvider::Dispose(AudioSampleProvider* self)
{
    NullChecked(self);
    // A second Dispose finds zero here and makes no native call.
    if (self->m_Id != 0)
    {
        // Detaching comes first, while the ID still names a provider that has not been removed.
        InternalSetScriptingPtr(self->m_Id, nullptr);
        // A live owner keeps the native side; an orphan takes it along.
        if (!TevraEngine::Object::op_Implicit(self->m_Owner.Get()))
            InternalRemove(self->m_Id);
        // Cleared last, since both native calls above need the ID.
        self->m_Id = 0;
    }
    osk::SuppressFinalize(self);
}

void AudioSampleProvider::Finalize(osk::Object* self)
{
    AudioSampleProvider* provider = static_cast<AudioSampleProvider*>(self);
    // Dropping the owner makes Dispose take the orphan branch, so finalisation removes the native
    // provider even if the owner is still alive. If the ID is already zero, nothing native
    // happens.
    osk::StoreReference(&provider->m_Owner, static_cast<TevraEngine::Object*>(nullptr));
    Dispose(provider);
}

void AudioSampleProvider::InvokeSampleFramesAvailable(AudioSampleProvider* self, int32_t sampleFrameCount)
{
    // The handler is read afresh on each notification, so a change to the field takes effect from
    // the next call.
    InvokeSampleFramesHandler(self, NullChecked(self)->m_SampleFramesAvailable.Get(), sampleFrameCount);
}

void AudioSampleProvider::InvokeSampleFramesOverflow(AudioSampleProvider* self, int32_t droppedSampleFrameCount)
{
    InvokeSampleFramesHandler(self, NullChecked(self)->m_SampleFramesOverflow.Get(), droppedSampleFrameCount);
}

void AudioSampleProvider::InternalSetScriptingPtr(uint32_t providerId, AudioSampleProvider* provider)
{
    s_InternalSetScriptingPtr.Resolve()(providerId, provider);
}

void AudioSampleProvider::InternalRemove(uint32_t providerId)
{
    s_InternalRemove.Resolve()(providerId);
}

// The C++ type carries the outer class's name as a prefix; scripts see the short name, nested in
// AudioSampleProvider.
OSK_DEFINE_NAMED_CLASS(AudioSampleProviderSampleFramesHandler, "SampleFramesHandler", kAudioModuleImageName,
                       "TevraEngine.Experimental.Audio")
{
    d.NestedIn<AudioSampleProvider>().Sealed();
}

OSK_DEFINE_NAMED_CLASS(AudioSampleProviderConsumeSampleFramesFunction, "ConsumeSampleFramesFunction",
                       kAudioModuleImageName, "TevraEngine.Experimental.Audio")
{
    d.NestedIn<AudioSampleProvider>().Sealed();
}

OSK_DEFINE_CLASS(AudioSampleProvider, kAudioModuleImageName, "TevraEngine.Experimental.Audio")
{
    using osk::kPrivate;
    using osk::kReceiverFirst;
    // Finalize is handed to the runtime here and so does not appear among the methods below.
    d.Sealed().Finalizer(&AudioSampleProvider::Finalize);
    OSK_FIELD(m_Id, kPrivate);
    OSK_FIELD(m_Owner, kPrivate);
    OSK_FIELD(m_SampleFramesAvailable, kPrivate);
    OSK_FIELD(m_SampleFramesOverflow, kPrivate);
    OSK_METHOD(get_id, kReceiverFirst);
    OSK_METHOD(set_id, "value", kReceiverFirst, kPrivate);
    OSK_METHOD(get_owner, kReceiverFirst);
    OSK_METHOD(set_owner, "value", kReceiverFirst, kPrivate);
    OSK_METHOD(Dispose, kReceiverFirst);
    // Private to scripts, yet declared along with the parameter names so that the runtime knows
    // the methods the engine calls.
    OSK_METHOD(InvokeSampleFramesAvailable, "sampleFrameCount", kReceiverFirst, kPrivate);
    OSK_METHOD(InvokeSampleFramesOverflow, "droppedSampleFrameCount", kReceiverFirst, kPrivate);
    OSK_METHOD(InternalSetScriptingPtr, "providerId", "provider", kPrivate);
    OSK_METHOD(InternalRemove, "providerId", kPrivate);
}
} // namespace Audio
} // namespace Experimental
} // namespace TevraEngine
