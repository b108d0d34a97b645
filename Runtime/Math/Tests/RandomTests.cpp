/*
 * Checks the scalar xorshift generator, its four-lane SIMD counterpart and the shared global
 * generator. The scalar tests come first: seeding, the raw word sequence, then the float, range
 * and geometric samples built on those words. The SIMD tests rely on that and use scalar
 * generators as the expected result, one for each lane. Several tests run two generators from the
 * same seed side by side, so a sampler that consumed a different number of steps would put them
 * out of step.
 */
#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <set>
#include "Runtime/Math/Random.h"
#include "Runtime/Math/RandomEntropy.h"
#include "Runtime/Math/RandomSimd.h"

namespace
{
// A generator whose next step returns word: with x = 0 the step gives w ^ (w >> 19), which
// w = word ^ (word >> 19) inverts (19 exceeds half the width).
Rand GeneratorWhoseNextWordIs(uint32_t word)
{
    Rand r(0);
    r.x = 0;
    r.y = 0;
    r.z = 0;
    // For word 0x7FFFFF the shift gives 15, so w is 0x7FFFF0; the step computes 0x7FFFF0 ^ 15 and
    // returns 0x7FFFFF. Only this next word is controlled.
    r.w = word ^ (word >> 19);
    return r;
}
} // namespace

TEST(Rand, SeedExpansion)
{
    // Each state word is the previous one times 1812433253 plus 1, modulo 2^32, so seed 0 expands
    // to 0, 1, 1812433254 and so on.
    Rand r(0);
    EXPECT_EQ(0u, r.x);
    EXPECT_EQ(1u, r.y);
    EXPECT_EQ(1812433254u, r.z);
    EXPECT_EQ(static_cast<uint32_t>(1812433254u * 1812433253u + 1u), r.w);
    r.SetSeed(12345);
    EXPECT_EQ(12345u, r.x);
    EXPECT_EQ(static_cast<uint32_t>(12345u * 1812433253u + 1u), r.y);
}

TEST(Rand, ReferenceSequence)
{
    // The xorshift128 step computed independently for seed 0 and seed 42.
    struct Case
    {
        uint32_t seed;
        uint32_t words[6];
    };
    auto reference = [](uint32_t seed, uint32_t* out, int count)
    {
        // Computed in 64 bits, with a mask back to 32 wherever a product or left shift can carry
        // past them.
        uint64_t s[4];
        s[0] = seed;
        for (int i = 1; i < 4; ++i)
            s[i] = (s[i - 1] * 1812433253ull + 1ull) & 0xFFFFFFFFull;
        for (int i = 0; i < count; ++i)
        {
            // The oldest word must be mixed into t before the three moves below overwrite it.
            uint64_t t = (s[0] ^ (s[0] << 11)) & 0xFFFFFFFFull;
            s[0] = s[1];
            s[1] = s[2];
            s[2] = s[3];
            s[3] = (s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8)) & 0xFFFFFFFFull;
            out[i] = static_cast<uint32_t>(s[3]);
        }
    };
    for (uint32_t seed : {0u, 1u, 42u, 0xFFFFFFFFu})
    {
        uint32_t expected[8];
        reference(seed, expected, 8);
        Rand r(seed);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(expected[i], r.Get()) << "seed " << seed << " step " << i;
    }
    // Fixed values, so that a change of the seeding rule shows too.
    const Case fixed[] = {
        {0, {0x714ac516, 0x714ac336, 0x215638c0, 0x06621ce6, 0x21270b49, 0x06532f28}},
        {42, {0xf3001c1b, 0xae3578fa, 0x6556926b, 0x9c365c9b, 0x6f256bc2, 0x6ad23c74}},
    };
    for (const Case& c : fixed)
    {
        Rand r(c.seed);
        for (uint32_t word : c.words)
            EXPECT_EQ(word, r.Get()) << "seed " << c.seed;
    }
}

TEST(Rand, FloatMappingEnds)
{
    // The low 23 bits are multiplied by 2^-23 * (1 + 2^-23). The largest input gives 1 - 2^-46,
    // which rounds to exactly 1, so both ends of [0, 1] can be reached.
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0));
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0x7FFFFF));
    EXPECT_EQ(1.0f, Rand::GetFloatFromInt(0xFF7FFFFF)); // only the low 23 bits count
    EXPECT_EQ(0.0f, Rand::GetFloatFromInt(0x00800000));
    EXPECT_EQ(static_cast<float>(0x400000) * std::bit_cast<float>(0x34000001u), Rand::GetFloatFromInt(0x400000));

    Rand r(7);
    for (int i = 0; i < 10000; ++i)
    {
        const float f = r.GetFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Rand, RangeEnds)
{
    // The float weights the first bound, not the second: a word mapping to 0 returns the maximum,
    // 5, and one mapping to 1 returns the minimum, 2.
    Rand low = GeneratorWhoseNextWordIs(0);
    EXPECT_EQ(5.0f, low.Range(2.0f, 5.0f));
    Rand high = GeneratorWhoseNextWordIs(0x7FFFFF);
    EXPECT_EQ(2.0f, high.Range(2.0f, 5.0f));
}

