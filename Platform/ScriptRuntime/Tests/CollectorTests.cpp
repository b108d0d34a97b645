/*
 * Exercises the collector through handles, finalizers, incremental marking and attached threads.
 * Most tests build linked chains of nodes whose label spells their value, then walk them after a
 * collection, so lost or reused memory shows up as a mismatch. Objects meant to die are created on
 * a short-lived attached thread, because a reference left on the test's own stack could keep them
 * alive. Counters and the time slice are shared by the whole process, so tests compare them with a
 * value read beforehand and put back what they change.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Platform/ScriptRuntime/StringUtilities.h"
#include "Platform/ScriptRuntime/Tests/RuntimeTestImage.h"

namespace
{
// Runs work on a thread of its own that attaches for it: whatever the work allocated is then
// referenced from no stack the collector scans once the thread is gone.
template <class Work>
void OnAttachedThread(Work work)
{
    // Capturing work by reference is sound because the join below keeps this frame alive until the
    // thread ends.
    std::thread thread(
        [&work]
        {
            osk::ThreadAttachGuard attach;
            work();
        });
    // The join also guarantees that the attach guard has been destroyed, so a caller may collect
    // as soon as this returns.
    thread.join();
}

// Both the new node and next must survive the label's allocations, which can happen while the
// collector is working; until the caller links the node, only this stack refers to it. References
// go in through StoreReference so that marking in progress learns of them, while the plain integer
// needs no such call.
rt::Node* NewNode(int32_t value, rt::Node* next)
{
    rt::Node* node = static_cast<rt::Node*>(osk::AllocateObject(rt::NodeClass()));
    node->value = value;
    osk::StoreReference(&node->next, next);
    osk::StoreReference(&node->label, osk::NewString(std::to_string(value)));
    return node;
}

// A chain of count nodes, values count-1 down to 0 from the head.
rt::Node* NewChain(int32_t count)
{
    // NewChain(3) makes 0, then 1 in front of it, then 2, giving 2, 1, 0 from the head. A count of
    // 0 gives null.
    rt::Node* head = nullptr;
    for (int32_t i = 0; i < count; ++i)
        head = NewNode(i, head);
    return head;
}

// For count 3 the walk expects 2, 1, 0 and then null. A chain that is too short fails on the null
// test, one that is too long on the final return. The class is compared before the label is read,
// so a reused node is noticed early.
bool ChainIsIntact(const rt::Node* head, int32_t count)
{
    for (int32_t expected = count - 1; expected >= 0; --expected, head = head->next)
    {
        if (head == nullptr || head->klass != rt::NodeClass() || head->value != expected ||
            osk::ToUtf8(head->label) != std::to_string(expected))
            return false;
    }
    return head == nullptr;
}
} // namespace

TEST(ScriptCollector, WeakTargetIsCollectedAndStrongTargetSurvives)
{
    uint32_t weak = osk::kNoHandle;
    uint32_t strong = osk::kNoHandle;
    OnAttachedThread(
        [&]
        {
            weak = osk::NewWeakHandle(NewChain(3));
            strong = osk::NewStrongHandle(NewChain(3));
            EXPECT_NE(nullptr, osk::GetHandleTarget(weak));
        });
    // Read after both handles exist, so the difference of 2 below comes from these two frees
    // alone.
    const uint32_t live = osk::GetLiveHandleCount();

    osk::Collect();

    EXPECT_EQ(nullptr, osk::GetHandleTarget(weak));
    EXPECT_TRUE(ChainIsIntact(static_cast<rt::Node*>(osk::GetHandleTarget(strong)), 3));
    osk::FreeHandle(weak);
    osk::FreeHandle(strong);
    EXPECT_EQ(live - 2, osk::GetLiveHandleCount());
    EXPECT_EQ(nullptr, osk::GetHandleTarget(strong)) << "a freed handle names nothing";
    osk::FreeHandle(strong); // freeing twice is ignored
    EXPECT_EQ(live - 2, osk::GetLiveHandleCount());
}

TEST(ScriptCollector, HandleTargetCanBeReplaced)
{
    rt::Node* first = NewChain(1);
    rt::Node* second = NewChain(2);
    const uint32_t handle = osk::NewStrongHandle(first);
    osk::SetHandleTarget(handle, second);
    EXPECT_EQ(second, osk::GetHandleTarget(handle));
    osk::FreeHandle(handle);
    EXPECT_EQ(nullptr, osk::GetHandleTarget(osk::kNoHandle));
}

TEST(ScriptCollector, FinalizerRunsOnTheFinalizerThread)
{
    rt::FinalizerRecord& record = rt::GetFinalizerRecord();
    // Other tests may have run finalizers already, so the expectation is one more than this value.
    const int32_t runs = record.runs.load();
    OnAttachedThread([] { static_cast<rt::Finalizable*>(osk::AllocateObject(rt::FinalizableClass()))->id = 77; });

    osk::Collect();
    // Finalizers run on another thread; reading the record without waiting would race with it.
    osk::WaitForPendingFinalizers();

    EXPECT_EQ(runs + 1, record.runs.load());
    EXPECT_EQ(77, record.lastId.load());
    EXPECT_STREQ("GC Finalizer", record.threadName);
}

TEST(ScriptCollector, SuppressedFinalizerDoesNotRun)
{
    rt::FinalizerRecord& record = rt::GetFinalizerRecord();
    const int32_t runs = record.runs.load();
    OnAttachedThread([] { osk::SuppressFinalize(osk::AllocateObject(rt::FinalizableClass())); });
    osk::Collect();
    osk::WaitForPendingFinalizers();
    EXPECT_EQ(runs, record.runs.load());
}

TEST(ScriptCollector, IncrementalStepsFinishACollection)
{
    ASSERT_TRUE(osk::IsIncremental());
    const int64_t slice = osk::GetMaxTimeSlice();
    osk::SetMaxTimeSlice(250000);
    EXPECT_EQ(250000, osk::GetMaxTimeSlice());

    // A structure built while the collector marks in steps between the stores: only the write
    // barrier tells it about the references stored into objects it has already scanned.
    rt::Node* head = nullptr;
    int32_t steps = 0;
    for (int32_t i = 0; i < 20000; ++i)
    {
        head = NewNode(i, head);
        // A step after every 16th node gives 1250 steps spread over the building of the chain.
        if (i % 16 == 0 && osk::CollectALittle())
            ++steps;
    }
    int32_t remaining = 0;
    // CollectALittle returns true while work is left. The cap turns a collection that never ends
    // into a failed test instead of a hang.
    while (osk::CollectALittle() && remaining < 1000000)
        ++remaining;
    EXPECT_LT(remaining, 1000000) << "the collection never finished";
    osk::Collect();
    EXPECT_TRUE(ChainIsIntact(head, 20000));
    osk::SetMaxTimeSlice(slice);
    EXPECT_EQ(slice, osk::GetMaxTimeSlice());
}

TEST(ScriptCollector, AttachedThreadsAllocateAndCollectTogether)
{
    constexpr int kThreads = 4;
    std::atomic<int32_t> broken{0};
    std::atomic<int32_t> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&broken, &finished, t]
            {
                osk::ThreadAttachGuard attach;
                EXPECT_NE(nullptr, osk::CurrentThread());
                // This chain lives through all 40 rounds while each temporary one becomes garbage.
                // Lengths of 100 to 103 differ by thread, so a mix-up between threads would also
                // be seen.
                rt::Node* kept = NewChain(100 + t);
                for (int round = 0; round < 40; ++round)
                {
                    rt::Node* temporary = NewChain(200);
                    // Collects in rounds 0, 10, 20 and 30, while the temporary chain is still in
                    // use on this stack and the other threads may be allocating.
                    if (round % 10 == 0)
                        osk::Collect();
                    if (!ChainIsIntact(temporary, 200))
                        broken.fetch_add(1);
                }
                if (!ChainIsIntact(kept, 100 + t))
                    broken.fetch_add(1);
                finished.fetch_add(1);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads, finished.load());
    EXPECT_EQ(0, broken.load());
    EXPECT_EQ(nullptr,
              []
              {
                  // Starts as a non-null marker, so a null result proves that the probe really
                  // stored what CurrentThread returned.
                  osk::Thread* seen = reinterpret_cast<osk::Thread*>(1);
                  std::thread probe([&seen] { seen = osk::CurrentThread(); });
                  probe.join();
                  return seen;
              }())
        << "a thread that never attached has no runtime thread";
}

TEST(ScriptCollector, PointerFreeObjectsAndStringsStartZeroed)
{
    for (int i = 0; i < 64; ++i)
    {
        rt::Square* square = static_cast<rt::Square*>(osk::AllocateObject(rt::SquareClass()));
        EXPECT_EQ(0.0f, square->side);
        EXPECT_EQ(0u, square->monitor);
        square->side = 3.0f; // dirty the memory for the next round
        osk::String* text = osk::AllocateString(9);
        // Nine two-byte characters and the terminator make 20 bytes.
        EXPECT_EQ(0, memcmp(osk::StringChars(text), u"\0\0\0\0\0\0\0\0\0", 20));
    }
}
