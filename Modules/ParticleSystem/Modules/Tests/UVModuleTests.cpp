// The texture-sheet module: its stored form's clamps and legacy row switch, and the frame values
// its kernels give in the lifetime, speed and frame-rate modes, the single-row placements and the
// render-time pass that runs them.
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <vector>
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModules.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
using namespace particle_test;

// A buffer of count particles (and its padding lanes) at rest, age 0, lifetime 1 s.
struct SheetParticles
{
    explicit SheetParticles(size_t count)
    {
        buffer.Reserve(32);
        buffer.Resize(count);
        for (size_t i = 0; i < 32; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                buffer.velocity[axis].data()[i] = 0.0f;
                buffer.animatedVelocity[axis].data()[i] = 0.0f;
            }
            buffer.agePercent.data()[i] = 0.0f;
            buffer.invStartLifetime.data()[i] = 1.0f;
            buffer.randomSeed.data()[i] = uint32_t(1000 + i * 7919);
            buffer.color.data()[i] = 0xFFFFFFFFu;
        }
    }
    void SetSpeed(size_t i, float speed) { buffer.velocity[0].data()[i] = speed; }

    std::vector<float> Run(const UVModule& m, int32_t meshCount = 0)
    {
        std::vector<float> out(32, -1.0f);
        m.Update(buffer, out.data(), meshCount);
        return out;
    }
    ParticleBuffer buffer;
};

TEST(UVModuleStoredForm, OutOfRangeStoredValuesLoadClamped)
{
    UVModule written;
    written.mode = 5;
    written.timeMode = -3;
    written.rowMode = 7;
    written.tilesX = 0;
    written.fps = 0.0f;
    written.animationType = -2;
    written.speedRange = Vector2f(-1.0f, 4.0f);
    written.frameOverTime.Reset(kMinMaxStateScalar, 1.5f);
    written.startFrame.Reset(kMinMaxStateScalar, -1.0f);
    written.cycles = 1e9f;
    // The writer stores the values as they were.
    BinaryWrite writer;
    writer.Transfer(written, "Base");
    const Bytes bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    TypeTree tree;
    Generate(written, tree);
    UVModule plain, checked;
    ASSERT_TRUE(ReadBinary(bytes, plain));
    ASSERT_TRUE(ReadChecked(tree, bytes, checked));
    for (const UVModule* m : {&plain, &checked})
    {
        EXPECT_EQ(1, m->mode);
        EXPECT_EQ(0, m->timeMode);
        EXPECT_EQ(2, m->rowMode);
        EXPECT_EQ(1, m->tilesX);
        EXPECT_EQ(0, m->animationType);
        EXPECT_FLOAT_EQ(0.0001f, m->fps);
        EXPECT_FLOAT_EQ(100000.0f, m->cycles);
        EXPECT_EQ(0.0f, m->speedRange.x);
        EXPECT_EQ(4.0f, m->speedRange.y);
        EXPECT_FLOAT_EQ(0.9999f, m->frameOverTime.scalar);
        EXPECT_EQ(0.0f, m->startFrame.scalar);
    }
}

// The first stored version chose the row with a bool after the flips.
struct LegacyUVModule : UVModule
{
    bool randomRow = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        UVModule::Transfer(transfer);
        transfer.Transfer(randomRow, "randomRow");
    }
};

TEST(UVModuleStoredForm, VersionOneTakesTheRowModeFromItsRandomRowSwitch)
{
    struct Case
    {
        bool withField, randomRow;
        int32_t expected;
    };
    for (const Case c : {Case{true, false, 0}, Case{true, true, 1}, Case{false, false, 1}})
    {
        TypeTree tree;
        Bytes bytes;
        LegacyUVModule legacy;
        legacy.rowMode = 2;
        legacy.randomRow = c.randomRow;
        if (c.withField)
        {
            Generate(legacy, tree);
            bytes = Write(legacy);
        }
        else
        {
            UVModule plain;
            plain.rowMode = 2;
            Generate(plain, tree);
            bytes = Write(plain);
        }
        SetStoredVersion(tree, "UVModule", 1);
        UVModule read;
        ASSERT_TRUE(ReadChecked(tree, bytes, read));
        EXPECT_EQ(c.expected, read.rowMode) << c.withField << " " << c.randomRow;
    }
}

