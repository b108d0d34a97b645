#pragma once
// Tevra.Jobs.JobHandle: the engine's job batch as script code reaches it.

namespace TevraEngine
{
struct JobHandle
{
    // Hands the jobs scheduled so far to the worker threads.
    static void ScheduleBatchedJobs();
};
} // namespace TevraEngine
