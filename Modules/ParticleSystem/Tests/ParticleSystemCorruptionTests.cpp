// Damaged stored forms of a system's settings: key counts past the data, NaN keys, a gradient
// with more than eight keys and a stream cut at every byte are refused or kept in range, never
// read past their bytes.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
using namespace particle_test;

// The settings and modules as a system's node holds them.
struct SettingsNode
{
    ParticleSystemReadOnlyState state;
    ParticleSystemModules modules{kMemParticles};
    static const char* GetTypeString() { return "ParticleSystem"; }
    // One templated body takes whichever transfer type it is handed, so field order is written
    // down once. The version goes first, then the state, then the modules; a field moved here or
    // inside a module shifts the byte offsets the tests below compute.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        particle_transfer::SetVersion(transfer, 6);
        state.Transfer(transfer);
        modules.ForEachInStoredOrder([&](auto& module) { transfer.Transfer(module, module.GetTypeString()); });
    }
};

// A node whose start delay is a two-key curve, so that its key count and keys sit at known places.
SettingsNode CurveNode()
{
    // Both modes matter to the callers: the curve gives the first test a key count and keys to
    // damage, and the gradient gives the second one key counts to damage and a non-null
    // FindMaxGradient.
    SettingsNode node;
    node.state.startDelay.Reset(kMinMaxStateCurve, 1.0f);
    node.modules.initial.startColor.Reset(kMinMaxGradientGradient);
    return node;
}

// Returns the offset of the first match at or after from, or bytes.size() when there is none, so
// callers assert the result is below the size before patching there. The scan moves one byte at a
// time and knows nothing of fields, so a short pattern can match inside other data. Adding size to
// i, rather than subtracting it from the length, keeps a pattern longer than the stream from
// wrapping the unsigned bound.
size_t Find(const Bytes& bytes, const void* pattern, size_t size, size_t from = 0)
{
    for (size_t i = from; i + size <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, pattern, size) == 0)
            return i;
    return bytes.size();
}

// One sound stream is written once, then each case overwrites four bytes in a copy and reads it
// through both readers. What is checked is the node left behind, even after a refused read.
TEST(ParticleSystemCorruption, DamagedStreamsAreRefusedOrKeptInRange)
{
    SettingsNode source = CurveNode();
    const Bytes good = Write(source);
    TypeTree tree;
    Generate(source, tree);
    // The ramp's key count (2) follows the curve's infinity and rotation fields.
    const int32_t two = 2;
    // Starting at byte 40 skips any earlier bytes that happen to spell a 2.
    const size_t keyCount = Find(good, &two, 4, 40);
    ASSERT_LT(keyCount, good.size());

    struct Case
    {
        const char* what;
        // Byte offset of the four-byte word that value replaces.
        size_t at;
        int32_t value;
        // True demands that the read fails. False leaves the result unasserted, and the case is
        // then judged by the range checks alone.
        bool refused;
    };
    // The case table holds int32_t, so the NaN is carried as its bit pattern; converting the float
    // to an integer would not keep those bits.
    const int32_t nan = [] {
        const float f = std::numeric_limits<float>::quiet_NaN();
        int32_t bits;
        std::memcpy(&bits, &f, 4);
        return bits;
    }();
    // The first key starts right after the four-byte count, time before value: with the count at
    // 100, the time is at 104 and the value at 108.
    const Case cases[] = {
        {"key count past the data", keyCount, 1000000, true},
        {"negative key count", keyCount, -5, true},
        {"NaN key value", keyCount + 4 + 4, nan, false},
        {"NaN key time", keyCount + 4, nan, false},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case keeps one case's damage out of the next.
        Bytes bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        // Pass 0 uses the plain reader, pass 1 the checked one, which also takes the type tree
        // generated from the undamaged source.
        for (int checked = 0; checked < 2; ++checked)
        {
            LogCapture capture;
            SettingsNode read;
            const bool ok = checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read);
            if (c.refused)
            {
                EXPECT_FALSE(ok) << c.what;
            }
            // The lookup can give null, in which case there are no keys to examine.
            const OptimizedCurve* curve = read.state.startDelay.FindMaxCurve();
            if (curve != nullptr)
            {
                // A key takes more than one byte, so a count above the stream's length cannot have
                // come from its data. A stored -5 taken as unsigned would also break this bound.
                EXPECT_LE(curve->curve.GetKeyCount(), bytes.size()) << c.what;
                for (size_t k = 0; k < curve->curve.GetKeyCount(); ++k)
                {
                    EXPECT_FALSE(std::isnan(curve->curve.GetKey(k).time)) << c.what;
                    EXPECT_FALSE(std::isnan(curve->curve.GetKey(k).value)) << c.what;
                }
            }
        }
    }
}

