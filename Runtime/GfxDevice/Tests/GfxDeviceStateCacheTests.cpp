// Interned render state descriptions: one record per distinct description, from any number of
// threads, until the caches are cleared.
#include <gtest/gtest.h>
#include <thread>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceStateCache.h"

namespace
{
// The cache has to be empty on entry, because the count of 2 at the end covers exactly the records
// for a and b. Records are compared by address, which is what lets callers treat the pointer as
// the identity of a description.
template <class Cache, class Description>
void CheckInterning(Cache& cache, const Description& a, const Description& b, const char* what)
{
    const auto* first = cache.Get(a);
    ASSERT_NE(nullptr, first) << what;
    EXPECT_EQ(first, cache.Get(a)) << what << ": an equal description gives the same record";
    EXPECT_EQ(0, memcmp(&first->sourceState, &a, sizeof(Description))) << what << ": the record holds the description";
    const auto* second = cache.Get(b);
    EXPECT_NE(first, second) << what << ": one byte apart gives another record";
    EXPECT_EQ(0, memcmp(&second->sourceState, &b, sizeof(Description))) << what;
    EXPECT_EQ(2u, cache.GetCount()) << what;
}
} // namespace

TEST(GfxDeviceStateCache, EqualDescriptionsShareOneRecord)
{
    GfxDeviceStateCaches caches;

    GfxBlendState blendA, blendB;
    // Both descriptions start from the same defaults, so this one mask is all that separates their
    // keys. The other three pairs below are built the same way.
    blendB.renderTarget[0].writeMask = 0x7;
    CheckInterning(caches.blend, blendA, blendB, "blend");

    GfxDepthState depthA, depthB;
    depthB.depthFunc = 2;
    CheckInterning(caches.depth, depthA, depthB, "depth");

    GfxStencilState stencilA, stencilB;
    stencilB.depthFail[1] = 3;
    CheckInterning(caches.stencil, stencilA, stencilB, "stencil");

    GfxRasterState rasterA, rasterB;
    rasterB.slopeScaledDepthBias = 1.5f;
    CheckInterning(caches.raster, rasterA, rasterB, "raster");

    // The depth cache keys by the write flag too.
    GfxDepthState noWrite;
    noWrite.depthWrite = 0;
    // This adds a third record to the depth cache, after the two that CheckInterning left there.
    EXPECT_NE(caches.depth.Get(depthA), caches.depth.Get(noWrite));

    caches.Clear();
    EXPECT_EQ(0u, caches.blend.GetCount());
    EXPECT_EQ(0u, caches.depth.GetCount());
    EXPECT_EQ(0u, caches.stencil.GetCount());
    EXPECT_EQ(0u, caches.raster.GetCount());
    // Records fetched before Clear are not touched again; the description is looked up afresh.
    const DeviceDepthState* again = caches.depth.Get(depthA);
    ASSERT_NE(nullptr, again) << "a cleared cache interns anew";
    // A count of 1 shows that the earlier three depth records did not come back with the first new
    // request.
    EXPECT_EQ(1u, caches.depth.GetCount());
}

// Four threads request the same 60 descriptions in different orders, then the main thread checks
// that each of them was given the record the cache still returns.
TEST(GfxDeviceStateCache, ThreadsAskingForTheSameDescriptionsGetTheSameRecords)
{
    GfxDeviceStateCache<GfxRasterState, DeviceRasterState> cache;
    const int kDescriptions = 60; // past half of 32 and 64 buckets: the table grows under readers
    // The outer vector has its full size before the threads start and each thread appends only to
    // its own element, so the recording needs no lock.
    std::vector<std::vector<const DeviceRasterState*>> seen(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 3; ++round)
                    for (int n = 0; n < kDescriptions; ++n)
                    {
                        GfxRasterState state;
                        // 7 and 60 share no factor, so n = 0..59 yields each bias exactly once per
                        // round. The t * 13 shifts the start: thread 0 asks for 0, 7, 14 and
                        // thread 1 for 13, 20, 27.
                        state.depthBias = (n * 7 + t * 13) % kDescriptions;
                        const DeviceRasterState* record = cache.Get(state);
                        // Recording one round keeps the position in seen[t] equal to n, which the
                        // search below relies on. Later rounds only read records that already
                        // exist.
                        if (round == 0)
                            seen[t].push_back(record);
                        EXPECT_EQ(state.depthBias, record->sourceState.depthBias);
                    }
            });
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads x 3 rounds x 60 requests make 720 lookups, yet only 60 records may remain.
    EXPECT_EQ(static_cast<size_t>(kDescriptions), cache.GetCount());
    for (int n = 0; n < kDescriptions; ++n)
    {
        GfxRasterState state;
        state.depthBias = n;
        const DeviceRasterState* record = cache.Get(state);
        for (int t = 0; t < 4; ++t)
        {
            // Finds the n at which thread t asked for this bias. Bias 13 was thread 1's request 0
            // and thread 0's request 19, since 19 * 7 = 133 and 133 % 60 = 13.
            const int index = [&]
            {
                for (int i = 0; i < kDescriptions; ++i)
                    if ((i * 7 + t * 13) % kDescriptions == n)
                        return i;
                return -1;
            }();
            ASSERT_GE(index, 0);
            EXPECT_EQ(record, seen[t][index]) << "bias " << n << " thread " << t;
        }
    }
}
