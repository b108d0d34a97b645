#pragma once
// The life cycle of the job system: the process-wide queue ("Job" workers), the background
// queue and the process-wide batch.
class JobBatch;

// Workers for a machine: processor count minus one, at least 1, at most 128.
int CalculateJobWorkerCount(int processorCount);

// Engine start-up: workers for the processors this process may use (its affinity mask) minus
// one. `workerCount` overrides that count (tests run with 1 and with 7).
void CreateJobSystem(int workerCount = -1);
// Engine shutdown: kicks the process-wide batch, stops the process-wide queue at once and the
// background queue once it is idle.
void StopJobSystem();
// Destroys the batch (kicking what is pending), the background queue, the process-wide queue
// and the pools.
void DestroyJobSystem();
bool IsJobSystemCreated();

// The calling thread runs one ready job or releases one pending group of the process-wide
// queue; true when it found work.
bool ExecuteOneJobQueueJob();

// The process-wide batch, null when the job system does not run.
JobBatch* GetJobBatch();
