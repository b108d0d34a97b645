/*
 * Tests the job queue from worker counts and fences through dependency chains, nested waits and
 * contention to shutdown and idling. A typical test schedules jobs that count into data passed by
 * pointer, waits on a fence and then reads the counts, so the wait is what orders the jobs' writes
 * before the checks. Where the outcome depends on which thread runs a job, the workers are first
 * kept busy, and short sleeps give a wrong order the chance to show. The parameterised tests run
 * with 1 and 7 workers; others create or destroy the job system, or build a queue of their own.
 */
#include "Runtime/Testing/JobTestFixture.h"
#include <cstring>
#include <mutex>
#include <set>
#include <vector>
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ScopedThreadAffinity.h"
#include "Runtime/Threads/Thread.h"

namespace
{
TEST(JobSystem, WorkerCountIsProcessorsMinusOneBetween1And128)
{
    // The pairs sit on the edges of the range: 0 and 1 processors would give -1 and 0 and are
    // raised to 1, 129 gives exactly 128, and 200 is cut down to it.
    struct Case
    {
        int processors, workers;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {8, 7}, {129, 128}, {200, 128}};
    for (const Case& c : cases)
        EXPECT_EQ(c.workers, CalculateJobWorkerCount(c.processors)) << c.processors << " processors";
}

// Started under taskset or in a container with a few processors, the job system makes workers
// for the processors it may use, not for every processor of the machine.
TEST(JobSystem, DefaultWorkerCountFollowsTheAffinityMask)
{
    // The worker count is fixed when the job system is created, so a running one has to go first.
    // It is created again at the end for the tests that follow.
    const bool hadJobSystem = IsJobSystemCreated();
    if (hadJobSystem)
        DestroyJobSystem();
    for (int allowed : {1, 3})
    {
        // Has to be in force before the job system is created. One allowed processor gives 1
        // worker, three give 2.
        ScopedThreadAffinity affinity(allowed);
        // Where the mask could not be set, the case is passed over instead of failing.
        if (!affinity.Ok())
            continue;
        CreateJobSystem();
        EXPECT_EQ(CalculateJobWorkerCount(allowed), GetJobQueueThreadCount()) << allowed << " processors allowed";
        DestroyJobSystem();
    }
    if (hadJobSystem)
        CreateJobSystem();
}

TEST(JobSystem, WithoutAJobSystemJobsRunOnTheCallingThread)
{
    // Another test may have left a job system running, and then jobs would go to its workers and
    // the plain int below would be shared between threads.
    if (IsJobSystemCreated())
        GTEST_SKIP() << "a job system runs";
    int ran = 0;
    JobFence fence;
    ScheduleJob(
        fence, [](void* p) { ++*static_cast<int*>(p); }, &ran);
    EXPECT_EQ(1, ran);
    // A job run inside the schedule call leaves no group behind, so the fence stays cleared and a
    // cleared fence counts as done.
    EXPECT_FALSE(fence.HasGroup());
    EXPECT_TRUE(IsFenceDone(fence));
    ScheduleJobForEach(
        fence, [](void* p, unsigned) { ++*static_cast<int*>(p); }, &ran, 5,
        [](void* p) { *static_cast<int*>(p) *= 10; });
    // The single job makes 1, five items make 6, and the combine multiplies by 10. A combine run
    // before the items would give 1 * 10 + 5 = 15 instead.
    EXPECT_EQ(60, ran);
}

typedef JobSystemTest JobQueueTest;
INSTANTIATE_TEST_SUITE_P(Workers, JobQueueTest, ::testing::Values(1, 7),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

TEST_P(JobQueueTest, WorkersAreNamedAfterTheQueue)
{
    Thread* first = GetJobQueue()->GetWorkerThread(0);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("Job.Worker 0", first->GetName());
    Thread* last = GetJobQueue()->GetWorkerThread(Workers() - 1);
    EXPECT_EQ("Job.Worker " + std::to_string(Workers() - 1), std::string(last->GetName()));
    // Indices run from 0 to Workers() - 1; one past the end gives null instead of a thread.
    EXPECT_EQ(nullptr, GetJobQueue()->GetWorkerThread(Workers()));
}

// Shared by the items and the combine of one group. The last field can be a plain int because one
// combine writes it and the test reads it after the wait; its -1 shows a combine that never ran.
struct ParallelForData
{
    std::atomic<int> calls[100];
    std::atomic<int> total{0};
    std::atomic<int> combines{0};
    int totalAtCombine = -1;
};

TEST_P(JobQueueTest, ParallelForCallsEveryIndexOnceThenCombinesOnce)
{
    ParallelForData data;
    // Before C++20 a default-constructed atomic holds no defined value, so the array is set by
    // hand before a job can touch it.
    for (auto& c : data.calls)
        c = 0;
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned i)
        {
            ParallelForData* d = static_cast<ParallelForData*>(p);
            d->calls[i].fetch_add(1);
            d->total.fetch_add(1);
        },
        &data, 100,
        [](void* p)
        {
            ParallelForData* d = static_cast<ParallelForData*>(p);
            // Copies the total as the combine finds it: anything below 100 would mean that it ran
            // while items were still outstanding.
            d->totalAtCombine = d->total.load();
            d->combines.fetch_add(1);
        });
    SyncFence(fence);
    // SyncFence clears the fence it is given, not just waits for it.
    EXPECT_FALSE(fence.HasGroup());
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(1, data.calls[i].load()) << "index " << i;
    EXPECT_EQ(1, data.combines.load());
    EXPECT_EQ(100, data.totalAtCombine);
}