TEST(ParticleSystemCorruption, AGradientWithMoreThanEightKeysKeepsEight)
{
    SettingsNode source = CurveNode();
    Bytes bytes = Write(source);
    TypeTree tree;
    Generate(source, tree);
    // The gradient's two key counts are the bytes after its 16 times and mode: both 2 by default.
    const uint8_t counts[2] = {2, 2};
    // The size stands for "not found" until the scan succeeds, as in Find.
    size_t at = bytes.size();
    const int32_t blend = 0;
    // Six bytes are compared at each step: four zero bytes for the mode, then 2 and 2. Matching
    // the mode as well makes a chance hit on two small bytes less likely, and the first match
    // wins.
    for (size_t i = 0; i + 6 <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &blend, 4) == 0 && std::memcmp(bytes.data() + i + 4, counts, 2) == 0)
        {
            at = i + 4;
            break;
        }
    ASSERT_LT(at, bytes.size());
    // Both counts exceed the limit of eight, one by far and one by a single key, so a bound that
    // is off by one shows up as well.
    bytes[at] = 200;
    bytes[at + 1] = 9;
    for (int checked = 0; checked < 2; ++checked)
    {
        LogCapture capture;
        SettingsNode read;
        // The returned bool is dropped because the test is about how many keys the gradient holds
        // afterwards.
        checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read);
        const Gradient* gradient = read.modules.initial.startColor.FindMaxGradient();
        ASSERT_NE(gradient, nullptr);
        EXPECT_LE(gradient->GetNumColorKeys(), Gradient::kMaxKeys);
        EXPECT_LE(gradient->GetNumAlphaKeys(), Gradient::kMaxKeys);
    }
}

// Each proper prefix is tried, from the empty stream to one byte short; the full length is left
// out because that stream is complete.
TEST(ParticleSystemCorruption, AStreamCutAtEveryByteIsRefused)
{
    SettingsNode source = CurveNode();
    source.modules.emission.GetEmissionData().m_BurstCount = 3;
    const Bytes good = Write(source);
    TypeTree tree;
    Generate(source, tree);
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        // The cast gives the iterator arithmetic a signed offset.
        const Bytes bytes(good.begin(), good.begin() + long(cut));
        LogCapture capture;
        SettingsNode plain, checked;
        EXPECT_FALSE(ReadBinary(bytes, plain)) << cut;
        EXPECT_FALSE(ReadChecked(tree, bytes, checked)) << cut;
        // A refused read may already have filled some fields, so the limits must hold for a
        // half-read node too: no more than 8 bursts and a length of at least 0.05.
        EXPECT_LE(plain.modules.emission.GetEmissionData().m_BurstCount, 8);
        EXPECT_GE(checked.state.lengthInSec, 0.05f);
    }
}

TEST(ParticleSystemCorruption, DamagedNoiseAndForceSettingsAreKeptInRange)
{
    SettingsNode source;
    // These values are what the byte runs below look for; changing one here means changing its run
    // as well. The single list entry is what makes the stored count 1.
    source.modules.noise.octaves = 3;
    source.modules.noise.quality = 1;
    source.modules.externalForces.influenceFilter = 1;
    source.modules.externalForces.influenceList.push_back(PPtr<ParticleSystemForceField>::FromInstanceID(0));
    const Bytes good = Write(source);
    TypeTree tree;
    Generate(source, tree);
    // The noise module's octaves (3) are followed by its weight 0.5, its scale 2 and quality 1.
    const int32_t octaveRun[4] = {3, 0x3F000000, 0x40000000, 1};
    // Four consecutive words are matched because a lone 3 could turn up elsewhere in the stream.
    const size_t octaves = Find(good, octaveRun, sizeof(octaveRun));
    ASSERT_LT(octaves, good.size());
    // The external forces' filter (1) is followed by the mask (all layers) and the list's count.
    const int32_t filterRun[3] = {1, -1, 1};
    const size_t filter = Find(good, filterRun, sizeof(filterRun));
    ASSERT_LT(filter, good.size());
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        bool refused;
    };
    // Offsets count in four-byte words from the start of a run: octaves + 8 is the scale, octaves
    // + 12 the quality, and filter + 8 the list count.
    const Case cases[] = {
        {"octaves far above four", octaves, 1000000, false},
        {"negative octaves", octaves, -9, false},
        {"quality past the three dimensions", octaves + 12, 77, false},
        {"NaN octave scale", octaves + 8, 0x7FC00000, false},
        {"filter out of range", filter, 9, false},
        {"list count past the data", filter + 8, 100000000, true},
        {"negative list count", filter + 8, -3, true},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        for (int checked = 0; checked < 2; ++checked)
        {
            LogCapture capture;
            SettingsNode read;
            const bool ok = checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read);
            if (c.refused)
            {
                EXPECT_FALSE(ok) << c.what;
            }
            // These limits apply to refused reads as well. Octaves stored as 1000000 or -9 must
            // both come back within 1 to 4, and a quality of 77 within 0 to 2.
            const NoiseModule& noise = read.modules.noise;
            EXPECT_GE(noise.octaves, 1) << c.what;
            EXPECT_LE(noise.octaves, 4) << c.what;
            EXPECT_GE(noise.quality, 0) << c.what;
            EXPECT_LE(noise.quality, 2) << c.what;
            const ExternalForcesModule& forces = read.modules.externalForces;
            EXPECT_GE(forces.influenceFilter, 0) << c.what;
            EXPECT_LE(forces.influenceFilter, 2) << c.what;
            EXPECT_LE(forces.influenceList.size(), bytes.size()) << c.what;
        }
    }
}

