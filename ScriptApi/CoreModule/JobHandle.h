#pragma once
// Tevra.Jobs.JobHandle: the engine's job batch as script code reaches it.
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct JobHandle : osk::Object
{
    OSK_CLASS(osk::Object);
    // Hands the jobs scheduled so far to the worker threads.
    static void ScheduleBatchedJobs();
};
} // namespace TevraEngine