// A for-each's items are shared out while they run: an item that waits for the later half of
// the items does not hold them up, since the other threads claim them meanwhile.
TEST_P(JobQueueTest, ForEachItemHeldUpLeavesTheRestToOtherThreads)
{
    constexpr int kCount = 100;
    struct Data
    {
        std::atomic<int> laterDone{0};
        std::atomic<int> calls{0};
        std::atomic<bool> sawTheLaterHalf{false};
    } data;
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned i)
        {
            Data* d = static_cast<Data*>(p);
            // Item 0 holds its thread until items 50 to 99 are done. Had those been assigned to
            // the same thread in advance, they could not run, the poll would time out and the flag
            // would stay false.
            if (i == 0)
                d->sawTheLaterHalf = Eventually([d] { return d->laterDone.load() == kCount / 2; });
            else if (i >= kCount / 2)
                d->laterDone.fetch_add(1);
            d->calls.fetch_add(1);
        },
        &data, kCount, nullptr);
    // With one worker, this waiting thread is the second one the test needs: one of the two is
    // stuck in item 0 while the other runs the rest.
    SyncFence(fence);
    EXPECT_TRUE(data.sawTheLaterHalf.load());
    EXPECT_EQ(kCount, data.calls.load());
}

TEST_P(JobQueueTest, ParallelForOfNothingStillRunsItsCombineAfterTheDependency)
{
    std::atomic<int> order{0};
    int firstAt = -1, combineAt = -1;
    // Both jobs draw a number from the shared counter and store it through their own pointer. The
    // first to run gets 0 and the next 1, while -1 means a job never ran.
    struct Data
    {
        std::atomic<int>* order;
        int* at;
    } first{&order, &firstAt}, combine{&order, &combineAt};
    JobFence before, after;
    ScheduleJob(
        before,
        [](void* p)
        {
            // Leaves room for a combine that ignored the dependency to draw number 0 first.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Data* d = static_cast<Data*>(p);
            *d->at = d->order->fetch_add(1);
        },
        &first);
    // With zero items the per-item function must not be called at all, yet the combine still runs,
    // and only after the dependency.
    ScheduleJobForEachDepends(
        after, [](void*, unsigned) { ADD_FAILURE() << "no index to call"; }, &combine, 0,
        [](void* p)
        {
            Data* d = static_cast<Data*>(p);
            *d->at = d->order->fetch_add(1);
        },
        before);
    SyncFence(after);
    EXPECT_EQ(0, firstAt);
    EXPECT_EQ(1, combineAt);
    SyncFence(before);
}

// The counter holds how many links have run, which must equal the position of the link running
// now. If link 5 ran when only 4 had, it would read 4 and clear the flag. Nothing sets the flag
// again, so one misplaced link is enough to fail the test.
struct ChainData
{
    std::atomic<int> next{0};
    std::atomic<bool> ordered{true};
};
struct ChainLink
{
    ChainData* chain;
    int position;
};

TEST_P(JobQueueTest, DependencyChainRunsInOrder)
{
    constexpr int kLength = 300;
    ChainData chain;
    // Sized once up front: the jobs keep pointers to the elements, which a growing vector would
    // move.
    std::vector<ChainLink> links(kLength);
    // Starts cleared, so the first link has no dependency to wait for.
    JobFence previous;
    std::vector<JobFence> fences(kLength);
    for (int i = 0; i < kLength; ++i)
    {
        links[i] = ChainLink{&chain, i};
        ScheduleJobDepends(
            fences[i],
            [](void* p)
            {
                ChainLink* link = static_cast<ChainLink*>(p);
                if (link->chain->next.fetch_add(1) != link->position)
                    link->chain->ordered = false;
            },
            &links[i], previous);
        previous = fences[i];
    }
    // Waiting for the last link covers the whole chain. The wait clears this copy only, so the
    // fences in the vector can still be queried below.
    SyncFence(previous);
    EXPECT_EQ(kLength, chain.next.load());
    EXPECT_TRUE(chain.ordered.load());
    for (JobFence& f : fences)
        EXPECT_TRUE(IsFenceDone(f));
}

// A chain waited for part-way: the waiting thread runs links itself as each hands it the next,
// and the link it holds when its own fence completes still runs, in order, on some thread. The
// wait comes from the main thread (workers busy or free) or from inside a job.
struct PartChain
{
    static constexpr int kLength = 10000;
    ChainData chain;
    // The jobs point into this vector and at the chain member, so the object must stay where it is
    // until the last link has run.
    std::vector<ChainLink> links = std::vector<ChainLink>(kLength);
    std::vector<JobFence> fences = std::vector<JobFence>(kLength);
    int waitFor = 0;

    static void Link(void* p)
    {
        ChainLink* link = static_cast<ChainLink*>(p);
        if (link->chain->next.fetch_add(1) != link->position)
            link->chain->ordered = false;
    }
    // Keeps every link's fence, so that a caller can wait for any position and still query the
    // last one later.
    void Schedule()
    {
        JobFence previous;
        for (int i = 0; i < kLength; ++i)
        {
            links[i] = ChainLink{&chain, i};
            ScheduleJobDepends(fences[i], &Link, &links[i], previous);
            previous = fences[i];
        }
    }
    // Has the signature of a job function, so the same code runs as a job or is called directly
    // from the main thread.
    static void ScheduleAndWait(void* p)
    {
        PartChain* self = static_cast<PartChain*>(p);
        self->Schedule();
        // SyncFence clears its argument, and the test still queries the stored fence afterwards,
        // so a copy is waited for.
        JobFence waited = self->fences[self->waitFor];
        SyncFence(waited);
    }
};

