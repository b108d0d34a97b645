/*
 * Checks a list that hands out fixed-size records and takes them back, first on one thread and
 * then on four at once. Records come from Allocate as raw memory, and the tests that take them
 * give each one back through Deallocate before the list goes out of scope.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ConcurrentFreeList.h"

namespace
{
TEST(ConcurrentFreeList, GivenBackRecordsAreReusedAndTheListGrowsWhenEmpty)
{
    ConcurrentFreeList list(48, 2, MemLabelId{kMemGfxDeviceId});
    EXPECT_EQ(48u, list.GetRecordSize());
    void* first = list.Allocate();
    void* second = list.Allocate();
    void* third = list.Allocate(); // none spare: a new record
    ASSERT_NE(nullptr, third);
    // A set drops duplicates, so a size of 3 means three different addresses.
    EXPECT_EQ(3u, (std::set<void*>{first, second, third}).size());
    for (void* record : {first, second, third})
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(record) % 16);

    list.Deallocate(second);
    EXPECT_EQ(second, list.Allocate());
    list.Deallocate(first);
    list.Deallocate(second);
    list.Deallocate(third);
    list.Deallocate(nullptr); // ignored
}

TEST(ConcurrentFreeList, RecordsSmallerThanTheLinkAreEnlarged)
{
    ConcurrentFreeList list(1, 1, MemLabelId{kMemGfxDeviceId});
    EXPECT_GE(list.GetRecordSize(), sizeof(void*) * 4);
}

// Several threads take and give back: a record is never held by two threads at once, which the
// owner stamp in each record shows.
TEST(ConcurrentFreeList, ThreadsNeverShareARecord)
{
    struct Record
    {
        // The test never touches this member; it keeps the owner stamp off the first bytes of the
        // record.
        void* link;
        std::atomic<int> owner;
    };
    ConcurrentFreeList list(sizeof(Record), 8, MemLabelId{kMemGfxDeviceId});
    std::atomic<int> clashes{0};
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    Record* record = static_cast<Record*>(list.Allocate());
                    record->owner.store(t);
                    // Yielding between the stamp and its check gives another thread time to
                    // overwrite the stamp if it was handed the same record.
                    std::this_thread::yield();
                    if (record->owner.load() != t)
                        clashes.fetch_add(1);
                    list.Deallocate(record);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, clashes.load());
}
} // namespace
