#pragma once
// Runs a block with a job system of the given worker count (0: none, jobs run at once) and
// restores the one there was before (the test runtime's), whatever the block did.
//
//   ScopedTestJobWorkers workers(4);
#include "Runtime/Jobs/JobSystem.h"

class ScopedTestJobWorkers
{
public:
    explicit ScopedTestJobWorkers(int workers)
    {
        m_Had = IsJobSystemCreated();
        if (m_Had)
            DestroyJobSystem();
        if (workers > 0)
            CreateJobSystem(workers);
    }
    ~ScopedTestJobWorkers()
    {
        if (IsJobSystemCreated())
            DestroyJobSystem();
        if (m_Had)
            CreateJobSystem();
    }
    ScopedTestJobWorkers(const ScopedTestJobWorkers&) = delete;
    ScopedTestJobWorkers& operator=(const ScopedTestJobWorkers&) = delete;

private:
    bool m_Had;
};
