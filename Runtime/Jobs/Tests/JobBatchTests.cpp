/*
 * Checks how a job batch holds groups back until a kick, and how background jobs and script data
 * hand their results over. A batched group reaches the workers through an explicit kick, the
 * batch's destructor, a reached limit or a fence combined through the batch, while waiting on a
 * held fence releases that group early. Background jobs run on a second queue and pass callbacks
 * to the main thread, which run when it calls ExecuteMainThreadJobs. Jobs receive raw pointers to
 * locals of the test, so the fences must be waited for before those locals go out of scope.
 */
#include "Runtime/Testing/JobTestFixture.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobBatch.h"
#include "Runtime/Jobs/ScriptJobData.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
typedef JobSystemTest JobBatchTest;
// The parameter is the number of workers. With 1, progress often depends on the waiting thread
// helping; with 7, jobs really overlap.
INSTANTIATE_TEST_SUITE_P(Workers, JobBatchTest, ::testing::Values(1, 7),
                         [](const auto& info) { return std::to_string(info.param) + "Workers"; });

// Serves as job, combine function and main-thread callback alike, since all three take one void
// pointer. The add is atomic because several threads may call it on one counter.
void Count(void* counter)
{
    static_cast<std::atomic<int>*>(counter)->fetch_add(1);
}

TEST_P(JobBatchTest, GroupsWaitForTheKick)
{
    std::atomic<int> ran{0};
    JobBatch batch;
    JobFence fences[3];
    for (JobFence& f : fences)
        batch.ScheduleJob(f, &Count, &ran);
    EXPECT_EQ(3, batch.GetPendingJobCount());
    // Gives a worker time to run a job it should not see; checking for zero right away would prove
    // little.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(0, ran.load()); // held back: no worker can see them
    batch.Kick();
    EXPECT_EQ(0, batch.GetPendingJobCount());
    SyncFences(fences, 3);
    EXPECT_EQ(3, ran.load());
}

TEST_P(JobBatchTest, WaitingOnAHeldGroupRunsItAndTheKickStillFinishesTheRest)
{
    std::atomic<int> ran{0};
    JobFence a, b;
    {
        JobBatch batch;
        batch.ScheduleJob(a, &Count, &ran);
        batch.ScheduleJobForEach(
            b, [](void* p, unsigned) { Count(p); }, &ran, 5, &Count);
        SyncFence(a); // released by the waiting thread, long before the kick
        EXPECT_EQ(1, ran.load());
    } // the destructor kicks
    SyncFence(b);
    // One call from a, five items of b and one more because Count is also b's combine function: 1
    // + 5 + 1 = 7.
    EXPECT_EQ(7, ran.load());
}

TEST_P(JobBatchTest, LimitKicksWhenReached)
{
    std::atomic<int> ran{0};
    JobBatch batch(0, 4);
    JobFence fences[4];
    for (int i = 0; i < 3; ++i)
        batch.ScheduleJob(fences[i], &Count, &ran);
    EXPECT_EQ(3, batch.GetPendingJobCount());
    batch.ScheduleJob(fences[3], &Count, &ran);
    EXPECT_EQ(0, batch.GetPendingJobCount());
    // Polled before the fences are waited for: SyncFence would release held groups itself and so
    // hide a kick that never came.
    EXPECT_TRUE(Eventually([&] { return ran.load() == 4; }));
    SyncFences(fences, 4);

    // A for-each counts its items.
    JobBatch byItems(0, 10);
    JobFence items;
    byItems.ScheduleJobForEach(
        items, [](void* p, unsigned) { Count(p); }, &ran, 9, nullptr);
    // Nine items count as 9, one below the limit of 10, so the group is still held. The single
    // item scheduled next brings the count to 10 and kicks both groups.
    EXPECT_EQ(9, byItems.GetPendingJobCount());
    JobFence more;
    byItems.ScheduleJobForEach(
        more, [](void* p, unsigned) { Count(p); }, &ran, 1, nullptr);
    EXPECT_EQ(0, byItems.GetPendingJobCount());
    SyncFence(items);
    SyncFence(more);
    // 4 single jobs from the first batch, then 9 + 1 items: 14.
    EXPECT_EQ(14, ran.load());

    JobBatch byWorkers(0, JobBatch::kLimitWorkerCount);
    EXPECT_EQ(Workers(), byWorkers.GetLimit());
}

TEST_P(JobBatchTest, BatchedGroupsKeepTheirDependencies)
{
    struct Data
    {
        std::atomic<int> step{0};
        std::atomic<bool> ordered{true};
    } data;
    JobBatch batch;
    JobFence first, second;
    batch.ScheduleJob(
        first,
        [](void* p)
        {
            // Keeps the first job unfinished for a while, so a second job that ignored its
            // dependency would read step 0 and clear the flag.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            static_cast<Data*>(p)->step = 1;
        },
        &data);
    batch.ScheduleJob(
        second,
        [](void* p)
        {
            Data* d = static_cast<Data*>(p);
            if (d->step.load() != 1)
                d->ordered = false;
        },
        &data, first);
    JobFence both;
    JobFence list[2] = {first, second};
    CombineJobFences(both, &batch, list, 2); // kicks the batch first
    SyncFence(both);
    EXPECT_TRUE(data.ordered.load());
    SyncFence(first);
    SyncFence(second);
}

TEST_P(JobBatchTest, ProcessWideBatchExistsWhileTheJobSystemRuns)
{
    JobBatch* batch = GetJobBatch();
    ASSERT_NE(nullptr, batch);
    std::atomic<int> ran{0};
    JobFence fence;
    batch->ScheduleJob(fence, &Count, &ran);
    // Only a pointer goes out of scope here, so no destructor kicks the batch at the end of the
    // test.
    batch->Kick();
    SyncFence(fence);
    EXPECT_EQ(1, ran.load());
}