TEST_P(JobQueueTest, ChainWaitedForPartWayRunsEveryLinkOnceInOrder)
{
    enum Waiter
    {
        kMainThread,
        kMainThreadWhileWorkersAreBusy,
        kJob
    };
    // Waiting for kLength / 2 leaves 4999 links to run after the wait has returned; waiting for
    // kLength - 1 leaves none.
    struct Case
    {
        Waiter waiter;
        int waitFor;
    } cases[] = {{kMainThread, PartChain::kLength / 2},
                 {kMainThread, PartChain::kLength - 1},
                 {kMainThreadWhileWorkersAreBusy, PartChain::kLength / 2},
                 {kMainThreadWhileWorkersAreBusy, PartChain::kLength - 1},
                 {kJob, PartChain::kLength / 2},
                 {kJob, PartChain::kLength - 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "waiter " << c.waiter << ", waiting for link " << c.waitFor);
        PartChain data;
        data.waitFor = c.waitFor;
        if (c.waiter == kJob)
        {
            JobFence outer;
            ScheduleJob(outer, &PartChain::ScheduleAndWait, &data);
            // The outer job ends once the link it waits for is done, so for the middle position
            // part of the chain may still be running here.
            SyncFence(outer);
        }
        else
        {
            // A count of 0 blocks nobody, which lets busy and free workers share this branch. The
            // blocker ends with the branch, before the rest of the chain is waited for, since
            // those links may need a worker.
            WorkerBlocker blocker(c.waiter == kMainThreadWhileWorkersAreBusy ? Workers() : 0);
            ASSERT_TRUE(blocker.AllBlocked());
            PartChain::ScheduleAndWait(&data);
            // A lower bound only: link 5000 and the 5000 before it have run, so at least 5001, but
            // later links may have run too.
            EXPECT_GE(data.chain.next.load(), c.waitFor + 1);
        }
        EXPECT_TRUE(IsFenceDone(data.fences[c.waitFor]));
        // Also keeps data alive: links still to run hold pointers into it, and it is destroyed at
        // the end of this pass.
        EXPECT_TRUE(Eventually([&] { return IsFenceDone(data.fences[PartChain::kLength - 1]); }));
        EXPECT_EQ(PartChain::kLength, data.chain.next.load());
        EXPECT_TRUE(data.chain.ordered.load());
    }
}

struct CombineOrder
{
    std::atomic<int> parts{0};
    std::atomic<bool> combined{false};
    std::atomic<bool> dependentSawCombine{false};
};

TEST_P(JobQueueTest, DependentJobRunsOnlyAfterTheDependencysCombine)
{
    // Repeated because a wrong release depends on timing and a single round could miss it.
    for (int round = 0; round < 20; ++round)
    {
        CombineOrder data;
        JobFence group, dependent;
        ScheduleJobForEach(
            group, [](void* p, unsigned) { static_cast<CombineOrder*>(p)->parts.fetch_add(1); }, &data, 16,
            [](void* p)
            {
                // Stretches the gap between the last item and the end of the combine. A dependent
                // released by the last item alone would find combined still false.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                static_cast<CombineOrder*>(p)->combined = true;
            });
        ScheduleJobDepends(
            dependent,
            [](void* p)
            {
                CombineOrder* d = static_cast<CombineOrder*>(p);
                d->dependentSawCombine = d->combined.load();
            },
            &data, group);
        SyncFence(dependent);
        EXPECT_TRUE(data.dependentSawCombine.load());
        EXPECT_TRUE(IsFenceDone(group));
        SyncFence(group);
    }
}

TEST_P(JobQueueTest, ClearedAndRecycledFencesAreDone)
{
    JobFence cleared;
    EXPECT_TRUE(IsFenceDone(cleared));

    int value = 0;
    JobFence first;
    ScheduleJob(
        first, [](void* p) { ++*static_cast<int*>(p); }, &value);
    // Copies group and tag. The wait below clears first but not this copy, which goes on naming a
    // group whose work is over.
    JobFence stale = first;
    SyncFence(first);
    EXPECT_TRUE(IsFenceDone(stale));
    // The pooled group is used again; the old fence still reads as complete while the new life
    // is held back (pending) and after.
    JobFence second;
    ScheduleJob(
        second, [](void* p) { ++*static_cast<int*>(p); }, &value, 0);
    // The pool may or may not hand out the same group, so the tags are compared only when it does.
    // The tag is what tells the new life from the old one, as the group pointers are equal.
    if (second.group == stale.group)
    {
        EXPECT_NE(stale.tag, second.tag);
    }
    EXPECT_TRUE(IsFenceDone(stale));
    SyncFence(second);
    EXPECT_TRUE(IsFenceDone(stale));
    EXPECT_EQ(2, value);
}

TEST_P(JobQueueTest, WaitingThreadRunsQueuedJobsItself)
{
    // With every worker held, this thread is the only one left that can run the two jobs, so the
    // thread recorded in each must be this one.
    WorkerBlocker blocker(Workers());
    ASSERT_TRUE(blocker.AllBlocked());
    const Thread::ThreadID self = Thread::CurrentThreadID();
    struct Data
    {
        Thread::ThreadID ranOn;
        std::atomic<int> calls{0};
    };
    Data released, held;
    JobFence releasedFence, heldFence;
    // Captures nothing, so it converts to a plain function pointer and can serve both jobs.
    auto record = [](void* p)
    {
        Data* d = static_cast<Data*>(p);
        d->ranOn = Thread::CurrentThreadID();
        d->calls.fetch_add(1);
    };
    ScheduleJob(releasedFence, record, &released);                // on the ready stack
    ScheduleJob(heldFence, record, &held, /* pending queue */ 0); // held back
    EXPECT_FALSE(IsFenceDone(releasedFence));
    EXPECT_FALSE(IsFenceDone(heldFence));
    // The held job is waited for first, so this wait has to release it itself and not rely on an
    // earlier wait.
    SyncFence(heldFence);
    SyncFence(releasedFence);
    EXPECT_EQ(1, released.calls.load());
    EXPECT_EQ(1, held.calls.load());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(released.ranOn));
    EXPECT_TRUE(pthread_equal(self, held.ranOn));
    blocker.Release();
}

