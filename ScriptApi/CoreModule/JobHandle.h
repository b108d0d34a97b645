#pragma once
// Tevra.Jobs.JobHandle: the fence of jobs that script code scheduled, as the engine waits on it,
// and the static entry that hands the engine's pending jobs to the workers. Two pointer-sized
// words laid out as the engine's job fence: the job group, then the tag the group reaches when
// its jobs are done (a 32-bit value in the second word). The empty handle names no group.
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct JobHandle
{
    OSK_STRUCT;
    intptr_t jobGroup; // 0 for the empty handle
    int32_t version;

    // Hands the jobs scheduled so far to the worker threads.
    static void ScheduleBatchedJobs();
};
static_assert(sizeof(JobHandle) == 2 * sizeof(void*), "a job handle is two pointer-sized words");
static_assert(offsetof(JobHandle, version) == sizeof(void*), "the version fills the second word");
} // namespace TevraEngine