TEST(ParticleSystemCorruption, SubEmitterListsAndModuleValuesOutOfRangeAreRefusedOrClamped)
{
    SettingsNode source;
    SubModule& sub = source.modules.sub;
    sub.enabled = true;
    // The list is sized before its first entry is marked, since the marker needs an existing
    // element.
    sub.ResizeSubEmitters(2);
    // Markers that find the list's count and the entries' type and probability in the stream.
    sub.subEmitters[0].properties = 0x5EB0;
    source.modules.trigger.inside = kParticleTriggerCallback;
    source.modules.trail.ribbonCount = 0x7A11;
    const Bytes good = Write(source);
    TypeTree tree;
    Generate(source, tree);
    const int32_t marker = 0x5EB0;
    const size_t properties = Find(good, &marker, 4);
    ASSERT_LT(properties, good.size());
    // Entry: file ID, path ID (8), type, properties, probability; the count comes before it.
    const size_t count = properties - 4 - 8 - 4 - 4;
    // Worked offsets: with properties at 100, the count is at 80, the file ID at 84, the path ID
    // at 88, the type at 96 and the probability at 104. The entry ends at 108, so it takes 24
    // bytes.
    const size_t type = properties - 4;
    const size_t probability = properties + 4;
    const int32_t ribbons = 0x7A11;
    const size_t ribbonCount = Find(good, &ribbons, 4);
    ASSERT_LT(ribbonCount, good.size());
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
        bool refused;
    };
    const float high = 7.5f;
    int32_t highBits;
    std::memcpy(&highBits, &high, 4);
    // The second count defeats a check that merely compares entries with remaining bytes. If 1000
    // bytes follow the count, it asks for 500 entries, which is below 1000, yet at 24 bytes each
    // just 41 fit.
    const Case cases[] = {
        {"entry count past the data", count, 1000000, true},
        // The bytes after it could hold that many entries only at a byte or two each.
        {"entry count the rest holds only at two bytes an entry", count,
         static_cast<int32_t>((good.size() - count - 4) / 2), true},
        {"negative entry count", count, -2, true},
        {"type out of range", type, 9, false},
        {"probability above 1", probability, highBits, false},
        {"no ribbons", ribbonCount, 0, false},
    };
    for (const Case& c : cases)
    {
        Bytes bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        for (int checked = 0; checked < 2; ++checked)
        {
            LogCapture capture;
            SettingsNode read;
            const bool ok = checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read);
            if (c.refused)
            {
                EXPECT_FALSE(ok) << c.what;
            }
            // Dividing by the 24-byte entry size gives the largest number of entries the whole
            // stream could hold.
            EXPECT_LE(read.modules.sub.subEmitters.size(), bytes.size() / 24) << c.what;
            for (const SubEmitterData& entry : read.modules.sub.subEmitters)
            {
                EXPECT_GE(entry.type, 0) << c.what;
                EXPECT_LE(entry.type, 4) << c.what;
                EXPECT_LE(entry.emitProbability, 1.0f) << c.what;
            }
            EXPECT_GE(read.modules.trail.ribbonCount, 1) << c.what;
            EXPECT_LE(read.modules.trigger.inside, 2) << c.what;
        }
    }
}
} // namespace

