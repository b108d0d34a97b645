#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>
#include "Runtime/Allocator/AllocationPageTable.h"
#include "Runtime/Testing/LogCapture.h"

// The table never touches the memory it tracks, so plain numbers stand for pointers here.
static const void* Address(uint64_t value)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(value));
}

static uint64_t InRegion(uint32_t region, uint64_t offset)
{
    return (static_cast<uint64_t>(region) << 32) | offset;
}

TEST(AllocationPageTable, RegisterContainsUnregister)
{
    AllocationPageTable table;
    const void* p = Address(InRegion(0x5555, 0x12340));
    EXPECT_FALSE(table.Contains(p));
    EXPECT_TRUE(table.Register(p));
    EXPECT_TRUE(table.Contains(p));
    // Neighbouring granules and interior addresses are not blocks.
    EXPECT_FALSE(table.Contains(Address(InRegion(0x5555, 0x12350))));
    EXPECT_FALSE(table.Contains(Address(InRegion(0x5555, 0x12330))));
    EXPECT_FALSE(table.Contains(Address(InRegion(0x5555, 0x12348))));
    EXPECT_TRUE(table.Unregister(p));
    EXPECT_FALSE(table.Contains(p));
    EXPECT_FALSE(table.Unregister(p));
}

TEST(AllocationPageTable, EmptiedNodesAreFreedAndOverheadReturns)
{
    AllocationPageTable table;
    EXPECT_EQ(0u, table.GetOverhead());
    const void* first = Address(InRegion(7, 0x100000));
    ASSERT_TRUE(table.Register(first));
    const size_t withOneBlock = table.GetOverhead();
    EXPECT_EQ(1032u + 1032u + 264u + 68u, withOneBlock);

    // A block in another leaf, level-3 and level-2 subtree of the same region.
    const void* far = Address(InRegion(7, 0x7E000000));
    ASSERT_TRUE(table.Register(far));
    EXPECT_EQ(withOneBlock + 1032u + 264u + 68u, table.GetOverhead());
    ASSERT_TRUE(table.Unregister(far));
    EXPECT_EQ(withOneBlock, table.GetOverhead());

    // The region's last block takes the root with it.
    ASSERT_TRUE(table.Unregister(first));
    EXPECT_EQ(0u, table.GetOverhead());
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_FALSE(table.Contains(first));
    ASSERT_TRUE(table.Register(first));
    EXPECT_EQ(withOneBlock, table.GetOverhead());
    EXPECT_TRUE(table.Contains(first));
    ASSERT_TRUE(table.Unregister(first));
    EXPECT_EQ(0u, table.GetOverhead());
}

// Overhead of the nodes that hold the given live addresses of one region: the root, and each
// distinct level-2 node, level-3 node and leaf on their paths.
static size_t NodeBytesHolding(const std::vector<uint64_t>& live)
{
    std::set<uint64_t> level2, level3, leaves;
    for (uint64_t a : live)
    {
        level2.insert(a >> 25);
        level3.insert(a >> 18);
        leaves.insert(a >> 13);
    }
    return live.empty() ? 0 : 1032u + level2.size() * 1032u + level3.size() * 264u + leaves.size() * 68u;
}

TEST(AllocationPageTable, OverheadFollowsBlocksSharingAndSplittingNodes)
{
    // Blocks that share a leaf, a level-3 node or a level-2 node, freed in orders that empty
    // the shared nodes first, last and in between.
    struct Case
    {
        const char* name;
        std::vector<uint64_t> offsets;
        std::vector<int> freeOrder;
    };
    const Case cases[] = {
        {"one leaf", {0x100000, 0x100010, 0x101F00}, {0, 1, 2}},
        {"leaves of one level-3 node", {0x100000, 0x102000, 0x13E000, 0x100020}, {1, 0, 3, 2}},
        {"level-3 nodes of one level-2 node", {0x100000, 0x140000, 0x1FC0000, 0x140010}, {0, 2, 1, 3}},
        {"separate level-2 nodes", {0x100000, 0x2100000, 0x7E000000, 0x2100010}, {3, 0, 2, 1}},
    };
    for (const Case& c : cases)
    {
        AllocationPageTable table;
        std::vector<uint64_t> live;
        for (uint64_t offset : c.offsets)
        {
            ASSERT_TRUE(table.Register(Address(InRegion(7, offset)), 16));
            live.push_back(offset);
            EXPECT_EQ(NodeBytesHolding(live), table.GetOverhead()) << c.name;
        }
        for (int index : c.freeOrder)
        {
            ASSERT_TRUE(table.Unregister(Address(InRegion(7, c.offsets[index])), 16)) << c.name;
            live.erase(std::find(live.begin(), live.end(), c.offsets[index]));
            EXPECT_EQ(NodeBytesHolding(live), table.GetOverhead()) << c.name;
            for (uint64_t other : live)
                EXPECT_TRUE(table.Contains(Address(InRegion(7, other)))) << c.name;
            EXPECT_FALSE(table.Contains(Address(InRegion(7, c.offsets[index])))) << c.name;
            // Taking the emptied nodes out of the tree changes neither answer.
            table.ReleaseEmptyNodes();
            EXPECT_EQ(NodeBytesHolding(live), table.GetOverhead()) << c.name;
            for (uint64_t other : live)
                EXPECT_TRUE(table.Contains(Address(InRegion(7, other)))) << c.name;
        }
        EXPECT_EQ(0, table.GetRegionCount()) << c.name;
        EXPECT_EQ(0, table.GetLiveBlocks()) << c.name;
        EXPECT_EQ(0u, table.GetLiveBytes()) << c.name;
    }
}

