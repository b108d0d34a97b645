/*
 * Drives the end-of-frame queues through Enqueue and Trigger and checks when, in what order and
 * how often a callback runs. An entry for this frame runs at the next Trigger, one for the next
 * frame at the Trigger after that. The callback classes here are allocated with kMemDefault and
 * delete themselves at the end of Execute, so no test frees one. The queues are shared by the
 * whole process, which is why the fixture drains them before each test. The threaded tests count
 * runs in an atomic and compare the total with the number queued.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <functional>
#include <vector>
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Testing/ThreadTestHelpers.h"

namespace
{
// Records the trigger it ran in, then runs an optional follow-up and destroys itself.
class RecordingCallback final : public EndOfFrameCallback
{
public:
    RecordingCallback(std::vector<int>* log, int tag, std::function<void()> during = {})
        : m_Log(log), m_Tag(tag), m_During(std::move(during))
    {
    }
    void Execute() override
    {
        m_Log->push_back(m_Tag);
        // The follow-up is a member, so it has to run before the delete below.
        if (m_During)
            m_During();
        // Uses the label MakeCallback allocated with. No member may be touched after this line.
        TEVRA_DELETE(this, kMemDefault);
    }

private:
    std::vector<int>* m_Log;
    int m_Tag;
    std::function<void()> m_During;
};

RecordingCallback* MakeCallback(std::vector<int>* log, int tag, std::function<void()> during = {})
{
    return TEVRA_NEW(RecordingCallback, kMemDefault)(log, tag, std::move(during));
}

class EndOfFrameCallbackTests : public ::testing::Test
{
protected:
    // Leaves both queues empty, whatever an earlier test left behind.
    void SetUp() override
    {
        // One trigger is not enough: an entry queued for the next frame survives the first and
        // runs in the second.
        EndOfFrameCallbacks::Trigger();
        EndOfFrameCallbacks::Trigger();
    }
};

TEST_F(EndOfFrameCallbackTests, RunsAtTheFirstTriggerOrTheSecondForTheNextFrame)
{
    struct Case
    {
        bool nextFrame;
        std::vector<size_t> countsAfterTriggers; // entries run after triggers 1, 2 and 3
    };
    // Counts are running totals. With nextFrame set, the log has 0 entries after trigger 1, 1
    // after trigger 2, and still 1 after trigger 3, which shows the entry did not run again.
    const Case cases[] = {{false, {1, 1, 1}}, {true, {0, 1, 1}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nextFrame ? "next frame" : "this frame");
        std::vector<int> log;
        EndOfFrameCallbacks::Enqueue(MakeCallback(&log, 7), c.nextFrame);
        EXPECT_TRUE(log.empty()) << "nothing runs before a trigger";
        for (size_t trigger = 0; trigger < c.countsAfterTriggers.size(); ++trigger)
        {
            EndOfFrameCallbacks::Trigger();
            EXPECT_EQ(log.size(), c.countsAfterTriggers[trigger]) << "after trigger " << trigger + 1;
        }
    }
}

TEST_F(EndOfFrameCallbackTests, RunsInQueueOrder)
{
    std::vector<int> log;
    for (int tag = 0; tag < 5; ++tag)
        EndOfFrameCallbacks::Enqueue(MakeCallback(&log, tag));
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(EndOfFrameCallbackTests, CallbackQueuedDuringADrainRunsInThatDrainOrAtTheNextTrigger)
{
    struct Case
    {
        bool nextFrame;
        std::vector<int> afterFirst;
        std::vector<int> afterSecond;
    };
    // Tag 2 is queued while tag 1 executes. For this frame the running drain picks it up, giving
    // {1, 2} at once; for the next frame the first trigger ends with {1}.
    const Case cases[] = {{false, {1, 2}, {1, 2}}, {true, {1}, {1, 2}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nextFrame ? "next frame" : "this frame");
        std::vector<int> log;
        bool nextFrame = c.nextFrame;
        EndOfFrameCallbacks::Enqueue(MakeCallback(
            &log, 1, [&log, nextFrame] { EndOfFrameCallbacks::Enqueue(MakeCallback(&log, 2), nextFrame); }));
        EndOfFrameCallbacks::Trigger();
        EXPECT_EQ(log, c.afterFirst);
        EndOfFrameCallbacks::Trigger();
        EXPECT_EQ(log, c.afterSecond);
        EndOfFrameCallbacks::Trigger();
        EXPECT_EQ(log, c.afterSecond) << "each callback runs once";
    }
}

class CountingCallback final : public EndOfFrameCallback
{
public:
    explicit CountingCallback(std::atomic<int>* runs) : m_Runs(runs) {}
    void Execute() override
    {
        m_Runs->fetch_add(1);
        TEVRA_DELETE(this, kMemDefault);
    }

private:
    std::atomic<int>* m_Runs;
};

TEST_F(EndOfFrameCallbackTests, CallbacksQueuedFromOtherThreadsEachRunOnceAtTheEndOfTheFrame)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::atomic<int> runs{0};
    threadtests::RunConcurrently(kThreads,
                                 [&runs](int index)
                                 {
                                     // Adding the thread index staggers the pattern: thread 0
                                     // sends odd i to the next frame, thread 1 even i. Each thread
                                     // queues 250 entries of either kind, 2000 in all.
                                     for (int i = 0; i < kPerThread; ++i)
                                         EndOfFrameCallbacks::Enqueue(TEVRA_NEW(CountingCallback, kMemDefault)(&runs),
                                                                      (i + index) % 2 == 1);
                                 });
    EXPECT_EQ(runs.load(), 0);
    EndOfFrameCallbacks::Trigger();
    EndOfFrameCallbacks::Trigger();
    // Two triggers run everything; the third would push the count past 2000 if an entry were kept.
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(runs.load(), kThreads * kPerThread);
}

TEST_F(EndOfFrameCallbackTests, CallbacksQueuedWhileTheMainThreadDrainsAreNeitherLostNorRunTwice)
{
    constexpr int kTotal = 4000;
    std::atomic<int> runs{0};
    std::atomic<bool> producing{true};
    std::thread producer(
        [&]
        {
            for (int i = 0; i < kTotal; ++i)
                EndOfFrameCallbacks::Enqueue(TEVRA_NEW(CountingCallback, kMemDefault)(&runs), i % 3 == 0);
            producing.store(false);
        });
    while (producing.load())
        EndOfFrameCallbacks::Trigger();
    producer.join();
    // Entries may arrive after the last trigger of the loop. With the producer joined, this
    // trigger takes what is left for this frame and the next one takes the rest.
    EndOfFrameCallbacks::Trigger();
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(runs.load(), kTotal);
}

// Counts its destructions in an int owned by the test, which must outlive the table.
struct Table
{
    explicit Table(int* destroyed) : destroyed(destroyed) {}
    ~Table() { ++*destroyed; }
    int* destroyed;
};

TEST_F(EndOfFrameCallbackTests, DelayedDeletorFreesItsTableAtTheEndOfTheFrame)
{
    int destroyed = 0;
    Table* table = TEVRA_NEW(Table, kMemDefault)(&destroyed);
    // The deletor takes over the table and is told the label it was allocated with, so the test
    // must not delete it.
    EndOfFrameCallbacks::Enqueue(TEVRA_NEW(DelayedDeletor<Table>, kMemDefault)(table, kMemDefault));
    EXPECT_EQ(destroyed, 0) << "readers may still hold the table until the frame ends";
    EndOfFrameCallbacks::Trigger();
    EXPECT_EQ(destroyed, 1);
}
} // namespace
