#pragma once
// Types shared by everything that schedules or waits for jobs.
#include <cstdint>

struct JobGroup;

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned int index);

// Handle of a scheduled group of jobs: any thread can test it, wait for it or name it as a later
// group's dependency. A cleared fence (no group) counts as complete.
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t tag = 0; // the tag the group reaches when it completes

    bool HasGroup() const { return group != nullptr; }
    void Clear()
    {
        group = nullptr;
        tag = 0;
    }
    bool operator==(const JobFence& other) const { return group == other.group && tag == other.tag; }
};

// Scheduling flags.
enum JobQueueFlags : int
{
    // Pass the jobs to the workers at once; without it the group waits in the pending queue
    // until a worker that has nothing ready (or a thread that waits for it) releases it.
    kJobQueueFlagReleaseJobs = 1 << 0,
    // Without an explicit dependency, depend on nothing rather than on the queue's default
    // dependency.
    kJobQueueFlagNoDefaultDependency = 1 << 1,
};

// One job of a ScheduleMultipleJobs group.
struct JobDescription
{
    JobFunc* function;
    void* userData;
};
