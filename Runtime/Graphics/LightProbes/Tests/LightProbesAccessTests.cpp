// The light probes operations through a probes object of a given size: real-time output only of
// the matching length (with the changed event), and the probe-set map built from an unsorted
// table.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Graphics/LightProbes/LightProbesAccess.h"

namespace
{
// The registered callback is a plain function without a context argument, so the count has to live
// outside the fixture.
int g_LightProbesAccessEvents = 0;
void LightProbesAccessCountEvent()
{
    ++g_LightProbesAccessEvents;
}

class LightProbesAccessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_LightProbesAccessEvents = 0;
        GetLightProbesChangedCallbacks().Register(&LightProbesAccessCountEvent);
    }
    // The callback list is global and outlives the fixture; without this, the next SetUp would
    // register the function on top of the old registration.
    void TearDown() override { GetLightProbesChangedCallbacks().Unregister(&LightProbesAccessCountEvent); }
};

TEST_F(LightProbesAccessTest, RealtimeOutputOnlyOfTheProbeCount)
{
    std::vector<SphericalHarmonicsL2> ten(10), twelve(12);
    struct Case
    {
        const char* what;
        int32_t probeCount;
        const SphericalHarmonicsL2* array;
        uint32_t count;
        bool stored;
    };
    const Case cases[] = {
        {"10 elements for 12 probes", 12, ten.data(), 10, false},
        {"null for 12 probes", 12, nullptr, 0, false},
        {"12 elements for 12 probes", 12, twelve.data(), 12, true},
        {"null for 0 probes", 0, nullptr, 0, true},
        {"a count with a null array counts as none", 0, nullptr, 5, true},
    };
    for (const Case& c : cases)
    {
        LightProbes probes(c.probeCount);
        // Cleared for each case, so the expected count is 0 or 1 and not a running total.
        g_LightProbesAccessEvents = 0;
        EXPECT_EQ(probes.SetRealtimeProbeOutput(c.array, c.count), c.stored) << c.what;
        EXPECT_EQ(g_LightProbesAccessEvents, c.stored ? 1 : 0) << c.what;
        EXPECT_EQ(probes.GetRealtimeProbeOutput(), c.stored ? c.array : nullptr) << c.what;
    }
}

TEST_F(LightProbesAccessTest, ProbeSetMapFromAnUnsortedTable)
{
    LightProbes probes(40);
    // Two hashes share the first word 2 and stand in descending order of the second, so the sort
    // has to compare both words.
    const Hash128 hashes[] = {Hash128(9, 1), Hash128(2, 7), Hash128(2, 3), Hash128(0xFFFFFFFFFFFFFFFFull, 0),
                              Hash128(5, 5)};
    for (int i = 0; i < 5; ++i)
        probes.GetProbeSets().push_back(LightProbeSetEntry{hashes[i], i * 8});
    dynamic_array<LightProbeSetIndexEntry> map(kMemTempAlloc);
    // A leftover entry: the size of 5 instead of 6 below shows that building the map empties it
    // first.
    map.push_back(LightProbeSetIndexEntry{});
    probes.BuildProbeSetIndexMap(map);
    ASSERT_EQ(map.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(FindProbeSetFirstIndex(map, hashes[i]), i * 8) << i;
    // Neither missing hash sorts behind all the stored ones, so the search stops at a stored
    // neighbour and only the equality test turns that into -1. The empty map below covers the
    // other way out, where the search stops at the end.
    EXPECT_EQ(FindProbeSetFirstIndex(map, Hash128(2, 5)), -1);
    EXPECT_EQ(FindProbeSetFirstIndex(map, Hash128(10, 0)), -1);
    dynamic_array<LightProbeSetIndexEntry> empty(kMemTempAlloc);
    EXPECT_EQ(FindProbeSetFirstIndex(empty, hashes[0]), -1);
    EXPECT_EQ(GetActiveLightProbes(), nullptr);
}
} // namespace
