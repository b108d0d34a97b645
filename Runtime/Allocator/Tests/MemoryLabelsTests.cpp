/*
 * Pins the numbers and names of the memory labels, so that moving or renaming one shows up as a
 * failure. Fixed labels lie below kMemLabelCount and each has its own name. Identifiers from 156
 * up are custom labels that share a single name, and -1 is named as invalid. Identifiers 1 to 8
 * are the temporary ones.
 */
#include <gtest/gtest.h>
#include <set>
#include <string>
#include "Runtime/Allocator/MemoryLabels.h"

TEST(MemoryLabels, FixedLabelsKeepTheirIdentifiersAndNames)
{
    struct Case
    {
        MemLabelId label;
        int32_t id;
        const char* name;
    };
    // The numbers are written out rather than taken from the constants, so inserting a label
    // shifts the later ones and fails here. The list has gaps, such as 12 and 14; the next test
    // covers the names of those.
    const Case cases[] = {
        {MemLabelId{kMemTempLabelsId}, 0, "TempLabels"},
        {kMemTempAlloc, 1, "TempAlloc"},
        {kMemTempOverflow, 2, "TempOverflow"},
        {kMemTempJobAlloc, 3, "TempJobAlloc"},
        {kMemTempJob1Frame, 4, "TempJob1Frame"},
        {kMemTempJob2Frame, 5, "TempJob2Frame"},
        {kMemTempJob4Frame, 6, "TempJob4Frame"},
        {kMemTempBackgroundJobAlloc, 7, "TempBackgroundJobAlloc"},
        {kMemTempJobAsync, 8, "TempJobAsync"},
        {MemLabelId{kMemRegularLabelsId}, 9, "RegularLabels"},
        {kMemDefault, 10, "Default"},
        {kMemPermanent, 11, "Permanent"},
        {kMemNewDelete, 13, "NewDelete"},
        {kMemThread, 15, "Thread"},
        {kMemManager, 17, "Manager"},
        {kMemDynamicGeometry, 18, "DynamicGeometry"},
        {kMemVertexData, 19, "VertexData"},
        {kMemImmediateGeometry, 20, "ImmediateGeometry"},
        {kMemGeometry, 21, "Geometry"},
        {kMemBatchedGeometry, 22, "BatchedGeometry"},
        {kMemParticles, 23, "Particles"},
        {kMemTexture, 25, "Texture"},
        {kMemGfxDevice, 29, "GfxDevice"},
        {kMemAudio, 32, "Audio"},
        {kMemSerialization, 43, "Serialization"},
        {kMemJobScheduler, 48, "JobScheduler"},
        {kMemBaseObject, 56, "BaseObject"},
        {kMemResource, 57, "Resource"},
        {kMemProfiler, 63, "Profiler"},
        {kMemSTL, 72, "STL"},
        {kMemString, 73, "String"},
        {kMemDynamicArray, 75, "DynamicArray"},
        {kMemHashMap, 76, "HashMap"},
        {kMemUtility, 79, "Utility"},
        {kMemPoolAlloc, 81, "PoolAlloc"},
        {kMemAI, 82, "AI"},
        {kMemVR, 95, "VR"},
        {kMemNativeArray, 106, "NativeArray"},
        {kMemBootstrap, 141, "Bootstrap"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.id, c.label.identifier) << c.name;
        // Compares the text, not the pointers.
        EXPECT_STREQ(c.name, GetMemLabelName(c.label));
    }
}

TEST(MemoryLabels, EveryFixedLabelHasItsOwnNameAndCustomLabelsShareOne)
{
    std::set<std::string> names;
    for (int32_t id = 0; id < kMemLabelCount; ++id)
    {
        const char* name = GetMemLabelName(MemLabelId{id});
        ASSERT_NE(nullptr, name);
        // The count of distinct names below would still be right if a single fixed label were
        // called Custom, so that is checked separately.
        EXPECT_NE(std::string("Custom"), name);
        names.insert(name);
    }
    // The set drops duplicates, so its size matches only if no two labels share a name.
    EXPECT_EQ(static_cast<size_t>(kMemLabelCount), names.size());
    for (int32_t id : {156, 157, 300, 156 + 511})
        EXPECT_STREQ("Custom", GetMemLabelName(MemLabelId{id}));
    EXPECT_STREQ("Invalid", GetMemLabelName(MemLabelId{-1}));
}

TEST(MemoryLabels, TemporaryLabelsAreOneToEight)
{
    // The range takes in both edges: 0 and 9 are identifiers of label groups and not temporary
    // themselves.
    for (int32_t id = -1; id < 20; ++id)
        EXPECT_EQ(id >= 1 && id <= 8, IsTempLabel(MemLabelId{id})) << id;
    // 155 is the last identifier below the custom range, and 156 the first one in it.
    EXPECT_FALSE(IsCustomLabel(MemLabelId{155}));
    EXPECT_TRUE(IsCustomLabel(MemLabelId{156}));
}