TEST_P(JobQueueTest, NonHelpingWaitLeavesTheWorkToWorkers)
{
    struct Data
    {
        std::atomic<bool> ranOnWorker{false};
        std::atomic<int> calls{0};
    } data;
    JobFence fence;
    // Goes in held back, with flags 0, and all 50 items must still run although the waiting thread
    // takes none of them.
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned)
        {
            Data* d = static_cast<Data*>(p);
            d->calls.fetch_add(1);
            // Set but never cleared, so a single item seen on a worker is enough; the non-helping
            // wait is what rules out this thread running them all.
            if (JobQueue::IsJobWorkerThread())
                d->ranOnWorker = true;
        },
        &data, 50, nullptr, 0);
    SyncFenceWithoutHelping(fence);
    EXPECT_EQ(50, data.calls.load());
    EXPECT_TRUE(data.ranOnWorker.load());
}

struct NestedData
{
    std::atomic<int> leaves{0};
};

TEST_P(JobQueueTest, JobsThatWaitForTheirOwnChildrenMakeProgress)
{
    NestedData data;
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned)
        {
            // Each outer item waits inside a job for 8 children. With few threads every one of
            // them may be in such a wait, so progress depends on a waiting thread running the
            // children itself.
            JobFence children;
            ScheduleJobForEach(
                children, [](void* q, unsigned) { static_cast<NestedData*>(q)->leaves.fetch_add(1); }, p, 8, nullptr);
            SyncFence(children);
        },
        &data, 8, nullptr);
    SyncFence(fence);
    EXPECT_EQ(64, data.leaves.load());
}

// Many nested for-each groups at once, their runners spread over every thread's ready stack:
// every item runs once and every wait ends.
TEST_P(JobQueueTest, LargeNestedParallelForsMakeProgress)
{
    // 200 outer items with 100 children each make 20000 leaves, with far more waits open than
    // there are threads.
    constexpr unsigned kOuter = 200, kInner = 100;
    NestedData data;
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* p, unsigned)
        {
            JobFence children;
            ScheduleJobForEach(
                children, [](void* q, unsigned) { static_cast<NestedData*>(q)->leaves.fetch_add(1); }, p, kInner,
                nullptr);
            SyncFence(children);
        },
        &data, kOuter, nullptr);
    SyncFence(fence);
    EXPECT_EQ(static_cast<int>(kOuter * kInner), data.leaves.load());
}

TEST_P(JobQueueTest, MultipleJobsEachRunTheirOwnFunction)
{
    // Plain ints are enough: each job writes an element of its own, and the one fence covers all
    // three before they are read.
    int values[3] = {};
    JobDescription jobs[3] = {
        {[](void* p) { *static_cast<int*>(p) = 1; }, &values[0]},
        {[](void* p) { *static_cast<int*>(p) = 2; }, &values[1]},
        {[](void* p) { *static_cast<int*>(p) = 3; }, &values[2]},
    };
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs, 3);
    SyncFence(fence);
    EXPECT_EQ(1, values[0]);
    EXPECT_EQ(2, values[1]);
    EXPECT_EQ(3, values[2]);
}

TEST_P(JobQueueTest, CombinedFenceCompletesWhenAllHave)
{
    std::atomic<int> done{0};
    JobFence fences[5];
    for (JobFence& f : fences)
        ScheduleJob(
            f,
            [](void* p)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                static_cast<std::atomic<int>*>(p)->fetch_add(1);
            },
            &done);
    JobFence combined;
    CombineJobFences(combined, nullptr, fences, 5);
    JobFence after;
    int seen = -1;
    struct Data
    {
        std::atomic<int>* done;
        int* seen;
    } data{&done, &seen};
    // Reads the count from a job that depends on the combined fence. Seeing 5 means the fence did
    // not complete while one of the five was still sleeping.
    ScheduleJobDepends(
        after, [](void* p) { *static_cast<Data*>(p)->seen = static_cast<Data*>(p)->done->load(); }, &data, combined);
    SyncFence(after);
    EXPECT_EQ(5, seen);
    EXPECT_TRUE(IsFenceDone(combined));
    SyncFence(combined);

    // No fence, cleared fences and one fence several times.
    CombineJobFences(combined, nullptr, nullptr, 0);
    // Combining nothing, or only cleared fences, leaves a cleared fence, which counts as done.
    EXPECT_FALSE(combined.HasGroup());
    JobFence clearedOnes[2];
    CombineJobFences(combined, nullptr, clearedOnes, 2);
    EXPECT_FALSE(combined.HasGroup());
    JobFence one;
    ScheduleJob(
        one, [](void*) {}, nullptr);
    JobFence same[3] = {one, one, JobFence()};
    CombineJobFences(combined, nullptr, same, 3);
    // Once duplicates and cleared fences are left out a single group remains, so the result is
    // that very fence and not a new group on top of it.
    EXPECT_EQ(one, combined);
    SyncFence(one);

    // The result may be one of the fences combined; more fences than a small local copy holds.
    JobFence many[20];
    for (JobFence& f : many)
        ScheduleJob(
            f, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &done);
    // Writes its result over many[0], which is also an input, so all inputs must be read before
    // the output is stored.
    CombineJobFences(many[0], nullptr, many, 20);
    SyncFence(many[0]);
    for (JobFence& f : many)
        EXPECT_TRUE(IsFenceDone(f));
    // The 5 earlier jobs plus these 20.
    EXPECT_EQ(25, done.load());
    // Puts the count back to 5, so the five jobs scheduled next must bring it to 10.
    done = 5;

    // SyncFences waits for all and clears them.
    for (JobFence& f : fences)
        ScheduleJob(
            f, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &done);
    SyncFences(fences, 5);
    EXPECT_EQ(10, done.load());
    for (JobFence& f : fences)
        EXPECT_FALSE(f.HasGroup());
}

