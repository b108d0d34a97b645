/*
 * Pins down how a direction becomes a facing code, how position, facing and cell size become a
 * 64-bit key, and how the cache keeps entries under cell and facing. The first three tests call
 * static functions and need no cache. The last one works on a single cache object, so its checks
 * depend on the stores before them.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Containers/CellFacingCache.h"

TEST(CellFacingCacheTests, FacingCodeFollowsTheLargestComponent)
{
    // Positive axes give even codes and negative ones odd: x 0 and 1, y 2 and 3, z 4 and 5. Ties
    // go to the earlier axis, so (0, 1, 1) gives 2. A zero x is not positive, which makes the zero
    // vector 1.
    const struct
    {
        Vector3f direction;
        uint32_t code;
    } cases[] = {
        {{0, 0, 0}, 1},  {{1, 0, 0}, 0},     {{-1, 0, 0}, 1}, {{1, 1, 1}, 0},        {{-1, 1, 0}, 1},    {{0, 1, 1}, 2},
        {{0, -1, 1}, 3}, {{0.5f, -2, 1}, 3}, {{0, 0, 1}, 4},  {{0.1f, 0.5f, -1}, 5}, {{-0.0f, 0, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.code, CellFacingCache::FacingCode(c.direction))
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
}

TEST(CellFacingCacheTests, KeyHashesTheCellAndAddsTheFacing)
{
    // Cell (2, 2, -1): CityHash64 of its three little-endian integers is 0x73d381f8bc0cbe76
    // (the hash itself is checked against the published reference results).
    EXPECT_EQ(0x73d381f8bc0cbe76ull, CellFacingCache::ComputeKey(Vector3f(2.5f, 9.0f, -0.5f), Vector3f(1, 0, 0), 1.0f));
    // Facing 5 enters by exclusive or: 0x76 ^ 5 = 0x73, where a sum would end in 0x7b.
    EXPECT_EQ(0x73d381f8bc0cbe73ull,
              CellFacingCache::ComputeKey(Vector3f(2.5f, 9.0f, -0.5f), Vector3f(0, 0, -3), 1.0f));

    // Cells are four times as tall as they are wide.
    const Vector3f up(0, 1, 0);
    EXPECT_EQ(CellFacingCache::ComputeKey(Vector3f(0, 0, 0), up, 2.0f),
              CellFacingCache::ComputeKey(Vector3f(1.9f, 7.9f, 1.9f), up, 2.0f));
    EXPECT_NE(CellFacingCache::ComputeKey(Vector3f(0, 0, 0), up, 2.0f),
              CellFacingCache::ComputeKey(Vector3f(0, 8.0f, 0), up, 2.0f));
    // Cells round down: -0.1 / 2 lies in cell -1, while truncation would merge it with cell 0.
    EXPECT_NE(CellFacingCache::ComputeKey(Vector3f(0, 0, 0), up, 2.0f),
              CellFacingCache::ComputeKey(Vector3f(-0.1f, 0, 0), up, 2.0f));
}

TEST(CellFacingCacheTests, OutOfRangePositionsDoNotOverflow)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Cell (INT32_MAX, INT32_MIN, 0), facing 1.
    EXPECT_EQ(0x520e00642912f977ull, CellFacingCache::ComputeKey(Vector3f(inf, -1e30f, nan), Vector3f(0, 0, 0), 1.0f));
    // Only the call's return is checked here, not the key it gives.
    EXPECT_NO_FATAL_FAILURE(CellFacingCache::ComputeKey(Vector3f(1, 1, 1), Vector3f(1, 0, 0), 0.0f));
}

TEST(CellFacingCacheTests, StoreReplacesAndLookupCopiesOut)
{
    CellFacingCache cache;
    CellFacingCache::Entry entry;
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(1, 0, 0), 1.0f, entry));

    const CellFacingCache::Entry first = {Vector3f(1, 1, 1), Vector3f(2, 2, 2), 3, 4};
    const CellFacingCache::Entry second = {Vector3f(5, 5, 5), Vector3f(6, 6, 6), 7, 8};
    EXPECT_TRUE(cache.Store(Vector3f(1, 2, 3), Vector3f(1, 0, 0), 1.0f, first));
    // Both positions lie in cell (1, 0, 3), as 2 / 4 and 2.5 / 4 round down to 0; replacing an
    // entry also returns true.
    EXPECT_TRUE(cache.Store(Vector3f(1.5f, 2.5f, 3.5f), Vector3f(1, 0, 0), 1.0f, second)); // same cell and facing
    EXPECT_TRUE(cache.Store(Vector3f(1, 2, 3), Vector3f(0, 0, 1), 1.0f, first));
    EXPECT_EQ(2u, cache.size());

    ASSERT_TRUE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(1, 0, 0), 1.0f, entry));
    EXPECT_EQ(5.0f, entry.first.x);
    EXPECT_EQ(6.0f, entry.second.z);
    EXPECT_EQ(7, entry.firstValue);
    EXPECT_EQ(8, entry.secondValue);
    ASSERT_TRUE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(0, 0, 1), 1.0f, entry));
    EXPECT_EQ(3, entry.firstValue);
    EXPECT_FALSE(cache.Lookup(Vector3f(1, 2, 3), Vector3f(0, -1, 0), 1.0f, entry));
}
