// The terrain module's start-up pieces: made by the start-up walk with the sizes, names and
// labels the terrain renderers expect, and untouched afterwards (nothing allocated, nothing
// filled), since no terrain renderer is part of the build.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/SplatMaterialData.h"
#include "Modules/Terrain/Public/TerrainIndexGenerator.h"
#include "Modules/Terrain/Public/TerrainPropertyNames.h"
#include "Modules/Terrain/Public/TerrainRendererPools.h"
#include "Modules/Terrain/Public/TerrainStartupRecords.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Modules/OptionalModuleHooks.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Checks each pool's geometry and label, and that nothing has been taken from it. The zero counts
// hold only if no earlier test in the same process left a block or bubble behind.
TEST(TerrainStartupPieces, ThePoolsExistWithTheirBlocksAndLabelsAndServeNothing)
{
    struct Case
    {
        const char* what;
        MemoryPool* pool;
        int blockSize, bubbleSize, blocksPerBubble;
        MemLabelId label;
    };
    // The bubble sizes are those the pool reports, which can exceed the ones requested: 3600
    // becomes 4096 and 17600 becomes 20480. Blocks per bubble is the whole number that fits: 4096
    // / 296 gives 13, 20480 / 352 gives 58, 32768 / 232 gives 141 and 32768 / 1904 gives 17.
    const Case cases[] = {
        {"quad-tree node renderer", GetQuadTreeNodeRendererPool(), 296, 4096, 13, kMemTerrain},
        {"batched quad-tree node renderer", GetQuadTreeBatchedNodeRendererPool(), 352, 20480, 58, kMemTerrain},
        {"small records", GetTerrainMemPoolAlloc(), 232, 32768, 141, kMemPoolAlloc},
        {"local tree winds", &GetSpeedTreeWindManager().GetLocalWindPool(), 1904, 32768, 17, kMemTerrain},
    };
    for (const Case& c : cases)
    {
        // A missing pool ends the test here, before the checks below dereference it.
        ASSERT_NE(c.pool, nullptr) << c.what;
        EXPECT_EQ(c.pool->GetBlockSize(), c.blockSize) << c.what;
        EXPECT_EQ(c.pool->GetBubbleSize(), c.bubbleSize) << c.what;
        EXPECT_EQ(c.pool->GetBlocksPerBubble(), c.blocksPerBubble) << c.what;
        EXPECT_EQ(c.pool->GetLabel().identifier, c.label.identifier) << c.what;
        EXPECT_EQ(c.pool->GetAllocatedCount(), 0) << c.what;
        EXPECT_EQ(c.pool->GetBubbleCount(), 0) << c.what;
    }
    const dynamic_array<MemoryPool*>* registered = MemoryPool::GetRegisteredPools();
    ASSERT_NE(registered, nullptr);
    // The list may hold pools of other modules too, so the test looks for this one without
    // expecting a position or a count.
    bool listed = false;
    for (MemoryPool* pool : *registered)
        listed = listed || pool == GetTerrainMemPoolAlloc();
    EXPECT_TRUE(listed);
}

TEST(TerrainStartupPieces, EveryPropertyNameIsInterned)
{
    size_t count = 0;
    const TerrainPropertyNameTable* tables = GetTerrainPropertyNameTables(count);
    ASSERT_EQ(count, 5u);
    // The sizes follow the order of the tables, so a name added to a group needs its number
    // changed here as well.
    const size_t sizes[] = {10, 3, 25, 7, 2};
    for (size_t t = 0; t < count; ++t)
    {
        ASSERT_EQ(tables[t].count, sizes[t]) << tables[t].source;
        for (size_t i = 0; i < tables[t].count; ++i)
        {
            // The first check catches an id that was never filled in, the second an id that
            // belongs to another name.
            EXPECT_NE(tables[t].ids[i], FastPropertyName::kNotInitialized) << tables[t].names[i];
            EXPECT_EQ(tables[t].ids[i], FastPropertyName::FromName(tables[t].names[i]).index) << tables[t].names[i];
        }
    }
    // These two pin positions inside the tree rendering group, which a count alone would not
    // notice if names were swapped.
    EXPECT_STREQ(tables[2].names[8], "_ST_WindVector");
    EXPECT_STREQ(tables[2].names[23], "_ST_WindAnimation");
}