TEST(UVModuleStoredForm, DefaultsKeepOnlyTheFirstSprite)
{
    UVModule m;
    m.sprites.resize_initialized(3);
    m.sprites[0].sprite = PPtr<Object>::FromInstanceID(42);
    m.sprites[1].sprite = PPtr<Object>::FromInstanceID(43);
    m.SetDefaults();
    ASSERT_EQ(1u, m.sprites.size());
    EXPECT_EQ(42, m.sprites[0].sprite.GetInstanceID());
}

TEST(UVModuleKernels, TheDefaultSheetEndsOnItsLastFrameAndTwoCyclesWrap)
{
    UVModule m;
    SheetParticles p(3);
    p.buffer.agePercent.data()[0] = 0.0f;
    p.buffer.agePercent.data()[1] = 100.0f;
    p.buffer.agePercent.data()[2] = 75.0f;
    std::vector<float> out = p.Run(m);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.9999f, out[1]); // 0.99989998 in single precision, never a wrap to 0
    EXPECT_FLOAT_EQ(0.75f * 0.9999f, out[2]);

    m.cycles = 2.0f;
    out = p.Run(m);
    EXPECT_NEAR(0.49985f, out[2], 1e-5f);
    EXPECT_NEAR(0.9998f, out[1], 1e-5f);
}

TEST(UVModuleKernels, ConstantsFillEveryLaneWithOneValue)
{
    UVModule m;
    m.frameOverTime.Reset(kMinMaxStateScalar, 0.25f);
    m.startFrame.Reset(kMinMaxStateScalar, 0.5f);
    m.cycles = 3.0f;
    SheetParticles p(5);
    const std::vector<float> out = p.Run(m);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(0.25f, out[i]) << i;
    EXPECT_EQ(-1.0f, out[8]); // nothing past the last group
}

TEST(UVModuleKernels, TwoConstantsDrawOncePerParticleAndTheStartIsReadAtBirth)
{
    UVModule m;
    m.frameOverTime.Reset(kMinMaxStateTwoScalars, 0.6f);
    m.frameOverTime.minScalar = 0.2f;
    SheetParticles p(1);
    const uint32_t seed = p.buffer.randomSeed[0];
    const float r = ParticleRandom01(seed + 0x13740583u);
    const float expected = 0.2f + r * (0.6f - 0.2f);
    for (float age : {0.0f, 40.0f, 99.0f})
    {
        p.buffer.agePercent.data()[0] = age;
        EXPECT_FLOAT_EQ(expected, p.Run(m)[0]) << age;
    }

    // A start curve that rises over the lifetime: only its value at time 0 counts.
    UVModule rising;
    rising.frameOverTime.Reset(kMinMaxStateScalar, 0.25f);
    rising.startFrame.Reset(kMinMaxStateCurve, 0.5f);
    for (bool optimized : {true, false})
    {
        rising.startFrame.SetOptimized(optimized);
        for (float age : {0.0f, 80.0f})
        {
            p.buffer.agePercent.data()[0] = age;
            EXPECT_FLOAT_EQ(0.25f, p.Run(rising)[0]) << optimized << " " << age;
        }
    }
}