TEST_P(JobQueueTest, RescheduledFenceWaitsForItsPreviousGroupFirst)
{
    std::atomic<int> runs{0};
    JobFence fence;
    ScheduleJob(
        fence,
        [](void* p)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            static_cast<std::atomic<int>*>(p)->fetch_add(1);
        },
        &runs);
    // The fence still holds the sleeping job's group, and scheduling onto it waits for that group
    // first; otherwise the only handle to it would be overwritten.
    ScheduleJob(
        fence, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &runs);
    // At least 1 and not exactly 1, since a worker may already have run the second job too.
    EXPECT_GE(runs.load(), 1); // the first group completed before the second was scheduled
    SyncFence(fence);
    EXPECT_EQ(2, runs.load());
}

TEST_P(JobQueueTest, ManualFenceHoldsItsDependentsUntilCompleted)
{
    JobQueue* queue = GetJobQueue();
    JobFence manual;
    // No job stands behind this fence: it stays open until CompleteManualJobFenceGroup is called,
    // however long the threads wait.
    queue->CreateManualJobFence(manual);
    EXPECT_FALSE(IsFenceDone(manual));
    std::atomic<int> ran{0};
    JobFence dependent;
    ScheduleJobDepends(
        dependent, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran, manual);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, ran.load());
    EXPECT_FALSE(IsFenceDone(dependent));

    // A thread waiting on the manual fence sleeps until it completes.
    JobFence copy = manual;
    std::atomic<bool> waited{false};
    std::thread waiter(
        [&]
        {
            // The wait clears this thread's own copy and leaves the shared one untouched for the
            // main thread.
            JobFence mine = copy;
            SyncFence(mine);
            waited = true;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(waited.load());

    EXPECT_TRUE(queue->CompleteManualJobFenceGroup(manual));
    EXPECT_FALSE(manual.HasGroup());
    SyncFence(dependent);
    EXPECT_EQ(1, ran.load());
    // Joined before the flag is read, since the waiter sets it only after its wait has returned.
    waiter.join();
    EXPECT_TRUE(waited.load());
    EXPECT_TRUE(IsFenceDone(copy));
}

TEST_P(JobQueueTest, ManualFenceMisuseIsLoggedAndRefused)
{
    JobQueue* queue = GetJobQueue();
    JobFence manual;
    queue->CreateManualJobFence(manual);
    // Still names the group after the original is cleared, which makes it possible to try
    // completing the same group twice.
    JobFence copy = manual;
    ASSERT_TRUE(queue->CompleteManualJobFenceGroup(manual));
    {
        LogCapture capture;
        EXPECT_FALSE(queue->CompleteManualJobFenceGroup(copy));
        EXPECT_TRUE(
            capture.Contains("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed"));
        EXPECT_EQ(manual, JobFence()); // left as it was
        // A refused call leaves the caller's fence as it was, whereas a successful one clears it.
        EXPECT_TRUE(copy.HasGroup());
    }
    {
        LogCapture capture;
        JobFence cleared;
        // A cleared fence names no group and is reported in the same way as a completed one.
        EXPECT_FALSE(queue->CompleteManualJobFenceGroup(cleared));
        EXPECT_TRUE(capture.Contains("already completed"));
    }
    {
        // Holds the workers so that the ordinary group is still unfinished when it is tried. Were
        // it finished, the call would be refused as already completed and the other message would
        // not appear.
        WorkerBlocker blocker(Workers());
        ASSERT_TRUE(blocker.AllBlocked());
        JobFence ordinary;
        ScheduleJob(
            ordinary, [](void*) {}, nullptr);
        LogCapture capture;
        EXPECT_FALSE(queue->CompleteManualJobFenceGroup(ordinary));
        EXPECT_TRUE(capture.Contains("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence"));
        EXPECT_TRUE(ordinary.HasGroup());
        blocker.Release();
        // The refusal did not disturb the group: once the workers are free, it finishes and can be
        // waited for as usual.
        SyncFence(ordinary);
    }
}

TEST_P(JobQueueTest, ManyThreadsScheduleAndWaitConcurrently)
{
    constexpr int kThreads = 4, kRounds = 200;
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                JobFence previous;
                for (int r = 0; r < kRounds; ++r)
                {
                    JobFence next;
                    // Every third round, from round 0, goes in held back and the others are
                    // released at once, so each chain mixes both ways of scheduling.
                    ScheduleJobForEachDepends(
                        next, [](void* p, unsigned) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &total, 4,
                        nullptr, previous, r % 3 == 0 ? 0 : kJobQueueFlagReleaseJobs);
                    // In rounds 4, 9, 14 and so on the thread waits for the group of the round
                    // before, although the new group already depends on it. The wait clears
                    // previous, which then takes the new fence.
                    if (r % 5 == 4)
                        SyncFence(previous);
                    previous = next;
                }
                SyncFence(previous);
            });
    }
    for (std::thread& t : threads)
        t.join();
    // Every group depended on its predecessor, so each thread's last fence covers its rounds.
    EXPECT_EQ(kThreads * kRounds * 4, total.load());
}

