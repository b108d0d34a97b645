// The table of objects a load made and has not handed over: found by ID, walked in the order the
// objects were made, through erasing, compaction and growth past its reserve.
#include <gtest/gtest.h>
#include <cstdint>
#include <vector>
#include "Runtime/Serialize/PendingObjectTable.h"

namespace
{
PendingObjectTable::Entry Pending(int32_t id)
{
    PendingObjectTable::Entry entry;
    entry.instanceID = id;
    entry.object = reinterpret_cast<Object*>(static_cast<uintptr_t>(id) * 16);
    return entry;
}

PendingObjectTable::Entry* AddPending(PendingObjectTable& table, int32_t id)
{
    const PendingObjectTable::Entry entry = Pending(id);
    return table.Add(entry.object, entry.type, entry.instanceID, entry.dataRead);
}

std::vector<int32_t> WalkOrder(PendingObjectTable& table)
{
    std::vector<int32_t> ids;
    table.ForEach([&ids](PendingObjectTable::Entry& entry) { ids.push_back(entry.instanceID); });
    return ids;
}
} // namespace

TEST(PendingObjectTable, WalksInTheOrderEntriesWereAddedNotByID)
{
    PendingObjectTable table(kMemTempAlloc);
    const std::vector<int32_t> added = {40, 2, 1000002, 6, -8, 4};
    for (int32_t id : added)
        ASSERT_NE(nullptr, AddPending(table, id));
    EXPECT_EQ(added, WalkOrder(table));
    EXPECT_EQ(added.size(), table.Size());
    ASSERT_NE(nullptr, table.Find(-8));
    EXPECT_EQ(Pending(-8).object, table.Find(-8)->object);
    EXPECT_EQ(nullptr, table.Find(8));
}

TEST(PendingObjectTable, RefusesAnIDAlreadyPendingAndIDZero)
{
    PendingObjectTable table(kMemTempAlloc);
    ASSERT_NE(nullptr, AddPending(table, 2));
    table.Find(2)->ready = true;
    PendingObjectTable::Entry again = Pending(2);
    again.object = nullptr;
    EXPECT_EQ(nullptr, table.Add(again.object, again.type, again.instanceID, again.dataRead));
    EXPECT_EQ(nullptr, AddPending(table, 0));
    EXPECT_EQ(1u, table.Size());
    EXPECT_TRUE(table.Find(2)->ready) << "the first entry is kept";
    EXPECT_EQ(Pending(2).object, table.Find(2)->object);
}

TEST(PendingObjectTable, ErasingKeepsTheOthersFoundAndInOrderThroughCompaction)
{
    PendingObjectTable table(kMemTempAlloc);
    table.Reserve(10); // grows far past its reserve
    std::vector<int32_t> kept;
    for (int32_t id = 2; id <= 2000; id += 2)
        AddPending(table, id);
    // Erase three in four, from both ends and the middle, so that the array compacts repeatedly.
    for (int32_t id = 2; id <= 2000; id += 2)
    {
        if (id % 8 != 0)
            table.Erase(id);
        else
            kept.push_back(id);
    }
    table.Erase(12345); // not pending: nothing happens
    EXPECT_EQ(kept, WalkOrder(table));
    ASSERT_EQ(kept.size(), table.Size());
    for (int32_t id : kept)
    {
        const PendingObjectTable::Entry* entry = table.Find(id);
        ASSERT_NE(nullptr, entry) << id;
        EXPECT_EQ(id, entry->instanceID);
        EXPECT_EQ(Pending(id).object, entry->object);
    }
    EXPECT_EQ(nullptr, table.Find(10));
    // Added after the compaction: last in the walk, and an erased ID may come back.
    AddPending(table, 10);
    kept.push_back(10);
    EXPECT_EQ(kept, WalkOrder(table));
}

TEST(PendingObjectTable, EmptiedOrClearedTableStartsAfresh)
{
    PendingObjectTable table(kMemTempAlloc);
    AddPending(table, 2);
    AddPending(table, 4);
    table.Erase(2);
    table.Erase(4);
    EXPECT_TRUE(table.Empty());
    EXPECT_TRUE(WalkOrder(table).empty());
    AddPending(table, 6);
    AddPending(table, 2);
    EXPECT_EQ((std::vector<int32_t>{6, 2}), WalkOrder(table));
    table.Clear();
    EXPECT_TRUE(table.Empty());
    EXPECT_EQ(nullptr, table.Find(6));
    EXPECT_TRUE(WalkOrder(table).empty());
}