TEST(UVModuleKernels, ASingleRowPlacesThePositionInsideItsRow)
{
    struct Case
    {
        int32_t rowMode, rowIndex, meshCount, meshIndex;
        uint32_t seed;
        float expected;
    };
    // Tiles 4 × 4, the position 0.5 inside the row: each row covers a quarter of the sheet.
    const Case cases[] = {
        {0, 2, 0, -1, 1, 0.625f},      // the row rowIndex
        {0, -1, 0, -1, 1, 0.125f},     // below the first row: the first
        {0, 9, 0, -1, 1, 0.875f},      // past the last row: the last
        {1, 0, 0, -1, 148879, 0.875f}, // a random-row draw of exactly 1: the last row
        {2, 0, 3, 7, 1, 0.625f},       // mesh index 7 of 3 meshes: clamped to 2, row floor(4 × 2/3) = 2
        {2, 0, 0, 7, 1, 0.125f},       // no meshes: the first row
    };
    for (const Case& c : cases)
    {
        UVModule m;
        m.frameOverTime.Reset(kMinMaxStateScalar, 0.5f);
        m.animationType = 1;
        m.tilesX = m.tilesY = 4;
        m.rowMode = c.rowMode;
        m.rowIndex = c.rowIndex;
        SheetParticles p(1);
        p.buffer.randomSeed.data()[0] = c.seed;
        p.buffer.EnableMeshIndex();
        p.buffer.meshIndex.data()[0] = c.meshIndex;
        EXPECT_FLOAT_EQ(c.expected, p.Run(m, c.meshCount)[0]) << c.rowMode << " " << c.rowIndex;
    }
    ASSERT_EQ(1.0f, ParticleRandom01(148879u + 0xAF502044u));

    // Without an index of its own a particle's mesh comes from its seed, modulo the mesh count.
    UVModule m;
    m.frameOverTime.Reset(kMinMaxStateScalar, 0.0f);
    m.animationType = 1;
    m.tilesX = m.tilesY = 4;
    m.rowMode = 2;
    SheetParticles p(4);
    p.buffer.EnableMeshIndex();
    const std::vector<float> out = p.Run(m, 3);
    const std::array<int32_t, 4> meshes = GetParticleMeshIndices4(3, p.buffer, 0);
    for (size_t i = 0; i < 4; ++i)
    {
        const uint32_t k = p.buffer.randomSeed[i] + 0xBC524E5Fu;
        const uint32_t w = k * 1790253981u + 1900727103u, s = k ^ (k << 11);
        EXPECT_EQ(int32_t((w ^ (w >> 19) ^ s ^ (s >> 8)) % 3u), meshes[i]);
        EXPECT_FLOAT_EQ(std::floor(4.0f * (float(meshes[i]) / 3.0f)) * 0.25f, out[i]) << i;
    }
}

TEST(UVModuleKernels, SpritesAndTheWholeSheetGiveTheSameValues)
{
    for (int32_t timeMode : {0, 1, 2})
    {
        UVModule sheet;
        sheet.timeMode = timeMode;
        sheet.tilesX = 3;
        sheet.tilesY = 2;
        sheet.startFrame.Reset(kMinMaxStateTwoScalars, 0.7f);
        sheet.startFrame.minScalar = 0.1f;
        UVModule sprites;
        sprites.timeMode = timeMode;
        sprites.tilesX = 3;
        sprites.tilesY = 2;
        sprites.startFrame = sheet.startFrame;
        sprites.mode = 1;
        SheetParticles p(6);
        for (size_t i = 0; i < 6; ++i)
        {
            p.buffer.agePercent.data()[i] = float(i) * 17.0f;
            p.SetSpeed(i, float(i) * 0.2f);
        }
        EXPECT_EQ(p.Run(sheet), p.Run(sprites)) << timeMode;
    }
}

TEST(UVModuleKernels, TheSpeedModeMapsTheSpeedRangeOntoTheSheet)
{
    struct Case
    {
        float low, high, cycles, start, speed, expected;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 1.0f, 0.99999899f},  // the top of the range: the last frame, not 0
        {0, 1, 1, 0, 7.0f, 0.99999899f},  // above it: the same
        {0, 10, 2, 0, 5.0f, 0.99999899f}, // half the range, two cycles
        {0, 1, 1, 0.3f, 0.0f, 0.3f},      // at rest: the start value
        {2, 2, 1, 0.3f, 2.0f, 0.3f},      // a range of one speed: at it or below, the start value
        {2, 2, 1, 0.0f, 2.5f, 0.99999899f},
    };
    for (const Case& c : cases)
    {
        UVModule m;
        m.timeMode = 1;
        m.speedRange = Vector2f(c.low, c.high);
        m.cycles = c.cycles;
        m.startFrame.Reset(kMinMaxStateScalar, c.start);
        m.frameOverTime.Reset(kMinMaxStateScalar, 0.5f); // not read in this mode
        m.fps = 7.0f;                                    // nor this
        SheetParticles p(1);
        p.SetSpeed(0, c.speed);
        EXPECT_FLOAT_EQ(c.expected, p.Run(m)[0]) << c.low << ".." << c.high << " at " << c.speed;
    }
}

