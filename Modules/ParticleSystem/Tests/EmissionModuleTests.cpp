/*
 * Writes emission settings, reads them back and checks which values survive, which are limited and
 * what becomes of unused burst slots. The same bytes go through both the plain binary read and the
 * read checked against a type tree, and both must agree. Writing also changes the source module,
 * since its unused slots are reset on the way.
 */
#include <gtest/gtest.h>
#include "Modules/ParticleSystem/EmissionModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
using namespace particle_test;

TEST(EmissionModuleSettings, TheBurstsInUseGoThroughTheArrayAndTheOtherSlotsHoldAPlainCount)
{
    EmissionModule module;
    ParticleSystemEmissionData& data = module.GetEmissionData();
    data.m_BurstCount = 2;
    data.m_Bursts[0].time = 0.5f;
    data.m_Bursts[0].countCurve.Reset(kMinMaxStateTwoScalars, 12.0f);
    data.m_Bursts[0].countCurve.minScalar = 4.0f;
    data.m_Bursts[1].cycleCount = 3;
    // Below the smallest interval, so it reads back as 0.0001; likewise the probability of 2
    // becomes 1 and the rate of 2e8 becomes 1e7.
    data.m_Bursts[1].repeatInterval = 0.00001f;
    data.m_Bursts[1].probability = 2.0f;
    // Slot 5 lies past the burst count of 2, so its 99 must not come back.
    data.m_Bursts[5].countCurve.Reset(kMinMaxStateScalar, 99.0f);
    data.rateOverTime.Reset(kMinMaxStateScalar, 2e8f);

    TypeTree tree;
    Generate(module, tree);
    const Bytes bytes = Write(module);
    // The first pass reads the plain binary form, the second goes through the type tree.
    for (int checked = 0; checked < 2; ++checked)
    {
        EmissionModule read;
        ASSERT_TRUE(checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read));
        const ParticleSystemEmissionData& r = read.GetEmissionData();
        EXPECT_TRUE(read.enabled);
        EXPECT_EQ(r.rateOverTime.scalar, 10000000.0f);
        ASSERT_EQ(r.m_BurstCount, 2);
        EXPECT_EQ(r.m_Bursts[0].time, 0.5f);
        EXPECT_EQ(r.m_Bursts[0].countCurve.GetMode(), kMinMaxStateTwoScalars);
        EXPECT_EQ(r.m_Bursts[0].countCurve.minScalar, 4.0f);
        EXPECT_EQ(r.m_Bursts[1].cycleCount, 3);
        EXPECT_EQ(r.m_Bursts[1].repeatInterval, 0.0001f);
        EXPECT_EQ(r.m_Bursts[1].probability, 1.0f);
        // Slots from the burst count onwards must hold the constant 1, whatever the writer had in
        // them.
        for (int i = 2; i < ParticleSystemEmissionData::kMaxBurstCount; ++i)
        {
            EXPECT_EQ(r.m_Bursts[i].countCurve.GetMode(), kMinMaxStateScalar);
            EXPECT_EQ(r.m_Bursts[i].countCurve.scalar, 1.0f);
        }
    }
    // The writer's own unused slots are left with a plain count too.
    EXPECT_EQ(data.m_Bursts[5].countCurve.scalar, 1.0f);
}

TEST(EmissionModuleSettings, AStoredBurstCountPastEightIsKeptToEight)
{
    EmissionModule module;
    module.GetEmissionData().m_BurstCount = 8;
    Bytes bytes = Write(module);
    // enabled (4), two constant curves, then the count.
    EmissionModule probe;
    probe.GetEmissionData().m_BurstCount = 0;
    // With no bursts the stream ends in the count and an empty array's length, 4 bytes each. What
    // precedes the count has the same size in both modules, so the offset also fits the stream
    // with eight bursts.
    const size_t countAt = Write(probe).size() - 8;
    // Replaces the low byte of the count, turning 8 into 40 while the array still holds eight
    // bursts.
    bytes[countAt] = 40;
    EmissionModule read;
    ReadBinary(bytes, read);
    EXPECT_EQ(read.GetEmissionData().m_BurstCount, 8);
}
} // namespace