// Jobs a worker makes ready go onto its own stack; while it is busy another thread takes them.
// Every worker runs a parent job that schedules children and then waits for them without
// running any itself: only the waiting main thread, helping, can run the children.
TEST_P(JobQueueTest, JobsMadeReadyByABusyWorkerAreTakenByOthers)
{
    constexpr int kChildren = 16;
    struct Data
    {
        std::atomic<int> started{0};
        std::atomic<int> children{0};
        std::atomic<int> parentsThatSawAll{0};
    } data;
    std::vector<JobFence> parents(static_cast<size_t>(Workers()));
    for (JobFence& parent : parents)
        ScheduleJob(
            parent,
            [](void* p)
            {
                Data* d = static_cast<Data*>(p);
                // The counter and the child fences live on the parent's stack, so the parent must
                // wait for its children before it returns, even if the poll below timed out.
                std::atomic<int> done{0};
                JobFence children[kChildren];
                for (JobFence& child : children)
                    ScheduleJob(child, [](void* q) { static_cast<std::atomic<int>*>(q)->fetch_add(1); }, &done);
                // Raised after the children are scheduled, so once the main thread sees every
                // parent started, all the children exist.
                d->started.fetch_add(1);
                if (Eventually([&] { return done.load() == kChildren; }))
                    d->parentsThatSawAll.fetch_add(1);
                d->children.fetch_add(done.load());
                for (JobFence& child : children)
                    SyncFence(child);
            },
            &data);
    // Must come before the main thread starts helping. If it took a parent itself, it would sit in
    // that parent's poll and no thread would be left to run the children.
    ASSERT_TRUE(Eventually([&] { return data.started.load() == Workers(); }));
    for (JobFence& parent : parents)
        SyncFence(parent);
    EXPECT_EQ(Workers(), data.parentsThatSawAll.load());
    // Each parent adds the 16 it saw finished, so 7 workers give 112; a parent that gave up early
    // would add fewer.
    EXPECT_EQ(Workers() * kChildren, data.children.load());
}

// Jobs another thread scheduled while every worker was busy are taken by the first worker free,
// all at once; the first of them to run holds that worker until all the others have run, so the
// rest must reach the other workers and the thread that waits for their fences.
TEST_P(JobQueueTest, JobsAWorkerTookTogetherAreLeftToOthersWhileItIsBusy)
{
    constexpr int kJobs = 24;
    struct Data
    {
        std::atomic<int> gatesHeld{0};
        std::atomic<bool> openGates{false};
        std::atomic<int> started{0};
        std::atomic<int> others{0};
        std::atomic<int> firstSawAll{0};
        std::atomic<int> calls[kJobs];
    } data;
    for (std::atomic<int>& calls : data.calls)
        calls = 0;
    std::vector<JobFence> gates(static_cast<size_t>(Workers()));
    // One gate for each worker. The jobs scheduled later then pile up, with no worker free to take
    // them one by one.
    for (JobFence& gate : gates)
        ScheduleJob(
            gate,
            [](void* p)
            {
                Data* d = static_cast<Data*>(p);
                d->gatesHeld.fetch_add(1);
                while (!d->openGates.load())
                    std::this_thread::yield();
            },
            &data);
    // Confirms that every worker sits in a gate before the jobs are scheduled; a free worker could
    // otherwise pick them up as they arrive.
    ASSERT_TRUE(Eventually([&] { return data.gatesHeld.load() == Workers(); }));

    struct Job
    {
        Data* data;
        int index;
    } jobs[kJobs];
    JobFence fences[kJobs];
    for (int i = 0; i < kJobs; ++i)
    {
        // Filled in before the job is scheduled, because the job reads it through the pointer as
        // soon as it runs.
        jobs[i] = Job{&data, i};
        ScheduleJob(
            fences[i],
            [](void* p)
            {
                Job* job = static_cast<Job*>(p);
                Data* d = job->data;
                d->calls[job->index].fetch_add(1);
                // The add returns 0 to exactly one job, the first to start. The other 23 count
                // themselves and leave, while the first stays until it has seen them all.
                if (d->started.fetch_add(1) != 0)
                {
                    d->others.fetch_add(1);
                    return;
                }
                if (Eventually([&] { return d->others.load() == kJobs - 1; }))
                    d->firstSawAll.fetch_add(1);
            },
            &jobs[i]);
    }
    // This thread helps only once a worker has taken the jobs.
    data.openGates = true;
    // Waits without helping until a job has started. Calling SyncFence earlier could make this
    // thread the first to run one, and no worker would be the one held up.
    ASSERT_TRUE(Eventually([&] { return data.started.load() > 0; }));
    for (JobFence& fence : fences)
        SyncFence(fence);
    EXPECT_EQ(1, data.firstSawAll.load());
    EXPECT_EQ(kJobs - 1, data.others.load());
    for (int i = 0; i < kJobs; ++i)
        EXPECT_EQ(1, data.calls[i].load()) << "job " << i;
    for (JobFence& gate : gates)
        SyncFence(gate);
}

