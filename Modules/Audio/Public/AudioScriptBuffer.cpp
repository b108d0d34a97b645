/*
 * Swaps the shared script array under its mutex, so a reader holding the lock never sees an array
 * and a capacity that disagree.
 */
#include "Modules/Audio/Public/AudioScriptBuffer.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

void AudioScriptBuffer::Rebuild(size_t frames, size_t channels)
{
    std::lock_guard<std::mutex> hold(mutex);
    // Emptying first means that every early return below leaves no array and a capacity of zero,
    // not a stale pair.
    array.ReleaseAndClear();
    capacity = 0;
    CommonScriptingClasses* classes = GetCommonScriptingClasses();
    if (classes == nullptr || classes->floatSingle == nullptr || frames * channels == 0)
        return;
    ScriptingArrayPtr created = Scripting::NewArray(classes->floatSingle, sizeof(float), int32_t(frames * channels));
    if (created == nullptr)
        return;
    array.AcquireStrong(ScriptingObjectPtr(created.Get()));
    capacity = frames * channels;
}

void AudioScriptBuffer::Clear()
{
    std::lock_guard<std::mutex> hold(mutex);
    array.ReleaseAndClear();
    capacity = 0;
}