// This test sits outside the unnamed namespace but still sees SettingsNode, and the particle_test
// helpers through the using-directive inside it.
TEST(ParticleSystemCorruption, OutOfRangeLifetimeModuleFieldsReadBackInRange)
{
    // Each case puts one stored value out of its range; the writer stores it as it was and both
    // readers keep it in range.
    struct Case
    {
        const char* what;
        // Plain function pointers, so the lambdas in the table must not capture anything.
        void (*damage)(ParticleSystemModules&);
        bool (*inRange)(const ParticleSystemModules&);
    };
    // The predicates compare floats exactly, which works because the expected limits 0, 1 and
    // 100000 have exact float values. Range components are limited one by one: (1, -5) must become
    // (1, 0), with no swap to put the smaller first.
    const Case cases[] = {
        {"dampen above 1", [](ParticleSystemModules& m) { m.clampVelocity.dampen = 5.0f; },
         [](const ParticleSystemModules& m) { return m.clampVelocity.dampen == 1.0f; }},
        {"dampen below 0", [](ParticleSystemModules& m) { m.clampVelocity.dampen = -1.0f; },
         [](const ParticleSystemModules& m) { return m.clampVelocity.dampen == 0.0f; }},
        {"negative speed limit", [](ParticleSystemModules& m) { m.clampVelocity.magnitude.Reset(kMinMaxStateTwoScalars, -2.0f); },
         [](const ParticleSystemModules& m) {
             // In two-scalar mode both ends of the limit have to be raised to 0, not just the
             // upper one.
             return m.clampVelocity.magnitude.scalar == 0.0f && m.clampVelocity.magnitude.minScalar == 0.0f;
         }},
        {"huge drag", [](ParticleSystemModules& m) { m.clampVelocity.drag.Reset(kMinMaxStateScalar, 2e5f); },
         [](const ParticleSystemModules& m) { return m.clampVelocity.drag.scalar == 100000.0f; }},
        {"colour-by-speed range below 0", [](ParticleSystemModules& m) { m.colorBySpeed.range = Vector2f(-3.0f, 5.0f); },
         [](const ParticleSystemModules& m) { return m.colorBySpeed.range == Vector2f(0.0f, 5.0f); }},
        {"size-by-speed range below 0", [](ParticleSystemModules& m) { m.sizeBySpeed.range = Vector2f(-3.0f, 5.0f); },
         [](const ParticleSystemModules& m) { return m.sizeBySpeed.range == Vector2f(0.0f, 5.0f); }},
        {"rotation-by-speed range below 0", [](ParticleSystemModules& m) { m.rotationBySpeed.range = Vector2f(1.0f, -5.0f); },
         [](const ParticleSystemModules& m) { return m.rotationBySpeed.range == Vector2f(1.0f, 0.0f); }},
        {"inherit mode 7", [](ParticleSystemModules& m) { m.inheritVelocity.m_Mode = 7; },
         [](const ParticleSystemModules& m) { return m.inheritVelocity.m_Mode == 1; }},
        {"huge inherited share", [](ParticleSystemModules& m) { m.inheritVelocity.m_Curve.Reset(kMinMaxStateScalar, -3e5f); },
         [](const ParticleSystemModules& m) { return m.inheritVelocity.m_Curve.scalar == -100000.0f; }},
        {"custom data count 0 and mode 9", [](ParticleSystemModules& m) {
             // Two unrelated fields are damaged at once: a count of 0 must rise to 1 and a mode of
             // 9 must fall to 2.
             m.customData.vectorComponentCount[1] = 0;
             m.customData.mode[0] = 9;
         },
         [](const ParticleSystemModules& m) {
             return m.customData.vectorComponentCount[1] == 1 && m.customData.mode[0] == 2;
         }},
    };
    for (const Case& c : cases)
    {
        SettingsNode source;
        c.damage(source.modules);
        TypeTree tree;
        Generate(source, tree);
        // The damage is applied again so that the stream carries the bad value whatever the
        // Generate call has done to source.
        c.damage(source.modules);
        const Bytes bytes = Write(source);
        for (int checked = 0; checked < 2; ++checked)
        {
            SettingsNode read;
            // Unlike a bad count, an out-of-range value here must not fail the read. The assertion
            // stops the test at a failure, since the range check would then judge a node that was
            // not fully read.
            ASSERT_TRUE(checked ? ReadChecked(tree, bytes, read) : ReadBinary(bytes, read)) << c.what;
            EXPECT_TRUE(c.inRange(read.modules)) << c.what << (checked ? " (checked)" : " (plain)");
        }
    }
}