// Dependents released on one thread's stack while others schedule, steal and wait: each runs
// once and after its own dependency, and a fence combining them all completes after all.
TEST_P(JobQueueTest, DependenciesAcrossThreadsUnderContention)
{
    constexpr int kThreads = 4, kPairs = 64;
    struct Pair
    {
        std::atomic<int> first{0};
        std::atomic<int> second{0};
        std::atomic<int> secondSawFirst{0};
    };
    std::vector<std::thread> threads;
    // Sized once: the jobs keep pointers to the pairs, and a struct of atomics could not be moved
    // to a larger buffer anyway.
    std::vector<Pair> pairs(kThreads * kPairs);
    std::atomic<int> lateFinals{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                JobFence seconds[kPairs];
                for (int i = 0; i < kPairs; ++i)
                {
                    // Every thread has 64 pairs to itself; thread 2 with i 5 uses element 2 * 64 +
                    // 5 = 133.
                    Pair* pair = &pairs[t * kPairs + i];
                    JobFence first;
                    // Every fourth first job is held back, so its dependent has to wait for a
                    // group that was not released when it was scheduled.
                    ScheduleJob(first, [](void* p) { static_cast<Pair*>(p)->first.fetch_add(1); }, pair,
                                i % 4 == 0 ? 0 : kJobQueueFlagReleaseJobs);
                    ScheduleJobDepends(
                        seconds[i],
                        [](void* p)
                        {
                            Pair* q = static_cast<Pair*>(p);
                            // Adds what the first job has counted so far: 1 if it has run, 0 if
                            // not. A final value of exactly 1 therefore shows both the order and a
                            // single run of each job.
                            q->secondSawFirst.fetch_add(q->first.load());
                            q->second.fetch_add(1);
                        },
                        pair, first);
                }
                JobFence all;
                CombineJobFences(all, nullptr, seconds, kPairs);
                SyncFence(all);
                // Comes before the separate waits, which would finish late jobs themselves and so
                // hide a combined fence that completed too early.
                for (int i = 0; i < kPairs; ++i)
                    if (pairs[t * kPairs + i].second.load() != 1)
                        lateFinals.fetch_add(1);
                for (JobFence& fence : seconds)
                    SyncFence(fence);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, lateFinals.load());
    for (const Pair& pair : pairs)
    {
        EXPECT_EQ(1, pair.first.load());
        EXPECT_EQ(1, pair.second.load());
        EXPECT_EQ(1, pair.secondSawFirst.load());
    }
}

// For-each groups of a batch complete while threads still claim their items and a waiting
// thread releases them ahead of the kick: every index runs once, each combine after all of its
// group's items.
TEST_P(JobQueueTest, BatchedForEachCompletesWhileItsItemsAreClaimed)
{
    constexpr int kGroups = 50, kItems = 64;
    struct Group
    {
        std::atomic<int> calls[kItems];
        std::atomic<int> total{0};
        std::atomic<int> totalAtCombine{-1};
        std::atomic<int> combines{0};
        // Gives every counter a defined start, as the array has no initialiser of its own.
        Group()
        {
            for (std::atomic<int>& call : calls)
                call = 0;
        }
    };
    // All groups exist before the first is scheduled, and the vector does not grow, so the
    // pointers handed to the jobs stay valid.
    std::vector<Group> groups(kGroups);
    JobFence fences[kGroups];
    {
        JobBatch batch;
        for (int g = 0; g < kGroups; ++g)
            batch.ScheduleJobForEach(
                fences[g],
                [](void* p, unsigned i)
                {
                    Group* group = static_cast<Group*>(p);
                    group->calls[i].fetch_add(1);
                    group->total.fetch_add(1);
                },
                &groups[g], kItems,
                [](void* p)
                {
                    Group* group = static_cast<Group*>(p);
                    // Records how many items were done when the combine began: 64 if it came last,
                    // fewer if it overtook an item, and -1 if it never ran.
                    group->totalAtCombine = group->total.load();
                    group->combines.fetch_add(1);
                });
        batch.Kick();
        // Waited for newest first: the waits release groups the workers are still dequeuing.
        for (int g = kGroups - 1; g >= 0; --g)
            SyncFence(fences[g]);
    }
    for (Group& group : groups)
    {
        EXPECT_EQ(1, group.combines.load());
        EXPECT_EQ(kItems, group.totalAtCombine.load());
        for (std::atomic<int>& call : group.calls)
            EXPECT_EQ(1, call.load());
    }
}

TEST_P(JobQueueTest, StoppedJobSystemRunsNewJobsOnTheCallingThread)
{
    // From here on there are no workers to hand a job to, so schedule calls run it before they
    // return. That is why a plain int is enough and the count can be read without a wait.
    StopJobSystem();
    int ran = 0;
    JobFence fence;
    ScheduleJob(
        fence, [](void* p) { ++*static_cast<int*>(p); }, &ran);
    EXPECT_EQ(1, ran);
    EXPECT_TRUE(IsFenceDone(fence));
    ScheduleJobForEach(
        fence, [](void* p, unsigned) { ++*static_cast<int*>(p); }, &ran, 3, nullptr);
    // The single job plus three items.
    EXPECT_EQ(4, ran);
}

TEST_P(JobQueueTest, ExecuteOneJobQueueJobRunsReadyWork)
{
    WorkerBlocker blocker(Workers());
    ASSERT_TRUE(blocker.AllBlocked());
    int ran = 0;
    JobFence fence;
    ScheduleJob(
        fence, [](void* p) { ++*static_cast<int*>(p); }, &ran);
    // With the workers held, the queue has exactly one ready job. This call runs it on the calling
    // thread and returns true; the second call finds nothing and returns false.
    EXPECT_TRUE(ExecuteOneJobQueueJob());
    EXPECT_EQ(1, ran);
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_FALSE(ExecuteOneJobQueueJob());
    blocker.Release();
}
} // namespace

