/*
 * Kicks the job batch only when one exists and has pending jobs.
 */
#include "Runtime/Export/Unsafe/JobHandleBindings.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/JobSystem.h"

void JobHandle_ScheduleBatchedJobs()
{
    JobBatch* batch = GetJobBatch();
    if (batch != nullptr && batch->GetPendingJobCount() > 0)
        batch->Kick();
}
