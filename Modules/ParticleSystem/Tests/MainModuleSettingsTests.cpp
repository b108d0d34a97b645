/*
 * These tests check what happens to the main settings of a particle system when they are written,
 * read back or made consistent. MainNode carries the current state under the stored type name,
 * while OldMainNode writes three fields in the older layout under the same name. ReadOld joins the
 * two: it builds a type tree from the old node, relabels its version and reads the old bytes into
 * a MainNode through that tree. The binary reads take the bytes as the current layout, and the
 * last test calls CheckConsistency directly without a transfer.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
using namespace particle_test;

// The main settings inline in a node of the system's type and version.
struct MainNode
{
    ParticleSystemReadOnlyState state;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is declared before the fields go through. ReadOld overwrites the number in a
        // generated tree to make data count as older.
        particle_transfer::SetVersion(transfer, 6);
        state.Transfer(transfer);
    }
};

// Fields as the older versions stored them.
struct OldMainNode
{
    float startDelay = 0.0f;
    bool moveWithTransform = true;
    int32_t randomSeed = 0;
    static const char* GetTypeString() { return "ParticleSystem"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startDelay, "startDelay");
        transfer.Transfer(moveWithTransform, "moveWithTransform");
        // The bool takes one byte, so padding must follow it: the delay fills bytes 0 to 3, the
        // bool byte 4, and the seed starts at byte 8.
        transfer.Align();
        transfer.Transfer(randomSeed, "randomSeed");
    }
};

MainNode ReadOld(OldMainNode& old, int16_t version)
{
    // The tree comes from the old node, so it matches the written bytes whatever version number is
    // put on it.
    TypeTree tree;
    Generate(old, tree);
    SetStoredVersion(tree, "ParticleSystem", version);
    MainNode read;
    // A fatal ASSERT_TRUE returns without a value and cannot be used in a function that returns a
    // node, so a failed read is recorded and the node is still returned.
    EXPECT_TRUE(ReadChecked(tree, Write(old), read));
    return read;
}

TEST(MainModuleSettings, EveryTransferKeepsTheFieldsInTheirRanges)
{
    MainNode node;
    ParticleSystemReadOnlyState& s = node.state;
    s.lengthInSec = 0.01f;
    s.simulationSpeed = 150.0f;
    s.stopAction = 7;
    s.cullingMode = -4;
    s.moveWithTransform = -1;
    s.scalingMode = 9;
    s.ringBufferMode = 5;
    s.ringBufferLoopRange = Vector2f(-0.5f, 2.0f);
    s.startDelay.Reset(kMinMaxStateTwoScalars, -2.0f);
    const Bytes bytes = Write(node);
    // The write stores the values as they were and leaves them clamped.
    float storedLength = 0.0f;
    // This relies on the length being the first field stored, at offset 0.
    std::memcpy(&storedLength, bytes.data(), 4);
    EXPECT_EQ(storedLength, 0.01f);
    EXPECT_EQ(s.lengthInSec, 0.05f);

    MainNode read;
    ASSERT_TRUE(ReadBinary(bytes, read));
    const ParticleSystemReadOnlyState& r = read.state;
    // The bytes hold 0.01, as checked above, so the 0.05 here shows that reading clamps too and
    // does not depend on the writer having done it.
    EXPECT_EQ(r.lengthInSec, 0.05f);
    EXPECT_EQ(r.simulationSpeed, 100.0f);
    EXPECT_EQ(r.stopAction, 3);
    EXPECT_EQ(r.cullingMode, 0);
    EXPECT_EQ(r.moveWithTransform, 0);
    EXPECT_EQ(r.scalingMode, 2);
    EXPECT_EQ(r.ringBufferMode, 2);
    EXPECT_EQ(r.ringBufferLoopRange.x, 0.0f);
    EXPECT_EQ(r.ringBufferLoopRange.y, 1.0f);
    EXPECT_EQ(r.startDelay.scalar, 0.0f);
    EXPECT_EQ(r.startDelay.minScalar, 0.0f);

    // The opposite ends of two ranges, this time read through a type tree: 200000 comes down to
    // 100000 and -1 comes up to 0.
    MainNode large;
    large.state.lengthInSec = 200000.0f;
    large.state.simulationSpeed = -1.0f;
    MainNode readLarge;
    TypeTree tree;
    Generate(large, tree);
    ASSERT_TRUE(ReadChecked(tree, Write(large), readLarge));
    EXPECT_EQ(readLarge.state.lengthInSec, 100000.0f);
    EXPECT_EQ(readLarge.state.simulationSpeed, 0.0f);
}

TEST(MainModuleSettings, AnAutomaticSeedIsStoredAsZeroAndReadingKeepsTheSeedInMemory)
{
    MainNode node;
    node.state.autoRandomSeed = true;
    node.state.randomSeed = 777;
    const Bytes bytes = Write(node);
    // Starting from -1 makes sure that the zero comes from the bytes. The seed is the last field
    // stored, hence the offset from the end.
    int32_t stored = -1;
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(stored, 0);
    MainNode read;
    read.state.randomSeed = 4242;
    ASSERT_TRUE(ReadBinary(bytes, read));
    EXPECT_TRUE(read.state.autoRandomSeed);
    EXPECT_EQ(read.state.randomSeed, 4242u);

    // The earlier write stored zero but left 777 in memory, so turning the automatic seed off is
    // enough to store it now.
    node.state.autoRandomSeed = false;
    MainNode fixed;
    ASSERT_TRUE(ReadBinary(Write(node), fixed));
    EXPECT_FALSE(fixed.state.autoRandomSeed);
    EXPECT_EQ(fixed.state.randomSeed, 777u);
}

TEST(MainModuleSettings, OlderVersionsAreConverted)
{
    OldMainNode old;
    // Version 3 has no separate flag in this layout: a seed of 0 turns into an automatic seed, and
    // any other value, here 12345, into a fixed one.
    old.randomSeed = 0;
    MainNode v3 = ReadOld(old, 3);
    EXPECT_TRUE(v3.state.autoRandomSeed);
    EXPECT_EQ(v3.state.randomSeed, 0u);
    old.randomSeed = 12345;
    v3 = ReadOld(old, 3);
    EXPECT_FALSE(v3.state.autoRandomSeed);
    EXPECT_EQ(v3.state.randomSeed, 12345u);

    old.moveWithTransform = true;
    EXPECT_EQ(ReadOld(old, 4).state.moveWithTransform, kParticleSystemSimulationSpaceLocal);
    old.moveWithTransform = false;
    EXPECT_EQ(ReadOld(old, 4).state.moveWithTransform, kParticleSystemSimulationSpaceWorld);

    // The plain float of version 1 becomes a curve value in constant mode, with 2.5 as its scalar.
    old.startDelay = 2.5f;
    const MainNode v1 = ReadOld(old, 1);
    EXPECT_EQ(v1.state.scalingMode, 2);
    EXPECT_EQ(v1.state.startDelay.GetMode(), kMinMaxStateScalar);
    EXPECT_EQ(v1.state.startDelay.scalar, 2.5f);
}

TEST(MainModuleSettings, PrewarmNeedsALoopAndAPrewarmedLoopHasNoDelay)
{
    ParticleSystemReadOnlyState state;
    state.looping = false;
    state.prewarm = true;
    state.startDelay.Reset(kMinMaxStateScalar, 3.0f);
    state.CheckConsistency();
    EXPECT_FALSE(state.prewarm);
    EXPECT_EQ(state.startDelay.scalar, 3.0f);

    // The delay of 3 is still set from the first half, where the dropped prewarm left it alone.
    // Now that prewarm stays on, the same call clears it.
    state.looping = true;
    state.prewarm = true;
    state.CheckConsistency();
    EXPECT_TRUE(state.prewarm);
    EXPECT_EQ(state.startDelay.GetMode(), kMinMaxStateScalar);
    EXPECT_EQ(state.startDelay.scalar, 0.0f);
}
} // namespace