TEST_P(JobBatchTest, BackgroundWorkersRunAtTheLowestPriority)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    ASSERT_NE(nullptr, background);
    JobQueue& queue = background->GetQueue();
    EXPECT_EQ(16, queue.GetThreadCount());
    for (int i = 0; i < queue.GetThreadCount(); ++i)
    {
        Thread* thread = queue.GetWorkerThread(i);
        ASSERT_NE(nullptr, thread);
        EXPECT_EQ(0, thread->GetPriority());
        EXPECT_EQ("Background Job.Worker " + std::to_string(i), std::string(thread->GetName()));
        // Polled rather than read once, so a worker that has not applied its priority yet gets
        // time to do so.
        EXPECT_TRUE(Eventually(
            [&]
            { return thread->GetPlatformThread().GetReadBackPriority() == Thread::PriorityToSchedulingPriority(0); }))
            << "worker " << i << " reads back " << thread->GetPlatformThread().GetReadBackPriority();
    }
}

TEST_P(JobBatchTest, BackgroundJobHandsItsResultToTheMainThread)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    struct Data
    {
        BackgroundJobQueue* queue;
        std::atomic<bool> ranOnWorker{false};
        std::atomic<int> callbacks{0};
        // Needs no atomic: the callback writes it inside ExecuteMainThreadJobs, on the same thread
        // that reads it afterwards.
        Thread::ThreadID callbackThread;
    } data;
    data.queue = background;
    JobFence fence = background->ScheduleJob(
        [](void* p)
        {
            Data* d = static_cast<Data*>(p);
            d->ranOnWorker = JobQueue::IsJobWorkerThread();
            d->queue->QueueMainThreadCallback(
                [](void* q)
                {
                    Data* e = static_cast<Data*>(q);
                    e->callbackThread = Thread::CurrentThreadID();
                    e->callbacks.fetch_add(1);
                },
                d);
        },
        &data);
    // A helping wait could run the job on this thread and leave ranOnWorker false. The job queues
    // its callback before it ends, so the callback is in place once this returns.
    SyncFenceWithoutHelping(fence);
    EXPECT_TRUE(data.ranOnWorker.load());
    EXPECT_EQ(0, data.callbacks.load()); // not before the main thread asks
    EXPECT_EQ(1, background->ExecuteMainThreadJobs());
    EXPECT_EQ(1, data.callbacks.load());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(data.callbackThread));
    EXPECT_EQ(0, background->ExecuteMainThreadJobs());
}

TEST_P(JobBatchTest, DependenciesCrossBetweenTheTwoQueues)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    // Each job swaps in its own number and checks the one before it, so step must go 0, 1, 2, 3; a
    // job that runs early finds a smaller number and clears ordered.
    struct Data
    {
        std::atomic<int> step{0};
        std::atomic<bool> ordered{true};
        std::atomic<bool> lastOnBackground{false};
    } data;
    JobFence first;
    ScheduleJob(
        first,
        [](void* p)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            static_cast<Data*>(p)->step = 1;
        },
        &data);
    JobFence second = background->ScheduleJob(
        [](void* p)
        {
            Data* d = static_cast<Data*>(p);
            if (d->step.exchange(2) != 1)
                d->ordered = false;
        },
        &data, first);
    JobFence third;
    ScheduleJobDepends(
        third,
        [](void* p)
        {
            Data* d = static_cast<Data*>(p);
            if (d->step.exchange(3) != 2)
                d->ordered = false;
        },
        &data, second);
    SyncFence(third);
    EXPECT_EQ(3, data.step.load());
    EXPECT_TRUE(data.ordered.load());
    // Neither fence was waited for directly: third completes only after second, and second only
    // after first.
    EXPECT_TRUE(IsFenceDone(first));
    EXPECT_TRUE(IsFenceDone(second));
}

TEST_P(JobBatchTest, ManyProducersQueueMainThreadCallbacks)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    std::atomic<int> calls{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < 8; ++t)
        producers.emplace_back(
            [&]
            {
                for (int i = 0; i < 500; ++i)
                    background->QueueMainThreadCallback(&Count, &calls);
            });
    int executed = 0;
    // Drains while the producers are still pushing, until 8 threads times 500 callbacks, 4000,
    // have run.
    while (executed < 4000)
        executed += background->ExecuteMainThreadJobs();
    for (std::thread& t : producers)
        t.join();
    // With the producers joined nothing new can arrive, so a callback delivered twice would show
    // here as a total above 4000.
    executed += background->ExecuteMainThreadJobs();
    EXPECT_EQ(4000, executed);
    EXPECT_EQ(4000, calls.load());
}

TEST_P(JobBatchTest, ScriptJobDataIsReleasedBeforeTheDomainUnloads)
{
    // Static because the release function below captures nothing and can reach only static data.
    // It keeps its value between the two parameter runs, hence the reset.
    static std::atomic<int> released{0};
    released = 0;
    SetScriptingGCHandleReleaseFunc([](int64_t) { released.fetch_add(1); });
    ScriptJobData* first = CreateScriptJobData();
    first->handles[0].handle = 11;
    first->handles[2].handle = 12;
    // This second entry sets no handle: it raises the count to 2 but must add nothing to the
    // releases.
    CreateScriptJobData();
    EXPECT_EQ(2u, GetScriptJobDataCount());
    GlobalCallbacks::Get().beforeDomainUnload.Invoke();
    EXPECT_EQ(0u, GetScriptJobDataCount());
    EXPECT_EQ(2, released.load()); // only the handles that were set
    SetScriptingGCHandleReleaseFunc(nullptr);
}
} // namespace