TEST(AllocationPageTable, RegionEmptiedWhileOthersWalkIt)
{
    // Each thread has its own subtree of one region, so they take different stripe locks
    // while the region's root comes and goes under them.
    AllocationPageTable table;
    constexpr int kThreads = 6;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&table, &failures, t]
            {
                const void* p = Address(InRegion(0x6123, (static_cast<uint64_t>(t) << 25) | 0x40));
                for (int i = 0; i < 3000; ++i)
                {
                    if (!table.Register(p) || !table.Contains(p) || !table.Unregister(p) || table.Contains(p))
                        failures++;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_EQ(0u, table.GetOverhead());
}

TEST(AllocationPageTable, AddressesBelow4GBKeepTheirOwnRegion)
{
    AllocationPageTable table;
    // A high region registered first must not take the low addresses' slot.
    const void* high = Address(InRegion(5, 0x40));
    const void* low = Address(InRegion(0, 0x40));
    ASSERT_TRUE(table.Register(high));
    EXPECT_FALSE(table.Contains(low));
    ASSERT_TRUE(table.Register(low));
    EXPECT_TRUE(table.Contains(high));
    EXPECT_TRUE(table.Contains(low));
    ASSERT_TRUE(table.Unregister(low));
    EXPECT_TRUE(table.Contains(high));
    EXPECT_FALSE(table.Contains(low));
    ASSERT_TRUE(table.Unregister(high));
}

TEST(AllocationPageTable, MoreRegionsThanSlotsAreStillTracked)
{
    AllocationPageTable table;
    LogCapture capture;
    std::vector<const void*> blocks;
    for (uint32_t region = 1; region <= 80; ++region)
        blocks.push_back(Address(InRegion(region * 3, 0x9990)));
    for (const void* p : blocks)
        ASSERT_TRUE(table.Register(p));
    EXPECT_EQ(80, table.GetRegionCount());
    for (const void* p : blocks)
        EXPECT_TRUE(table.Contains(p));
    // Tracking them is the normal case on this platform: nothing to report.
    EXPECT_EQ("", capture.Text());

    for (const void* p : blocks)
        EXPECT_TRUE(table.Unregister(p));
    for (const void* p : blocks)
        EXPECT_FALSE(table.Contains(p));
    // What remains: the overflow list of region slots, whose free slots serve new regions.
    EXPECT_EQ(0, table.GetRegionCount());
    const size_t listOverhead = table.GetRegionListOverhead();
    EXPECT_EQ(2 * 1032u, listOverhead);
    EXPECT_EQ(listOverhead, table.GetOverhead());
    for (const void* p : blocks)
        ASSERT_TRUE(table.Register(p));
    EXPECT_EQ(listOverhead, table.GetRegionListOverhead());
    for (const void* p : blocks)
        EXPECT_TRUE(table.Unregister(p));
}

TEST(AllocationPageTable, ConcurrentThreadsInSharedAndSeparateRegions)
{
    AllocationPageTable table;
    constexpr int kThreads = 8;
    constexpr int kBlocks = 4000;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&table, &failures, t]
            {
                // Half the threads share one region; the others get one each. Blocks interleave
                // so that threads meet in the same leaves.
                const uint32_t region = t % 2 == 0 ? 0x7000 : 0x7100 + t;
                for (int round = 0; round < 3; ++round)
                {
                    for (int i = 0; i < kBlocks; ++i)
                        if (!table.Register(Address(InRegion(region, static_cast<uint64_t>(i * kThreads + t) * 16))))
                            failures++;
                    for (int i = 0; i < kBlocks; ++i)
                        if (!table.Contains(Address(InRegion(region, static_cast<uint64_t>(i * kThreads + t) * 16))))
                            failures++;
                    for (int i = 0; i < kBlocks; ++i)
                        if (!table.Unregister(Address(InRegion(region, static_cast<uint64_t>(i * kThreads + t) * 16))))
                            failures++;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_EQ(table.GetRegionListOverhead(), table.GetOverhead());
}

// Lookups take no lock while another thread empties many leaves of the same subtree and takes
// them out of the table (as frame maintenance does), so that emptied nodes keep leaving the table
// under them: a live block is always found, and a granule that never held a block never is.
TEST(AllocationPageTable, LookupsStayRightWhileEmptiedNodesLeave)
{
    AllocationPageTable table;
    const uint32_t region = 0x6200;
    const void* live = Address(InRegion(region, 0x40));
    ASSERT_TRUE(table.Register(live));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread churn(
        [&]
        {
            // 40 leaves of the same 32 MB subtree as `live` (one stripe), each filled and emptied.
            for (int round = 0; round < 1000; ++round)
            {
                for (uint64_t leaf = 1; leaf <= 40; ++leaf)
                    if (!table.Register(Address(InRegion(region, leaf << 13))))
                        failures++;
                for (uint64_t leaf = 1; leaf <= 40; ++leaf)
                    if (!table.Unregister(Address(InRegion(region, leaf << 13))))
                        failures++;
                table.ReleaseEmptyNodes();
            }
            done = true;
        });
    int lookups = 0;
    while (!done || lookups == 0)
    {
        if (!table.Contains(live))
            failures++;
        // The granule after a churned block shares its leaf but never holds a block.
        if (table.Contains(Address(InRegion(region, (uint64_t(1 + lookups % 40) << 13) + 16))))
            failures++;
        ++lookups;
    }
    churn.join();
    EXPECT_EQ(0, failures.load());
    ASSERT_TRUE(table.Unregister(live));
    table.ReleaseEmptyNodes();
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_EQ(0u, table.GetOverhead());
}

// Leaves of one stripe that empty and fill again many times between releases, more of them
// than a stripe's list of emptied places first holds, then all emptied: each node leaves the
// tree once, so the nodes taken again afterwards are distinct (a node handed out twice would
// show one leaf's blocks in another and count its overhead once).
TEST(AllocationPageTable, NodesEmptiedManyTimesLeaveOnceAndAreReusedApart)
{
    AllocationPageTable table;
    const uint32_t region = 0x6300;
    // Leaves 1..90 of one 32 MB subtree, over three level-3 nodes.
    auto block = [&](uint64_t leaf, uint64_t granule)
    { return Address(InRegion(region, (leaf << 13) | (granule % 512) * 16)); };
    for (int round = 0; round < 4; ++round)
    {
        // Emptied again and again: they stay in place, listed once.
        for (uint64_t leaf = 1; leaf <= 10; ++leaf)
        {
            ASSERT_TRUE(table.Register(block(leaf, 0)));
            ASSERT_TRUE(table.Unregister(block(leaf, 0)));
        }
        // Emptied and filled again: more places than the list first has room for.
        for (uint64_t leaf = 11; leaf <= 90; ++leaf)
        {
            ASSERT_TRUE(table.Register(block(leaf, 0)));
            ASSERT_TRUE(table.Unregister(block(leaf, 0)));
            ASSERT_TRUE(table.Register(block(leaf, 0)));
        }
        for (uint64_t leaf = 11; leaf <= 90; ++leaf)
            ASSERT_TRUE(table.Unregister(block(leaf, 0)));
        EXPECT_EQ(0u, table.GetOverhead());
    }
    table.ReleaseEmptyNodes();

    std::vector<uint64_t> live;
    for (uint64_t leaf = 1; leaf <= 120; ++leaf)
    {
        ASSERT_TRUE(table.Register(block(leaf, leaf)));
        live.push_back((leaf << 13) | (leaf % 512) * 16);
    }
    EXPECT_EQ(NodeBytesHolding(live), table.GetOverhead());
    for (uint64_t leaf = 1; leaf <= 120; ++leaf)
    {
        EXPECT_TRUE(table.Contains(block(leaf, leaf))) << leaf;
        EXPECT_FALSE(table.Contains(block(leaf, leaf + 1))) << leaf;
        EXPECT_FALSE(table.Contains(block(leaf, 0))) << leaf;
    }
    for (uint64_t leaf = 1; leaf <= 120; ++leaf)
        ASSERT_TRUE(table.Unregister(block(leaf, leaf)));
    table.ReleaseEmptyNodes();
    EXPECT_EQ(0, table.GetRegionCount());
    EXPECT_EQ(0u, table.GetOverhead());
}

// Emptied nodes stay in the table, counted apart from the overhead, until the table is told to
// release them (frame maintenance); a block registered again after the release gets a node of
// its own again, not the one that left.
TEST(AllocationPageTable, EmptiedNodesStayUntilReleasedAndLeaveForGood)
{
    AllocationPageTable table;
    const uint32_t region = 0x6400;
    const void* first = Address(InRegion(region, 0x2000));
    const void* neighbour = Address(InRegion(region, 0x2010));
    ASSERT_TRUE(table.Register(first));
    const size_t withOneBlock = table.GetOverhead();
    ASSERT_TRUE(table.Unregister(first));
    EXPECT_EQ(0u, table.GetOverhead());
    EXPECT_EQ(1032u + 264u + 68u, table.GetEmptyNodeBytes());
    // In place: the next block under them takes no node.
    ASSERT_TRUE(table.Register(neighbour));
    EXPECT_EQ(withOneBlock, table.GetOverhead());
    EXPECT_EQ(0u, table.GetEmptyNodeBytes());
    ASSERT_TRUE(table.Unregister(neighbour));

    table.ReleaseEmptyNodes();
    EXPECT_EQ(0u, table.GetEmptyNodeBytes());
    EXPECT_EQ(0u, table.GetOverhead());
    ASSERT_TRUE(table.Register(first));
    EXPECT_TRUE(table.Contains(first));
    EXPECT_FALSE(table.Contains(neighbour));
    EXPECT_EQ(withOneBlock, table.GetOverhead());
    ASSERT_TRUE(table.Unregister(first));
    EXPECT_FALSE(table.Contains(first));
}

// Freeing the blocks of more leaves than the table keeps emptied: the emptied nodes in the table
// never pass the budget by more than a node and what the other stripes have not added to the
// shared total, every lookup stays right, and the release empties the table.
TEST(AllocationPageTable, EmptiedNodesStayWithinTheBudget)
{
    AllocationPageTable table;
    const uint32_t region = 0x6500;
    const uint64_t leaves = AllocationPageTable::kEmptyNodeBudget / 68 + 4000;
    for (uint64_t leaf = 0; leaf < leaves; ++leaf)
        ASSERT_TRUE(table.Register(Address(InRegion(region, leaf << 13))));
    size_t mostEmpty = 0;
    for (uint64_t leaf = 0; leaf < leaves; ++leaf)
    {
        ASSERT_TRUE(table.Unregister(Address(InRegion(region, leaf << 13))));
        mostEmpty = std::max(mostEmpty, table.GetEmptyNodeBytes());
    }
    // The leaves lie in this many 32 MB subtrees, each with its stripe.
    const uint64_t stripes = ((leaves << 13) + (uint64_t(32) << 20) - 1) >> 25;
    EXPECT_LE(mostEmpty, AllocationPageTable::kEmptyNodeBudget + 1032u +
                             (stripes - 1) * AllocationPageTable::kEmptyNodePublishStep);
    EXPECT_GT(mostEmpty, AllocationPageTable::kEmptyNodeBudget / 2);
    EXPECT_EQ(0u, table.GetOverhead());
    for (uint64_t leaf = 0; leaf < leaves; leaf += 97)
        EXPECT_FALSE(table.Contains(Address(InRegion(region, leaf << 13)))) << leaf;
    // Registered again (some in place, some in nodes taken anew), then freed and released.
    for (uint64_t leaf = 0; leaf < leaves; leaf += 3)
        ASSERT_TRUE(table.Register(Address(InRegion(region, (leaf << 13) | 0x40))));
    for (uint64_t leaf = 0; leaf < leaves; ++leaf)
    {
        EXPECT_EQ(leaf % 3 == 0, table.Contains(Address(InRegion(region, (leaf << 13) | 0x40)))) << leaf;
        EXPECT_FALSE(table.Contains(Address(InRegion(region, leaf << 13)))) << leaf;
    }
    for (uint64_t leaf = 0; leaf < leaves; leaf += 3)
        ASSERT_TRUE(table.Unregister(Address(InRegion(region, (leaf << 13) | 0x40))));
    table.ReleaseEmptyNodes();
    EXPECT_EQ(0u, table.GetEmptyNodeBytes());
    EXPECT_EQ(0u, table.GetOverhead());
    EXPECT_EQ(0, table.GetRegionCount());
}
