#pragma once
// Internal-call body of Tevra.Jobs.JobHandle: handing the engine's pending jobs to the workers.

// Kicks the process-wide job batch when it holds a job; nothing without a job system.
void JobHandle_ScheduleBatchedJobs();