namespace
{
// Restores a boot option when the test ends.
class BootOptionScope
{
public:
    // Keeps the key as a bare pointer, so the string must outlive the scope; the literals passed
    // in this file do. The old value is copied into a string before Set replaces it.
    BootOptionScope(const char* key, const char* value) : m_Key(key)
    {
        BootConfigData& config = BootConfig::GetBootConfigData();
        if (const char* old = config.HasKey(key) ? config.GetValue(key, 0) : nullptr)
            m_Old = old;
        config.Set(key, value);
    }
    // An empty m_Old stands for an option that had no value, and such an option is left at "10".
    ~BootOptionScope() { BootConfig::GetBootConfigData().Set(m_Key, m_Old.empty() ? "10" : m_Old.c_str()); }

private:
    const char* m_Key;
    std::string m_Old;
};

TEST(JobQueueIdle, WorkersReadHowLongToLookForWorkBeforeSleeping)
{
    // A job waiting for a manual fence counts as pending without being runnable, so an idle
    // worker keeps looking until the idle option sends it to sleep.
    {
        // Declared before the queue, so the option is already set when the queue is built and is
        // put back only after the queue is gone.
        BootOptionScope option("max-num-loops-no-job-before-going-idle", "0");
        JobQueue queue(1, 0x40000, -1, "Idle", "Worker");
        JobFence manual, dependent;
        queue.CreateManualJobFence(manual);
        queue.ScheduleJobDepends(
            dependent, [](void*) {}, nullptr, manual);
        EXPECT_TRUE(Eventually([&] { return queue.GetActiveWorkerCount() == 0; }));
        // The dependent job cannot become ready before this call, so waiting for it first would
        // never end.
        EXPECT_TRUE(queue.CompleteManualJobFenceGroup(manual));
        JobQueue::WaitForFence(dependent, true);
    }
    {
        // Allows so many empty loops that the worker is still looking when the 30 milliseconds
        // below are over.
        BootOptionScope option("max-num-loops-no-job-before-going-idle", "1000000000");
        JobQueue queue(1, 0x40000, -1, "Busy", "Worker");
        JobFence manual, dependent;
        queue.CreateManualJobFence(manual);
        queue.ScheduleJobDepends(
            dependent, [](void*) {}, nullptr, manual);
        // First waits for the worker to have started, so the later check shows that it stayed
        // active and not that it was merely slow to begin.
        ASSERT_TRUE(Eventually([&] { return queue.GetActiveWorkerCount() == 1; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(1, queue.GetActiveWorkerCount());
        EXPECT_TRUE(queue.CompleteManualJobFenceGroup(manual));
        JobQueue::WaitForFence(dependent, true);
    }
}

// A queue stopped at once drops what it never ran: ready jobs and held groups, a group's first
// job (kept in the group's own record) and its other jobs alike, each go back exactly once.
TEST(JobQueueIdle, QueueStoppedAtOnceDropsTheWorkItNeverRan)
{
    // The flag, the counter and the fences are declared outside the queue's scope, so they outlive
    // the worker that uses them and can be checked after the queue is gone.
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    JobFence blocker, ready, held, parallel;
    {
        JobQueue queue(1, 0x40000, -1, "Dropped", "Worker");
        queue.ScheduleJob(
            blocker,
            [](void* p)
            {
                while (!static_cast<std::atomic<bool>*>(p)->load())
                    std::this_thread::yield();
            },
            &release);
        // Nothing pending means that the worker has taken the blocker and is spinning in it, so it
        // cannot pick up the jobs scheduled next.
        ASSERT_TRUE(Eventually([&] { return queue.GetPendingJobCount() == 0; }));
        auto count = [](void* p, unsigned) { static_cast<std::atomic<int>*>(p)->fetch_add(1); };
        queue.ScheduleJob(
            ready, [](void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }, &ran);
        queue.ScheduleJobForEach(held, count, &ran, 3, nullptr, JobFence(), /* pending queue */ 0);
        queue.ScheduleJobForEach(parallel, count, &ran, 5, nullptr);
        // Called from another thread because shutting down has to wait for the worker, which stays
        // in the blocker until this thread sets the flag.
        std::thread stopper([&] { queue.Shutdown(JobQueue::kQuitImmediately); });
        // The worker may be let go only once the queue is marked as shut down; released earlier,
        // it could still run the ready jobs and spoil the count of zero.
        ASSERT_TRUE(Eventually([&] { return queue.IsShutDown(); }));
        release = true;
        stopper.join();
    }
    // None of the 1 + 3 + 5 = 9 calls may have happened.
    EXPECT_EQ(0, ran.load());
    // Dropped groups count as done too, so a thread holding one of these fences would not wait for
    // work that can never run.
    for (const JobFence* fence : {&blocker, &ready, &held, &parallel})
        EXPECT_TRUE(IsFenceDone(*fence));
}

TEST(JobQueueIdle, AffinityMasksAreRecordedFromTheFirstProcessor)
{
    // Three workers starting at processor 30 take bits 30 and 31 and then wrap round to bit 0 of
    // the 32-bit mask.
    JobQueue queue(3, 0x40000, 30, "Pinned", "Worker");
    EXPECT_EQ(1 << 30, queue.GetWorkerThread(0)->GetPlatformThread().GetAffinityMask());
    // Shifted as unsigned, because bit 31 is the sign bit of an int, and then cast to the type the
    // mask is returned in.
    EXPECT_EQ(static_cast<int>(1u << 31), queue.GetWorkerThread(1)->GetPlatformThread().GetAffinityMask());
    EXPECT_EQ(1 << 0, queue.GetWorkerThread(2)->GetPlatformThread().GetAffinityMask());
    JobQueue unpinned(1, 0x40000, -1, "Free", "Worker");
    // A first processor of -1 asks for no pinning, and the recorded mask is then -1 as well.
    EXPECT_EQ(-1, unpinned.GetWorkerThread(0)->GetPlatformThread().GetAffinityMask());
}
} // namespace
