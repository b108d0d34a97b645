// Vertex declarations: the stream mask of a layout, one shared declaration per layout in either
// store (and across threads in the threaded modes), and the device's recent caches in front.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/NullVertexDeclarationCache.h"
#include "Runtime/GfxDevice/Tests/MinimalGfxDevice.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
// A position on stream 0 and `uvs` texture coordinates, the n-th layout of its kind.
VertexChannelsInfo Layout(uint8_t n, int uvs = 1)
{
    VertexChannelsInfo layout = {};
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, 0, 3};
    for (int i = 0; i < uvs; ++i)
        layout.channels[kShaderChannelTexCoord0 + i] = ChannelInfo{1, static_cast<uint8_t>(8 * i), n, 2};
    return layout;
}
} // namespace

TEST(VertexDeclaration, StreamMaskHasABitPerStreamInUse)
{
    struct Case
    {
        const char* label;
        std::vector<std::pair<int, ChannelInfo>> channels;
        uint32_t mask;
    };
    const Case cases[] = {
        {"no channel", {}, 0u},
        {"two on stream 1, one on stream 0",
         {{kShaderChannelVertex, {0, 0, 0, 3}}, {kShaderChannelNormal, {1, 0, 0, 3}}, {kShaderChannelColor, {1, 12, 2, 4}}},
         3u},
        {"stream 33 wraps to bit 1", {{kShaderChannelTangent, {33, 0, 0, 4}}}, 2u},
        {"a channel on stream 0 at offset 0 with only high dimension bits is used",
         {{kShaderChannelBlendIndices, {0, 0, 0, 0x10}}},
         1u},
        {"streams 0, 3 and 31", {{0, {0, 0, 0, 3}}, {5, {3, 0, 0, 2}}, {13, {31, 4, 0, 1}}}, 0x80000009u},
    };
    for (const Case& c : cases)
    {
        VertexChannelsInfo layout = {};
        for (const auto& channel : c.channels)
            layout.channels[channel.first] = channel.second;
        EXPECT_EQ(VertexDeclaration(layout).GetStreamMask(), c.mask) << c.label;
    }
}

TEST(VertexDeclarationCache, OneSharedDeclarationPerLayoutInEveryThreadingMode)
{
    for (int mode : {kGfxThreadingModeDirect, kGfxThreadingModeNonThreadedClient, kGfxThreadingModeThreaded,
                     kGfxThreadingModeThreadedNativeJobs, kGfxThreadingModeDirectNativeJobs})
    {
        NullVertexDeclarationCache cache(mode);
        EXPECT_EQ(cache.UsesThreadSafeCache(), mode >= kGfxThreadingModeThreaded) << mode;
        VertexDeclaration* first = cache.GetVertexDeclaration(Layout(1));
        ASSERT_NE(nullptr, first) << mode;
        EXPECT_EQ(first, cache.GetVertexDeclaration(Layout(1))) << mode;
        VertexDeclaration* other = cache.GetVertexDeclaration(Layout(2));
        EXPECT_NE(first, other) << mode;
        const VertexChannelsInfo wanted = Layout(2);
        EXPECT_TRUE(static_cast<NullVertexDeclaration*>(other)->GetLayout() == wanted) << mode;
        EXPECT_EQ(2, cache.GetCreatedCount()) << mode;
        // Clearing forgets (and frees) them: the next ask builds anew.
        cache.Clear();
        cache.GetVertexDeclaration(Layout(1));
        EXPECT_EQ(3, cache.GetCreatedCount()) << mode;
    }
}

TEST(VertexDeclarationCache, ThreadsAskingAtOnceShareOneDeclarationPerLayout)
{
    NullVertexDeclarationCache cache(kGfxThreadingModeThreaded);
    const int kLayouts = 40;
    std::vector<std::vector<VertexDeclaration*>> seen(4, std::vector<VertexDeclaration*>(kLayouts));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 3; ++round)
                    for (int n = 0; n < kLayouts; ++n)
                        seen[t][n] = cache.GetVertexDeclaration(Layout(static_cast<uint8_t>(n), 1 + n % 4));
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kLayouts, cache.GetCreatedCount());
    for (size_t t = 1; t < seen.size(); ++t)
        EXPECT_EQ(seen[0], seen[t]) << "thread " << t;
}

TEST(RecentVertexDeclarations, HitsSkipTheDeviceAndTheLeastRecentlyUsedGoes)
{
    NullGfxDevice device;
    auto asks = [&] { return device.CountCalls("GetVertexDeclaration"); };
    VertexDeclaration* declarations[5];
    for (uint8_t n = 0; n < 4; ++n)
        declarations[n] = device.GetCachedVertexDeclaration(Layout(n), 0);
    EXPECT_EQ(4u, asks());
    // A hit on the oldest makes it the newest without asking the device.
    EXPECT_EQ(declarations[0], device.GetCachedVertexDeclaration(Layout(0), 0));
    EXPECT_EQ(4u, asks());
    // A fifth layout evicts the least recently used: layout 1 now.
    declarations[4] = device.GetCachedVertexDeclaration(Layout(4), 0);
    EXPECT_EQ(5u, asks());
    for (uint8_t n : {0, 2, 3, 4})
        EXPECT_EQ(declarations[n], device.GetCachedVertexDeclaration(Layout(n), 0)) << int(n);
    EXPECT_EQ(5u, asks()) << "layouts 0, 2, 3 and 4 stayed";
    EXPECT_EQ(declarations[1], device.GetCachedVertexDeclaration(Layout(1), 0)) << "the device's cache still has it";
    EXPECT_EQ(6u, asks());
    // Each numbered cache is separate.
    device.GetCachedVertexDeclaration(Layout(1), 1);
    EXPECT_EQ(7u, asks());
    EXPECT_EQ(5, device.GetVertexDeclarationCache().GetCreatedCount());
}

TEST(RecentVertexDeclarations, AnUnknownCacheNumberIsReportedAndAnswered)
{
    NullGfxDevice device;
    for (int index : {-1, 4})
    {
        LogCapture capture;
        EXPECT_NE(nullptr, device.GetCachedVertexDeclaration(Layout(0), index));
        EXPECT_TRUE(capture.Contains("Vertex declaration cache " + std::to_string(index) + " does not exist"))
            << capture.Text();
    }
}

TEST(RecentVertexDeclarations, ADeviceWithoutDeclarationsAnswersNullOnce)
{
    // The base answers null; the recent cache keeps that answer like any other.
    struct CountingDevice : MinimalGfxDevice
    {
        VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override
        {
            ++asks;
            return MinimalGfxDevice::GetVertexDeclaration(layout);
        }
        int asks = 0;
    } device;
    EXPECT_EQ(nullptr, device.GetCachedVertexDeclaration(Layout(0), 2));
    EXPECT_EQ(nullptr, device.GetCachedVertexDeclaration(Layout(0), 2));
    EXPECT_EQ(1, device.asks);
}