// A place taken before the table changed finds the entry wherever it went, and nothing once the
// entry is gone, never another entry that took its place; a wrong place still finds by ID.
TEST(PendingObjectTable, FindAtFindsTheEntryThroughGrowthErasureCompactionAndClearing)
{
    PendingObjectTable table(kMemTempAlloc);
    std::vector<uint32_t> places;
    for (int32_t id = 2; id <= 400; id += 2)
        places.push_back(table.PlaceOf(*AddPending(table, id))); // grows past any reserve
    auto placeOf = [&places](int32_t id) { return places[static_cast<size_t>(id / 2 - 1)]; };
    ASSERT_NE(nullptr, table.FindAt(placeOf(398), 398));
    EXPECT_EQ(Pending(398).object, table.FindAt(placeOf(398), 398)->object);
    EXPECT_EQ(table.Find(6), table.FindAt(placeOf(4), 6)) << "the place holds another ID";
    EXPECT_EQ(table.Find(8), table.FindAt(100000, 8)) << "a place past the end";
    EXPECT_EQ(nullptr, table.FindAt(placeOf(4), 7)) << "an ID that is not pending";

    // Erasing most of the entries compacts the array: the survivors move to lower places.
    for (int32_t id = 2; id <= 400; id += 2)
    {
        if (id % 20 != 0)
            table.Erase(id);
    }
    for (int32_t id = 2; id <= 400; id += 2)
    {
        const PendingObjectTable::Entry* entry = table.FindAt(placeOf(id), id);
        if (id % 20 != 0)
        {
            EXPECT_EQ(nullptr, entry) << id;
        }
        else
        {
            ASSERT_NE(nullptr, entry) << id;
            EXPECT_EQ(Pending(id).object, entry->object) << id;
        }
    }
    table.Clear();
    AddPending(table, 20);
    EXPECT_EQ(nullptr, table.FindAt(placeOf(40), 40));
    ASSERT_NE(nullptr, table.FindAt(placeOf(20), 20)) << "added again after clearing, at place 0";
    EXPECT_EQ(0u, table.PlaceOf(*table.FindAt(placeOf(20), 20)));
}

// A load's reserved IDs are found through their range, beside entries under other IDs (made
// before the reserve, odd, far off, or a second load's while the first's are pending), through
// erasure and compaction, and each is refused a second time.
TEST(PendingObjectTable, ReservedIDsAreFoundBesideOthersThroughErasureAndCompaction)
{
    PendingObjectTable table(kMemTempAlloc);
    ASSERT_NE(nullptr, AddPending(table, 100)); // pending before the load reserves its IDs
    ASSERT_NE(nullptr, AddPending(table, -8));
    std::vector<int32_t> reserved;
    for (int32_t id = 2; id <= 400; id += 2)
        reserved.push_back(id % 50 == 0 ? 0 : id); // dropped IDs are 0
    table.Reserve(reserved.data(), reserved.size());

    std::vector<int32_t> added = {100, -8};
    for (int32_t id : reserved)
    {
        if (id == 0 || id == 100)
            continue;
        ASSERT_NE(nullptr, AddPending(table, id)) << id;
        added.push_back(id);
    }
    for (int32_t id : {7, 100000, 50})
    {
        ASSERT_NE(nullptr, AddPending(table, id)) << id;
        added.push_back(id);
    }
    EXPECT_EQ(nullptr, AddPending(table, 100)) << "moved into the range, still pending";
    EXPECT_EQ(nullptr, AddPending(table, 202));
    EXPECT_EQ(nullptr, AddPending(table, 50));
    EXPECT_EQ(added, WalkOrder(table));
    EXPECT_EQ(added.size(), table.Size());
    for (int32_t id : added)
    {
        ASSERT_NE(nullptr, table.Find(id)) << id;
        EXPECT_EQ(Pending(id).object, table.Find(id)->object) << id;
    }
    EXPECT_EQ(nullptr, table.Find(150)) << "in the range, dropped from the load";
    EXPECT_EQ(nullptr, table.Find(3));

    // A second load reserves while the first's entries are pending: its IDs go through the index.
    const std::vector<int32_t> second = {1000, 1002, 1004};
    table.Reserve(second.data(), second.size());
    for (int32_t id : second)
    {
        ASSERT_NE(nullptr, AddPending(table, id));
        added.push_back(id);
    }

    // Three in four go, so that the array compacts: the rest are found where they moved.
    std::vector<int32_t> kept;
    for (size_t i = 0; i < added.size(); ++i)
    {
        if (i % 4 != 0)
            table.Erase(added[i]);
        else
            kept.push_back(added[i]);
    }
    EXPECT_EQ(kept, WalkOrder(table));
    EXPECT_EQ(kept.size(), table.Size());
    for (int32_t id : kept)
    {
        ASSERT_NE(nullptr, table.Find(id)) << id;
        EXPECT_EQ(id, table.Find(id)->instanceID);
    }
    for (size_t i = 1; i < added.size(); i += 4)
        EXPECT_EQ(nullptr, table.Find(added[i])) << added[i];

    // Emptied, the table takes the next load's range.
    for (int32_t id : kept)
        table.Erase(id);
    EXPECT_TRUE(table.Empty());
    table.Reserve(second.data(), second.size());
    for (int32_t id : second)
        ASSERT_NE(nullptr, AddPending(table, id));
    EXPECT_EQ(second, WalkOrder(table));
    ASSERT_NE(nullptr, table.Find(1002));
    table.Clear();
    EXPECT_EQ(nullptr, table.Find(1002));
    EXPECT_TRUE(table.Empty());
}
