/*
 * Checks that a release callback handed to ReleaseOnMainThread runs inside the call on the main
 * thread, and waits in a queue when another thread hands it over. Each Record points at the test's
 * own vector, so Release can log the order of the ids and the thread it ran on.
 * RunPendingNativeReleases empties the queue on the calling thread and returns how many releases
 * it ran.
 */
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct Record
{
    int id;
    std::vector<int>* released;
    bool onMainThread = false;
};

void Release(void* record)
{
    Record* r = static_cast<Record*>(record);
    r->onMainThread = Thread::IsMainThread();
    r->released->push_back(r->id);
}

TEST(ScriptingNativeRelease, OnTheMainThreadTheRecordIsReleasedAtOnce)
{
    std::vector<int> released;
    Record record{1, &released};
    ReleaseOnMainThread(&Release, &record);
    EXPECT_EQ(std::vector<int>{1}, released);
    EXPECT_EQ(0u, GetPendingNativeReleaseCount());
    ReleaseOnMainThread(&Release, nullptr); // nothing to release
    EXPECT_EQ(0u, GetPendingNativeReleaseCount());
}

TEST(ScriptingNativeRelease, OtherThreadsQueueReleasesForTheMainThreadInOrder)
{
    // Empties whatever earlier tests left queued, so that the count of 3 below covers this test's
    // records alone.
    RunPendingNativeReleases();
    std::vector<int> released;
    Record records[] = {{1, &released}, {2, &released}, {3, &released}};
    std::thread finaliser(
        [&records]
        {
            for (Record& record : records)
                ReleaseOnMainThread(&Release, &record);
        });
    finaliser.join();
    EXPECT_TRUE(released.empty()) << "nothing runs off the main thread";
    EXPECT_EQ(3u, GetPendingNativeReleaseCount());

    EXPECT_EQ(3u, RunPendingNativeReleases());
    EXPECT_EQ((std::vector<int>{1, 2, 3}), released);
    for (const Record& record : records)
        EXPECT_TRUE(record.onMainThread);
    EXPECT_EQ(0u, RunPendingNativeReleases());
}
} // namespace
