/*
 * Turns collection begin and end events into paired samples on one profiler marker. Events count
 * only between start and cleanup, because the counter that pairs them lives in state allocated for
 * that time.
 */
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
constexpr uint16_t kCollectionMarkerCategory = kProfilerCategoryGC;

ProfilerMarker s_CollectionMarker(kCollectionMarkerCategory, "GC.Collect", kProfilerMarkerFlagDefault);

struct ScriptingProfilerState
{
    // Begins still waiting for their end. An end that arrives at 0, for instance because its begin
    // came before the profiler started, is dropped instead of closing a sample that was never
    // opened.
    int32_t collectionDepth = 0;
};
ScriptingProfilerState* s_State = nullptr;
} // namespace

void StartScriptingProfiler()
{
    if (s_State == nullptr)
        s_State = TEVRA_NEW(ScriptingProfilerState, kMemProfiler)();
}

void CleanupScriptingProfiler()
{
    TEVRA_DELETE(s_State, kMemProfiler);
    s_State = nullptr;
}

bool IsScriptingProfilerStarted()
{
    return s_State != nullptr;
}

void ScriptingProfilerCollectionEvent(int32_t event)
{
    if (s_State == nullptr)
        return;
    if (event == kScriptingCollectionBegin)
    {
        ++s_State->collectionDepth;
        s_CollectionMarker.Begin();
    }
    else if (event == kScriptingCollectionEnd && s_State->collectionDepth > 0)
    {
        --s_State->collectionDepth;
        s_CollectionMarker.End();
    }
}

const ProfilerMarker& GetCollectionProfilerMarker()
{
    return s_CollectionMarker;
}