TEST(Rand, RangeInt)
{
    Rand r(99);
    // An empty range must not consume a word, or the later samples of a seeded sequence would
    // shift.
    const Rand before = r;
    EXPECT_EQ(3, r.RangeInt(3, 3));
    EXPECT_EQ(before.x, r.x); // no step
    EXPECT_EQ(before.w, r.w);

    std::set<int32_t> seenUp;
    std::set<int32_t> seenDown;
    for (int i = 0; i < 2000; ++i)
    {
        const int32_t up = r.RangeInt(2, 5);
        ASSERT_GE(up, 2);
        ASSERT_LT(up, 5);
        seenUp.insert(up);
        // With swapped bounds the first argument is still the inclusive one: (5, 2) yields 3, 4
        // and 5.
        const int32_t down = r.RangeInt(5, 2);
        ASSERT_GT(down, 2);
        ASSERT_LE(down, 5);
        seenDown.insert(down);
    }
    EXPECT_EQ((std::set<int32_t>{2, 3, 4}), seenUp);
    EXPECT_EQ((std::set<int32_t>{3, 4, 5}), seenDown);

    // The full range of int32 does not overflow.
    for (int i = 0; i < 100; ++i)
    {
        // The span is 2^32 - 1, which fits uint32 but not int32.
        const int32_t v = r.RangeInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(v, INT32_MAX);
    }

    Rand a(5);
    Rand b(5);
    const uint32_t word = b.Get();
    // The sum is unsigned and wraps: a remainder of 3 gives 2^32 - 7, which the cast turns into
    // -7.
    EXPECT_EQ(static_cast<int32_t>(-10 + word % 20u), a.RangeInt(-10, 10));
}

TEST(Rand, GeometricSamples)
{
    Rand r(1234);
    for (int i = 0; i < 5000; ++i)
    {
        const Vector3f p = r.InsideUnitSphere();
        ASSERT_LE(p.x * p.x + p.y * p.y + p.z * p.z, 1.0001f);
        float x, y;
        r.InsideUnitCircle(x, y);
        ASSERT_LE(x * x + y * y, 1.0001f);
    }

    // The sphere sample from three known steps.
    Rand a(77);
    Rand b(77);
    // The first step sets the height, the second the angle about z and the third the radius. The
    // cube root spreads points evenly through the volume instead of crowding them at the centre.
    const float fa = Rand::GetFloatFromInt(b.Get());
    const float fb = Rand::GetFloatFromInt(b.Get());
    const float fc = Rand::GetFloatFromInt(b.Get());
    const float phi = (1.0f - fb) * 6.2831855f;
    const float h = 1.0f - 2.0f * fa;
    const float rad = std::pow(fc, 0.33333334f);
    const float rho = std::sqrt(1.0f - h * h);
    const Vector3f p = a.InsideUnitSphere();
    EXPECT_FLOAT_EQ(rho * std::cos(phi) * rad, p.x);
    EXPECT_FLOAT_EQ(rho * std::sin(phi) * rad, p.y);
    EXPECT_FLOAT_EQ(h * rad, p.z);
    EXPECT_EQ(a.w, b.w); // three steps taken
}

TEST(SimdRandom, LanesFollowScalarGenerators)
{
    SimdRandom simd(1000);
    // Lane i is seeded with the base seed plus 367 * i.
    Rand lanes[4] = {Rand(1000), Rand(1367), Rand(1734), Rand(2101)};
    for (int step = 0; step < 16; ++step)
    {
        uint32_t words[4];
        simd.Get(words);
        for (int lane = 0; lane < 4; ++lane)
            EXPECT_EQ(lanes[lane].Get(), words[lane]) << "lane " << lane << " step " << step;
    }
    // Continues from the same states, so one SIMD float call must also advance each lane by one
    // step.
    float floats[4];
    simd.GetFloat(floats);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(lanes[lane].GetFloat(), floats[lane]);
}

TEST(SimdRandom, SeedsThreeHundredSixtySevenApartShareThreeLanes)
{
    // The lanes of a start from 500, 867, 1234 and 1601, those of b from 867, 1234, 1601 and 1968.
    SimdRandom a(500);
    SimdRandom b(500 + 367);
    for (int step = 0; step < 8; ++step)
    {
        uint32_t wa[4];
        uint32_t wb[4];
        a.Get(wa);
        b.Get(wb);
        for (int lane = 0; lane < 3; ++lane)
            EXPECT_EQ(wa[lane + 1], wb[lane]);
        EXPECT_NE(wa[0], wb[3]);
    }
}

TEST(GlobalRandom, CreatedByStartupAndSeededRandomly)
{
    Rand* global = GetGlobalRandom();
    ASSERT_NE(nullptr, global);
    // An all-zero state is a fixed point of xorshift: each step would return 0.
    EXPECT_NE(0u, global->x | global->y | global->z | global->w);
    const uint32_t a = global->Get();
    const uint32_t b = global->Get();
    EXPECT_NE(a, b);
}

TEST(GlobalRandom, EntropyFallbackDiffersBetweenCalls)
{
    // Both start from the same state, so a difference can only come from the fill.
    Rand a(0);
    Rand b(0);
    FillRandomStateFromEntropy(a);
    FillRandomStateFromEntropy(b);
    EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
    Rand c(0);
    FillRandomState(c, true);
    EXPECT_NE(0u, c.x | c.y | c.z | c.w);
}
