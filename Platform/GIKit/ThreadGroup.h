#pragma once
// The kit's worker threads are the host's: the update manager hands each solve to a thread group
// as one task per thread and blocks until every thread finished its task. A task takes work items
// (systems to solve) from the update's shared list until none is left.
#include <cstdint>
#include "Platform/GIKit/GeoStream.h"

namespace Enlighten
{
class CpuSystem;

// The work of one update, shared by the threads that run it.
class IUpdateWork
{
public:
    // Runs the next work item on the worker; false when none was left.
    virtual bool RunNextItem(int32_t workerIndex) = 0;

protected:
    virtual ~IUpdateWork() {}
};

struct ThreadTask
{
    IUpdateWork* work = nullptr;
    // A task for one system ends once that system is solved; null: until the work runs out.
    CpuSystem* system = nullptr;
    int32_t workerIndex = 0;
};

// Runs a task until its work is done (what a host's worker does with its task).
void RunThreadTask(const ThreadTask& task);

class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // One task per thread (GetThreadCount entries); returns once all of them ran.
    virtual void RunTasks(const ThreadTask* tasks) = 0;
};
} // namespace Enlighten