TEST(UVModuleKernels, TheFrameRateModeFollowsTheAgeInSeconds)
{
    UVModule m;
    m.timeMode = 2;
    m.fps = 30.0f;
    m.tilesX = m.tilesY = 4;
    m.cycles = 5.0f; // not read in this mode
    SheetParticles p(3);
    p.buffer.agePercent.data()[0] = 50.0f;  // 0.5 s of 1 s
    p.buffer.agePercent.data()[1] = 200.0f; // 2 s: x = 3.75 wraps
    p.buffer.invStartLifetime.data()[2] = 0.25f;
    p.buffer.agePercent.data()[2] = 25.0f; // 1 s of 4 s
    const std::vector<float> out = p.Run(m);
    EXPECT_FLOAT_EQ(0.9375f, out[0]);
    EXPECT_FLOAT_EQ(0.75f, out[1]);
    EXPECT_FLOAT_EQ(0.875f, out[2]);
}

TEST(UVModuleKernels, AValueThatRoundsToOneStaysOnTheLastFrame)
{
    // A start curve a hair below zero at birth: x - floor(x) rounds up to exactly 1.
    for (int32_t animationType : {0, 1})
    {
        UVModule m;
        m.tilesX = m.tilesY = 4;
        m.animationType = animationType;
        m.rowMode = 0;
        m.rowIndex = 3;
        m.frameOverTime.Reset(kMinMaxStateScalar, 0.0f);
        m.startFrame.Reset(kMinMaxStateCurve, 1.0f);
        Keyframe keys[2] = {Keyframe(0.0f, -1e-9f), Keyframe(1.0f, 0.5f)};
        m.startFrame.GetMaxCurve().curve.Assign(keys, keys + 2);
        m.startFrame.RebuildOptimized();
        SheetParticles p(1);
        const float value = p.Run(m)[0];
        EXPECT_LT(value, 1.0f) << animationType;
        EXPECT_EQ(15, int(value * 16.0f)) << animationType;
    }
}

TEST(UVModuleKernels, TheRenderTimePassCopiesConvertsAndFillsTheFrames)
{
    ParticleSystemModules modules(kMemParticles);
    SheetParticles p(2);
    p.buffer.color.data()[0] = 0x80FF8000u; // r 0, g 128, b 255, a 128
    p.buffer.color.data()[1] = 0xFF0A0A0Au;
    p.buffer.agePercent.data()[1] = 50.0f;
    uint32_t colors[4] = {};
    float frames[4] = {-1, -1, -1, -1};
    ParticleRenderTimeOutput output{colors, frames};
    ParticleSystem::RenderTimePass(modules, p.buffer, output, false, 0);
    EXPECT_EQ(0x80FF8000u, colors[0]);
    EXPECT_EQ(-1.0f, frames[0]); // the sheet is off

    modules.uv.enabled = true;
    ParticleSystem::RenderTimePass(modules, p.buffer, output, true, 0);
    // 128 is 0.2158 linear (55); 10 is in the straight part (0.77, 1); alpha stays.
    EXPECT_EQ(0x80FF3700u, colors[0]) << std::hex << colors[0];
    EXPECT_EQ(0xFF010101u, colors[1]) << std::hex << colors[1];
    EXPECT_FLOAT_EQ(0.5f * 0.9999f, frames[1]);
    // The stored colours are untouched.
    EXPECT_EQ(0x80FF8000u, p.buffer.color[0]);
}
} // namespace