// The ids are compared with a fresh lookup of the same name, so the test does not depend on their
// actual numbers.
TEST(TerrainStartupPieces, TheSplatDataHoldsItsIdsAndEmptyArrays)
{
    const SplatMaterialData* data = GetSplatMaterialData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->controlProperty, FastPropertyName::FromName("_Control").index);
    EXPECT_EQ(data->dstBlendProperty, FastPropertyName::FromName("_DstBlend").index);
    EXPECT_EQ(data->splatCountTag, ShaderTags::GetTagID("SplatCount"));
    EXPECT_EQ(data->sizeTag, ShaderTags::GetTagID("Size"));
    EXPECT_NE(data->nameTag, 0);
    EXPECT_NE(data->formatTag, data->nameTag);
    for (const dynamic_array<uint8_t>& array : data->arrays)
    {
        // Both hold for each array: it is empty, and its label was set by the constructor's loop
        // and not left at the default.
        EXPECT_TRUE(array.empty());
        EXPECT_EQ(array.get_memory_label().identifier, kMemTerrain.identifier);
    }
}

TEST(TerrainStartupPieces, TheIndexCacheHasSixteenEmptySlots)
{
    // A null here would mean that the start-up callback has not run, since the getter hides the
    // array until the slots exist.
    TerrainIndexCacheSlot* const* slots = GetTerrainIndexCache();
    ASSERT_NE(slots, nullptr);
    for (int i = 0; i < kTerrainIndexCacheSlotCount; ++i)
    {
        ASSERT_NE(slots[i], nullptr) << i;
        EXPECT_EQ(slots[i]->value, 0);
        // Empty means that the slot object exists but carries no index data; the slot pointer
        // itself must not be null.
        EXPECT_EQ(slots[i]->indices, nullptr);
    }
}

TEST(TerrainStartupPieces, MarkersMessageAndNeighbourDirections)
{
    // The names repeat the marker order by hand, so reordering the markers in the source fails
    // this test.
    const char* const names[] = {"Terrain.UpdateTreeBillboardTexture", "QuadTreeNode.Render", "Terrain.UpdateMaterials",
                                 "QuadTreeBatchNode.Render", "Terrain.GenerateBasemap"};
    for (int i = 0; i < kTerrainMarkerCount; ++i)
    {
        const ProfilerMarker* marker = GetTerrainMarker(i);
        ASSERT_NE(marker, nullptr);
        EXPECT_STREQ(marker->GetName(), names[i]);
        EXPECT_EQ(marker->GetCategory(), 0);
        EXPECT_EQ(marker->GetFlags(), 8);
    }
    // The count itself is the first index out of range.
    EXPECT_EQ(GetTerrainMarker(kTerrainMarkerCount), nullptr);

    EXPECT_STREQ(kOnTerrainChanged.name, "OnTerrainChanged");
    EXPECT_EQ(kOnTerrainChanged.options, 1);
    EXPECT_STREQ(kOnTerrainChanged.scriptParameterClassName, "TerrainChangedFlags");

    int index = 0;
    // The loops walk z downwards on the outside and x upwards on the inside, which is the table's
    // own order; index 0 is (-1, 0, 1) and index 8 is (1, 0, -1).
    for (float z : {1.0f, 0.0f, -1.0f})
        for (float x : {-1.0f, 0.0f, 1.0f})
            EXPECT_EQ(kTerrainNeighbourDirections[index++], Vector3f(x, 0.0f, z));
}

TEST(TerrainStartupPieces, TheTreeWindStartsEmptyWithItsSheetHashesAndHook)
{
    // This call would make a manager if none existed, so the hook check at the end is what shows
    // that start-up ran.
    SpeedTreeWindManager& manager = GetSpeedTreeWindManager();
    EXPECT_EQ(GetSpeedTreeWindManagerPtr(), &manager);
    EXPECT_EQ(manager.GetGlobalWindCount(), 0u);
    EXPECT_EQ(manager.GetLocalWindCount(), 0u);
    // A hash left at 0 would point to a manager built before the property names were ready.
    EXPECT_NE(manager.GetFullSheetHash(), 0u);
    EXPECT_NE(manager.GetMinimalSheetHash(), 0u);
    // The full sheet holds more vectors than the minimal one, so equal hashes would mean that the
    // two were not told apart.
    EXPECT_NE(manager.GetFullSheetHash(), manager.GetMinimalSheetHash());
    EXPECT_NE(GetOptionalModuleHook(kHookUpdateTreeWind), nullptr);
}
} // namespace
