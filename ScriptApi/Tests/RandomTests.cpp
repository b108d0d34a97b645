// Random numbers of scripts, drawn from the engine's global generator: the xorshift step, the
// unit float with both ends included, the integer and float ranges with swapped bounds, and the
// number of steps each draw takes.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Runtime/Math/Random.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/Tests/MathTestHelpers.h"

using TevraEngine::Random;
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
class ScriptRandomTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Random = GetGlobalRandom();
        ASSERT_NE(m_Random, nullptr);
        m_Saved = *m_Random;
    }
    void TearDown() override { *m_Random = m_Saved; }

    void SetState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
    {
        m_Random->x = x;
        m_Random->y = y;
        m_Random->z = z;
        m_Random->w = w;
    }
    void ExpectState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
    {
        EXPECT_EQ(m_Random->x, x);
        EXPECT_EQ(m_Random->y, y);
        EXPECT_EQ(m_Random->z, z);
        EXPECT_EQ(m_Random->w, w);
    }

    Rand* m_Random = nullptr;
    Rand m_Saved;
};
} // namespace

TEST_F(ScriptRandomTest, OneStepOfTheReferenceState)
{
    SetState(1, 2, 3, 4);
    const float value = Random::get_value();
    ExpectState(2, 3, 4, 2061);
    // 2061 times the float one unit above 2^-23.
    EXPECT_EQ(Bits(value), Bits(2061.0f * FromBits(0x34000001)));
}

TEST_F(ScriptRandomTest, TheUnitFloatIncludesBothEnds)
{
    // x = 0 makes the step w ^ (w >> 19): 0x7FFFF0 gives 0x7FFFFF, all 23 low bits set.
    SetState(0, 0, 0, 0x7FFFF0);
    EXPECT_EQ(Random::get_value(), 1.0f);
    SetState(0, 0, 0, 0);
    EXPECT_EQ(Bits(Random::get_value()), 0u);
}

TEST_F(ScriptRandomTest, FloatRangeIsInclusiveAndMayRunBackwards)
{
    SetState(0, 0, 0, 0x7FFFF0); // unit float 1: min
    EXPECT_EQ(Random::Range(-3.0f, 8.0f), -3.0f);
    SetState(0, 0, 0, 0); // unit float 0: max
    EXPECT_EQ(Random::Range(-3.0f, 8.0f), 8.0f);
    SetState(0, 0, 0, 0);
    EXPECT_EQ(Random::Range(8.0f, -3.0f), -3.0f);

    // Equal bounds: that bound, and one step all the same.
    SetState(1, 2, 3, 4);
    EXPECT_EQ(Random::Range(5.0f, 5.0f), 5.0f);
    ExpectState(2, 3, 4, 2061);

    for (int i = 0; i < 2000; ++i)
    {
        const float value = Random::Range(10.0f, 2.0f);
        ASSERT_GE(value, 2.0f);
        ASSERT_LE(value, 10.0f);
        const float unit = Random::get_value();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}

TEST_F(ScriptRandomTest, IntegerRangeExcludesMaxAndHandlesSwappedBounds)
{
    SetState(1, 2, 3, 4);
    EXPECT_EQ(Random::RangeInt(5, 5), 5);
    ExpectState(1, 2, 3, 4);               // no step for equal bounds
    EXPECT_EQ(Random::RangeInt(0, 10), 1); // 2061 mod 10
    EXPECT_EQ(Random::RangeInt(10, 0), 5); // swapped: 10 minus the next draw (6175) modulo 10
    ExpectState(3, 4, 2061, 6175);

    bool sawMin = false;
    bool sawTop = false;
    for (int i = 0; i < 4000; ++i)
    {
        EXPECT_EQ(Random::RangeInt(0, 1), 0);
        EXPECT_EQ(Random::RangeInt(1, 0), 1);
        const int32_t forward = Random::RangeInt(-3, 4);
        ASSERT_GE(forward, -3);
        ASSERT_LT(forward, 4);
        sawMin = sawMin || forward == -3;
        const int32_t backward = Random::RangeInt(4, -3);
        ASSERT_GT(backward, -3);
        ASSERT_LE(backward, 4);
        sawTop = sawTop || backward == 4;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawTop);

    // The span is taken unsigned: the widest range does not overflow.
    for (int i = 0; i < 100; ++i)
    {
        const int32_t wide = Random::RangeInt(INT32_MIN, INT32_MAX);
        ASSERT_LT(wide, INT32_MAX);
    }
}

TEST_F(ScriptRandomTest, InsideUnitSphereTakesThreeStepsAndItsHeightInTheStatedOrder)
{
    // The three steps draw 0x200000 (a unit float of 0x3E800001), then 0x200004, then a word
    // whose low 23 bits are all set (unit float 1, so the radius is 1 and z is the height).
    SetState(0, 0, 0x6D6B34, 0x200004);
    const Vector3 p = Random::get_insideUnitSphere();
    ExpectState(0x200004, 0x200000, 0x200004, 0x6B7FFFFF);
    // (1 - u) - u; 1 - 2u would give 0x3EFFFFFE.
    EXPECT_EQ(Bits(p.z), 0x3EFFFFFFu);
    EXPECT_NEAR(p.x * p.x + p.y * p.y + p.z * p.z, 1.0f, 1e-5f);

    for (int i = 0; i < 1000; ++i)
    {
        const Vector3 q = Random::get_insideUnitSphere();
        ASSERT_LE(q.x * q.x + q.y * q.y + q.z * q.z, 1.0f + 1e-5f);
    }
}

TEST_F(ScriptRandomTest, UnitCircleTakesTwoSteps)
{
    SetState(1, 2, 3, 4);
    Rand reference = *m_Random;
    reference.Get();
    reference.Get();
    const Vector2 p = Random::get_insideUnitCircle();
    ExpectState(reference.x, reference.y, reference.z, reference.w);
    EXPECT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-6f);
    for (int i = 0; i < 1000; ++i)
    {
        const Vector2 q = Random::get_insideUnitCircle();
        ASSERT_LE(q.x * q.x + q.y * q.y, 1.0f + 1e-5f);
    }
}

TEST_F(ScriptRandomTest, OneSeedReplaysOneRunOfDraws)
{
    Random::InitState(1);
    // The seed and three steps of the seeding multiplier, each plus one.
    ExpectState(1u, 1812433254u, 1812433254u * 1812433253u + 1u, (1812433254u * 1812433253u + 1u) * 1812433253u + 1u);

    const auto draws = []
    {
        std::vector<float> values;
        for (int i = 0; i < 8; ++i)
        {
            values.push_back(Random::Range(-5.0f, 5.0f));
            values.push_back(static_cast<float>(Random::RangeInt(0, 100)));
            values.push_back(Random::get_insideUnitCircle().x);
        }
        return values;
    };
    Random::InitState(-42);
    const std::vector<float> first = draws();
    Random::InitState(-42);
    EXPECT_EQ(draws(), first);
    Random::InitState(43);
    EXPECT_NE(draws(), first);
}
