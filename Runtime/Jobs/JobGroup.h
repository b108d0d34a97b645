#pragma once
// The job queue's pooled nodes. Internal to the job system.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/AtomicOps.h"

class JobQueue;

// Kind bits of a job's flag word.
enum JobInfoFlags : uint32_t
{
    kJobIndexMask = 0x1FFFFFFFu,
    kJobCallWithIndex = 0x20000000u,
    kJobKindListed = 0x40000000u,
    // A runner of a for-each: it claims indices from its group until none are left.
    kJobKindParallelFor = 0x60000000u,
    kJobKindPlaceholder = 0xE0000000u,
};

// A job: the node's data words hold the function, the user data and the flag word.
struct JobInfo : AtomicNode
{
    JobGroup* group;

    JobInfo* NextJob() const { return static_cast<JobInfo*>(Next()); }
    void* Function() const { return data[0]; }
    void* UserData() const { return data[1]; }
    uint32_t Flags() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data[2])); }
    void Set(void* function, void* userData, uint32_t flags, JobGroup* owner)
    {
        data[0] = function;
        data[1] = userData;
        data[2] = reinterpret_cast<void*>(static_cast<uintptr_t>(flags));
        group = owner;
    }
};

struct JobGroupDependency
{
    JobGroup* group;
    uint64_t tag;
};

// Remaining-count bits: the jobs (and a pending combine function) still to finish, plus the
// hold bit owned by whoever takes the group out of a batch or the pending queue.
enum : uint32_t
{
    kJobGroupHoldBit = 0x80000000u,
    kJobGroupCountMask = 0x7FFFFFFFu,
};

// Job records other than a group's first are allocated whole cache lines, so that records cached
// by different threads never share one.
constexpr size_t kJobRecordSize = 64;
static_assert(sizeof(JobInfo) <= kJobRecordSize, "a job record fits one cache line");

// A group of jobs. The head word changes only as a whole: its tag counts the group's life (even:
// scheduled and held back; odd: released; +2: complete), so a fence naming an earlier life of a
// recycled group reads as complete. Before release the list holds the group's jobs, afterwards
// the waiters to notify on completion.
//
// The group's first job lives in the group's own record (a group of one job is one allocation),
// and while the group is pooled that job's node links it; it comes first, so that the record of
// the next pooled group can be fetched ahead from the link alone. Records are whole cache lines:
// what scheduling writes and running reads fills the first two; the third holds what only
// combined fences and the pending queue use, which a pooled group keeps cleared, and the index
// a for-each's runners claim from, set when a for-each is made.
struct alignas(64) JobGroup
{
    // Line 0: what releasing a waiting job reads.
    JobInfo firstJob;
    JobQueue* queue;  // read by holders of stale fences too: accessed atomically
    AtomicWord2 head; // lo: tag, hi: list (JobInfo*)
    // Line 1: what running and completing reads.
    uint32_t remaining;
    uint32_t jobCount;
    JobInfo* lastJob;
    JobFunc* combine;
    void* combineUserData;
    JobGroup* dependency;
    uint64_t dependencyTag;
    uint8_t releaseMode;
    uint8_t manual;
    uint8_t isDefault; // a queue's default dependency, standing for none; fixed for the group's lifetime
    // A for-each: its item count, and the part of what is left that a runner claims at once.
    uint32_t forEachCount;
    uint32_t forEachShare;
    // Line 2.
    AtomicNode* node; // carries the group through the pending queue
    JobGroupDependency* dependencies;
    MemLabelId dependencyLabel;
    int dependencyCount;
    // The next unclaimed index of a for-each, changed by its runners alone.
    uint64_t forEachNext;
};
constexpr int kJobGroupHotLines = 2;
static_assert(sizeof(JobGroup) == 3 * 64, "a group record is three cache lines");

// Whether a job record is its group's own (freed with the group, never pooled on its own). Valid
// while the group cannot complete under the caller.
inline bool IsGroupsOwnJob(const JobInfo* job)
{
    return job == &job->group->firstJob;
}

inline uint64_t JobGroupTag(const JobGroup* group)
{
    return AtomicLoad(&group->head.lo);
}
inline JobQueue* JobGroupQueue(const JobGroup* group)
{
    return __atomic_load_n(&group->queue, __ATOMIC_RELAXED);
}
inline uint64_t HeadTag(const AtomicWord2& word)
{
    return word.lo;
}
inline JobInfo* HeadList(const AtomicWord2& word)
{
    return reinterpret_cast<JobInfo*>(word.hi);
}
inline AtomicWord2 MakeHead(uint64_t tag, JobInfo* list)
{
    return AtomicWord2{tag, reinterpret_cast<uint64_t>(list)};
}
// Fence tags are 32-bit; group tags are compared in their low 32 bits.
inline bool TagIs(uint64_t groupTag, uint32_t value)
{
    return static_cast<uint32_t>(groupTag) == value;
}
