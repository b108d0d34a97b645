/*
 * Exercises the particle modules as one set: their defaults, their stored order, the round trip of
 * their switches and the limits applied by the consistency check. ModulesNode passes the modules
 * to a transfer function in stored order, so type tree, writer and both readers walk the same
 * sequence. EnabledInStoredOrder reduces a set to a list of flags whose index is the stored
 * position, which lets the tests compare whole systems at once.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
using namespace particle_test;

std::vector<bool> EnabledInStoredOrder(ParticleSystemModules& modules)
{
    std::vector<bool> enabled;
    modules.ForEachInStoredOrder([&](ParticleSystemModule& module) { enabled.push_back(module.enabled); });
    return enabled;
}

// The module nodes of a system as the stored form lays them out.
struct ModulesNode
{
    ParticleSystemModules modules{kMemParticles};
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The type string doubles as the field name, and the stored order test reads these names
        // back from the tree.
        modules.ForEachInStoredOrder([&](auto& module) { transfer.Transfer(module, module.GetTypeString()); });
    }
};

TEST(ParticleModuleFramework, ANewSystemHasExactlyTheInitialShapeAndEmissionModulesEnabled)
{
    ParticleSystemModules modules(kMemParticles);
    // Indexes 0 to 2 are the initial, shape and emission modules. The vector comparison includes
    // the length, so adding or removing a module fails here until 22 is changed.
    std::vector<bool> expected(22, false);
    expected[0] = expected[1] = expected[2] = true;
    EXPECT_EQ(EnabledInStoredOrder(modules), expected);

    // Defaults put switched modules back.
    modules.initial.enabled = false;
    modules.uv.enabled = true;
    modules.customData.enabled = true;
    // The same object is reused, so the defaults must switch modules off as well as on.
    modules.SetDefaults();
    EXPECT_EQ(EnabledInStoredOrder(modules), expected);
}

TEST(ParticleModuleFramework, TheStoredOrderPutsTheTrailAfterTheLights)
{
    ModulesNode node;
    TypeTree tree;
    Generate(node, tree);
    std::vector<std::string> names;
    const int root = 0;
    // Node 0 is the root. Only nodes one level below it are modules; deeper nodes are their fields
    // and are skipped.
    for (int i = 1; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).m_Level == tree.GetNode(root).m_Level + 1)
            names.push_back(tree.GetFieldName(i));
    const std::vector<std::string> expected = {
        "InitialModule", "ShapeModule", "EmissionModule", "SizeModule", "RotationModule", "ColorModule",
        "UVModule", "VelocityModule", "InheritVelocityModule", "ForceModule", "ExternalForcesModule",
        "ClampVelocityModule", "NoiseModule", "SizeBySpeedModule", "RotationBySpeedModule", "ColorBySpeedModule",
        "CollisionModule", "TriggerModule", "SubModule", "LightsModule", "TrailModule", "CustomDataModule"};
    EXPECT_EQ(names, expected);
}

TEST(ParticleModuleFramework, EveryModuleNodeStartsWithItsSwitch)
{
    ModulesNode node;
    // Each flag is set opposite to its default, at stored positions 0, 12 and 21, so a read that
    // left its target untouched would fail the comparison.
    node.modules.initial.enabled = false;
    node.modules.noise.enabled = true;
    node.modules.customData.enabled = true;
    const Bytes bytes = Write(node);
    TypeTree tree;
    Generate(node, tree);
    ModulesNode plain;
    ASSERT_TRUE(ReadBinary(bytes, plain));
    EXPECT_EQ(EnabledInStoredOrder(plain.modules), EnabledInStoredOrder(node.modules));
    // A fresh node keeps the flags from the first read out of this result.
    ModulesNode checked;
    ASSERT_TRUE(ReadChecked(tree, bytes, checked));
    EXPECT_EQ(EnabledInStoredOrder(checked.modules), EnabledInStoredOrder(node.modules));
}

TEST(ParticleModuleFramework, TheEmissionCheckKeepsEveryBurstSlotInsideTheCycle)
{
    struct Case
    {
        float time, repeatInterval, duration;
        float expectedTime, expectedInterval;
    };
    // Time is held between 0 and the duration, and the interval is at least 0.01. With duration 5,
    // time 7 becomes 5 and -1 becomes 0; with duration 0.05, time 0.5 becomes 0.05.
    const Case cases[] = {
        {7.0f, 1.0f, 5.0f, 5.0f, 1.0f},
        {-1.0f, 1.0f, 5.0f, 0.0f, 1.0f},
        {2.0f, 0.001f, 5.0f, 2.0f, 0.01f},
        {0.5f, 0.01f, 0.05f, 0.05f, 0.01f},
    };
    for (const Case& c : cases)
    {
        ParticleSystemModules modules(kMemParticles);
        ParticleSystemEmissionData& data = modules.emission.GetEmissionData();
        data.m_BurstCount = 1;
        // The slots beyond the count are checked too.
        for (ParticleSystemEmissionBurst& burst : data.m_Bursts)
        {
            burst.time = c.time;
            burst.repeatInterval = c.repeatInterval;
        }
        modules.CheckConsistency(c.duration);
        for (const ParticleSystemEmissionBurst& burst : data.m_Bursts)
        {
            EXPECT_EQ(burst.time, c.expectedTime) << c.time;
            EXPECT_EQ(burst.repeatInterval, c.expectedInterval) << c.repeatInterval;
        }
    }
}

TEST(ParticleModuleFramework, TheTextureSheetCheckKeepsTheRowInsideTheGrid)
{
    struct Case
    {
        int32_t tilesY, rowIndex, expected;
    };
    // The row ends up between 0 and tilesY - 1: with 4 tiles, 9 becomes 3 and -2 becomes 0, while
    // a single tile leaves only row 0.
    const Case cases[] = {{4, 9, 3}, {4, -2, 0}, {4, 2, 2}, {1, 5, 0}};
    for (const Case& c : cases)
    {
        ParticleSystemModules modules(kMemParticles);
        modules.uv.tilesY = c.tilesY;
        modules.uv.rowIndex = c.rowIndex;
        modules.CheckConsistency(5.0f);
        EXPECT_EQ(modules.uv.rowIndex, c.expected) << c.tilesY << " " << c.rowIndex;
    }
}
} // namespace
