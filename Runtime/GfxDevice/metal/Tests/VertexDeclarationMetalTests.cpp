// Metal vertex declarations: one per distinct layout under both stores of the cache, the streams
// they read, the layout copy pipeline states are built from, and their destruction with the cache.
#include <gtest/gtest.h>
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"

namespace
{
// Each entry starts with the stream, then the byte offset. Vertex and normal share stream 0, with
// the normal 12 bytes in, and the texture coordinate reads stream 1, so the expected stream mask
// is 1 | 2 = 3.
VertexChannelsInfo MetalTestLayout()
{
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    layout.channels[kShaderChannelNormal] = {0, 12, 0, 3};
    layout.channels[kShaderChannelTexCoord0] = {1, 0, 1, 2};
    return layout;
}

// The parameter is the threading mode handed to the cache's constructor, which decides the store
// that holds the declarations.
class VertexDeclarationMetalTest : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(VertexDeclarationMetalTest, OneDeclarationPerLayout)
{
    VertexDeclarationCacheMetal cache(GetParam());
    EXPECT_EQ(GetParam() >= kGfxThreadingModeThreaded, cache.UsesThreadSafeCache());
    const VertexChannelsInfo layout = MetalTestLayout();
    VertexDeclaration* first = cache.GetVertexDeclaration(layout);
    ASSERT_NE(nullptr, first);
    // A second, separately built layout is passed here, so a match has to come from the layout's
    // contents and not from its address.
    EXPECT_EQ(first, cache.GetVertexDeclaration(MetalTestLayout())) << "two layouts alike share one declaration";

    VertexChannelsInfo moved = layout;
    // The normal moves from 12 to 16 and nothing else changes, so a lookup that ignored offsets
    // would wrongly return the first declaration.
    moved.channels[kShaderChannelNormal].offset = 16;
    VertexDeclaration* other = cache.GetVertexDeclaration(moved);
    EXPECT_NE(first, other) << "one channel's offset makes another layout";

    const VertexDeclarationMetal* metal = static_cast<const VertexDeclarationMetal*>(first);
    EXPECT_TRUE(layout == metal->GetChannels()) << "the declaration keeps the whole layout";
    EXPECT_EQ(16,
              static_cast<const VertexDeclarationMetal*>(other)->GetChannels().channels[kShaderChannelNormal].offset);
    EXPECT_EQ(3u, first->GetStreamMask());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(first) % 8) << "declarations are 8-byte aligned";
}

TEST_P(VertexDeclarationMetalTest, StreamMasksHaveOneBitPerStreamRead)
{
    VertexDeclarationCacheMetal cache(GetParam());
    // The expected mask is 1 shifted left by the stream, whatever the channel: stream 3 gives 8
    // and stream 7 gives 0x80. Each case fills one channel, so no other bit may appear.
    const struct
    {
        int channel;
        ChannelInfo info;
        uint32_t mask;
    } cases[] = {
        {kShaderChannelTexCoord0 + 3, {1, 0, 0, 2}, 2u},
        {kShaderChannelColor, {3, 4, 2, 4}, 8u},
        {kShaderChannelVertex, {0, 0, 0, 3}, 1u},
        {kShaderChannelBlendIndices, {7, 0, 10, 1}, 0x80u},
    };
    for (const auto& c : cases)
    {
        VertexChannelsInfo layout = {};
        layout.channels[c.channel] = c.info;
        EXPECT_EQ(c.mask, cache.GetVertexDeclaration(layout)->GetStreamMask()) << "channel " << c.channel;
    }
    const VertexChannelsInfo empty = {};
    EXPECT_EQ(0u, cache.GetVertexDeclaration(empty)->GetStreamMask()) << "a layout without channels reads nothing";
}

TEST_P(VertexDeclarationMetalTest, DestroyingTheCacheDestroysEveryDeclaration)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemGfxDevice);
    ASSERT_NE(nullptr, allocator);
    // Taken before the cache exists, so the last check also covers whatever the cache allocates
    // for itself.
    const int before = allocator->GetNumberOfAllocations();
    {
        VertexDeclarationCacheMetal cache(GetParam());
        // Taken after construction, so the cache's own start-up allocations stay out of the count
        // of declarations.
        const int empty = allocator->GetNumberOfAllocations();
        VertexChannelsInfo layout = MetalTestLayout();
        // Offsets 0 to 4 make five distinct layouts, each requested twice. Ten calls must add five
        // allocations; the second call of each pair has to find the first one's declaration.
        for (uint8_t offset = 0; offset < 5; ++offset)
        {
            layout.channels[kShaderChannelColor] = {2, offset, 2, 4};
            cache.GetVertexDeclaration(layout);
            cache.GetVertexDeclaration(layout);
        }
        EXPECT_EQ(empty + 5, allocator->GetNumberOfAllocations()) << "one declaration per layout";
    }
    EXPECT_EQ(before, allocator->GetNumberOfAllocations()) << "each declaration was freed with the cache";
}

INSTANTIATE_TEST_SUITE_P(ThreadingModes, VertexDeclarationMetalTest,
                         ::testing::Values(kGfxThreadingModeDirect, kGfxThreadingModeThreaded,
                                           kGfxThreadingModeDirectNativeJobs));
