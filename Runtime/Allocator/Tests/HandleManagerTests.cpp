/*
 * Drives HandleManager, which issues integers from 0 upwards and reuses the ones given back. The
 * constructor's argument is the number of freed handles held back from reuse; without it the last
 * one freed comes out first. Bit sets and data arrays registered with the manager are indexed by
 * handle, and Allocate, Free and Reset keep them in step with the live handles. Expected values
 * depend on the exact order of the calls before them.
 */
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>
#include "Runtime/Allocator/HandleManager.h"
#include "Runtime/Testing/LogCapture.h"

TEST(HandleManagerTests, HandlesCountUpAndCapacityDoubles)
{
    HandleManager handles;
    // Capacity grows only when the next handle does not fit: handle 2 takes it from 2 to 4, and
    // handle 4 from 4 to 8.
    const int expectedCapacity[] = {1, 2, 4, 4, 8, 8, 8, 8};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(i, handles.Allocate());
        EXPECT_EQ(expectedCapacity[i], handles.GetCapacity());
    }
    EXPECT_EQ(8, handles.GetLiveCount());
}

TEST(HandleManagerTests, WithoutDelayTheLastFreedHandleIsReusedFirst)
{
    HandleManager handles;
    for (int i = 0; i < 6; ++i)
        handles.Allocate();
    handles.Free(2);
    handles.Free(4);
    EXPECT_EQ(4, handles.Allocate());
    EXPECT_EQ(2, handles.Allocate());
    EXPECT_EQ(6, handles.Allocate());
}

TEST(HandleManagerTests, DelayedReuseTakesTheOldestOnceEnoughAreWaiting)
{
    HandleManager handles(2);
    for (int i = 0; i < 8; ++i)
        handles.Allocate();
    handles.Free(3);
    handles.Free(5);
    handles.Free(7);
    EXPECT_EQ(3, handles.Allocate()); // one more than the delay is waiting
    EXPECT_EQ(8, handles.Allocate()); // 5 and 7 are held back
    handles.Free(0);
    // Freeing 0 makes three waiting again (5, 7, 0), so the oldest may go.
    EXPECT_EQ(5, handles.Allocate());
    handles.Free(1);
    EXPECT_EQ(7, handles.Allocate());
    // Only 0 and 1 wait now, no more than the delay, so a new number is issued.
    EXPECT_EQ(9, handles.Allocate());
}

TEST(HandleManagerTests, DelayedReuseNeverHandsOutALiveHandle)
{
    for (int delay : {0, 1, 3, 16})
    {
        HandleManager handles(delay);
        // A fixed seed for each delay makes a failing sequence repeatable.
        std::mt19937 random(delay + 1);
        std::vector<int> live;
        std::set<int> liveSet;
        std::vector<int> freedOrder;
        for (int step = 0; step < 20000; ++step)
        {
            if (live.empty() || random() % 2 == 0)
            {
                const int handle = handles.Allocate();
                ASSERT_GE(handle, 0);
                ASSERT_TRUE(liveSet.insert(handle).second) << "delay " << delay << " handle " << handle;
                live.push_back(handle);
            }
            else
            {
                const size_t index = random() % live.size();
                handles.Free(live[index]);
                liveSet.erase(live[index]);
                // Fills the gap with the last element; the order of live handles does not matter
                // here.
                live[index] = live.back();
                live.pop_back();
            }
        }
        EXPECT_EQ(static_cast<int>(live.size()), handles.GetLiveCount());
    }
}

TEST(HandleManagerTests, DoubleFreesAndUnknownHandlesAreRefused)
{
    HandleManager handles(1);
    const int a = handles.Allocate();
    const int b = handles.Allocate();
    handles.Free(a);
    // Already freed, never issued, and negative: each is logged and changes nothing.
    for (int bad : {a, 5, -1})
    {
        LogCapture capture;
        handles.Free(bad);
        EXPECT_TRUE(capture.Contains("HandleManager::Free")) << bad;
    }
    handles.Free(b);
    // a went into the free list once: it comes back once.
    std::set<int> issued;
    // With a delay of 1, handle 0 comes back, 1 is held, and 2, 3 and 4 are new. A second entry
    // for 0 in the free list would hand it out twice and fail the insert.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(issued.insert(handles.Allocate()).second);
}

TEST(HandleManagerTests, BitSetsFollowHandles)
{
    // The manager keeps the addresses of these variables and writes to them until it is destroyed,
    // so they are declared outside its scope.
    uint32_t* visible = nullptr;
    int visibleCount = 0;
    bool visibleByDefault = true;
    uint32_t* selected = nullptr;
    int selectedCount = 0;
    bool selectedByDefault = false;
    {
        HandleManager handles;
        handles.AddBitSet(&visible, &visibleCount, &visibleByDefault);
        handles.AddBitSet(&selected, &selectedCount, &selectedByDefault);
        for (int i = 0; i < 40; ++i)
            handles.Allocate();
        ASSERT_NE(nullptr, visible);
        EXPECT_EQ(40, visibleCount);
        EXPECT_EQ(0, selectedCount);
        EXPECT_EQ(0xFFFFFFFFu, visible[0]);
        // Forty handles fill the first 32-bit word and the low 8 bits of the second.
        EXPECT_EQ(0xFFu, visible[1]);

        handles.Free(33);
        EXPECT_EQ(39, visibleCount);
        // Handle 33 is bit 1 of word 1, so 0xFF becomes 0xFD.
        EXPECT_EQ(0xFDu, visible[1]);

        // The defaults are read at each Allocate, so changing the flags affects the next handle
        // without registering again.
        visibleByDefault = false;
        selectedByDefault = true;
        EXPECT_EQ(33, handles.Allocate());
        EXPECT_EQ(39, visibleCount);
        EXPECT_EQ(1, selectedCount);
        EXPECT_EQ(2u, selected[1]);

        handles.Reset();
        EXPECT_EQ(0, visibleCount);
        EXPECT_EQ(0, selectedCount);
        // Reset clears the bits but keeps the array, and numbering starts again at 0.
        EXPECT_EQ(0u, visible[1]);
        EXPECT_EQ(0, handles.Allocate());
    }
    // The manager's destructor sets the registered pointers back to null.
    EXPECT_EQ(nullptr, visible);
    EXPECT_EQ(nullptr, selected);
}

TEST(HandleManagerTests, DataArraysTakeNewAndFreedValues)
{
    struct Record
    {
        int a;
        float b;
    };
    void* records = nullptr;
    const Record fresh = {7, 1.5f};
    const Record freed = {-1, 0.0f};
    HandleManager handles;
    handles.Allocate(); // issued before the array existed
    handles.AddDataArray(sizeof(Record), &records, &fresh, &freed);
    ASSERT_NE(nullptr, records);
    // Registering the array also fills the slots of handles that were issued earlier.
    EXPECT_EQ(7, static_cast<Record*>(records)[0].a);

    for (int i = 1; i < 20; ++i)
        handles.Allocate();
    // Fetched after the loop because growth may move the array. The later Allocate reuses handle 5
    // and needs no growth, so this pointer stays valid.
    Record* array = static_cast<Record*>(records);
    EXPECT_EQ(7, array[19].a);
    EXPECT_EQ(1.5f, array[19].b);
    array[5].a = 100;
    handles.Free(5);
    EXPECT_EQ(-1, array[5].a);
    EXPECT_EQ(5, handles.Allocate());
    EXPECT_EQ(7, array[5].a);
}
