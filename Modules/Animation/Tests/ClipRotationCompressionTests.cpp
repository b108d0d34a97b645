// A clip's rotation curves in their compressed stored form: the bits the record holds for key
// times, rotations and slopes, and what reading them back gives.
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationClipCurveTransfer.h"
#include "Modules/Animation/AnimationClipRotationCompression.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// The value of bits [first, first + count) of a packed byte array, least significant first.
uint32_t Bits(const dynamic_array<uint8_t>& data, uint32_t first, uint32_t count)
{
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Bit 12, for example, is bit 4 of byte 1. A field may straddle bytes, so each bit is
        // looked up on its own and put at place i of the result.
        const uint32_t bit = first + i;
        value |= uint32_t((data[bit / 8] >> (bit % 8)) & 1u) << i;
    }
    return value;
}

// Each test gets a fresh clip. Compress writes a curve into it, and DecompressRotationCurves
// writes its result back into the same clip.
class ClipRotationCompression : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Clip = CreateObjectFromCode<AnimationClip>();
        m_Clip->SetName("Turn");
    }
    void TearDown() override { DestroySingleObject(m_Clip); }

    // One rotation curve of these keys, compressed.
    CompressedAnimationCurve Compress(const std::vector<KeyframeTpl<Quaternionf>>& keys)
    {
        QuaternionCurve curve;
        curve.path = "Head";
        for (const auto& key : keys)
            curve.curve.GetArray().push_back(key);
        // Clearing first keeps the clip at one curve when a test compresses again, or after a
        // decompression has filled the list.
        m_Clip->GetRotationCurves().clear();
        m_Clip->GetRotationCurves().push_back(curve);
        dynamic_array<CompressedAnimationCurve> packed(kMemTempAlloc);
        CompressRotationCurves(*m_Clip, packed);
        // An ASSERT would not compile here, because gtest's fatal checks need a function returning
        // void.
        EXPECT_EQ(1u, packed.size());
        return packed[0];
    }

    static KeyframeTpl<Quaternionf> Key(float time, Quaternionf value = Quaternionf(0, 0, 0, 1))
    {
        // The remaining key fields, slopes included, keep what NewKey gives them, so keys made
        // here differ in time and value alone.
        KeyframeTpl<Quaternionf> key = clip_transfer::NewKey<Quaternionf>();
        key.time = time;
        key.value = value;
        return key;
    }

    AnimationClip* m_Clip = nullptr;
};
} // namespace

TEST_F(ClipRotationCompression, KeyTimesAreTruncatedHundredthsStoredAsSteps)
{
    // In hundredths the times are 0, 50 and 125, and the steps between them 0, 50 and 75. Seven
    // bits hold up to 127, so the fields start at bits 0, 7 and 14. Reading back has to add the
    // steps up again: 50 + 75 = 125 gives 1.25.
    const CompressedAnimationCurve packed = Compress({Key(0.0f), Key(0.5f), Key(1.25f)});
    EXPECT_EQ(3u, packed.m_Times.m_NumItems);
    EXPECT_EQ(7, packed.m_Times.m_BitSize);
    EXPECT_EQ(0u, Bits(packed.m_Times.m_Data, 0, 7));
    EXPECT_EQ(50u, Bits(packed.m_Times.m_Data, 7, 7));
    EXPECT_EQ(75u, Bits(packed.m_Times.m_Data, 14, 7));
    dynamic_array<CompressedAnimationCurve> stored(kMemTempAlloc);
    stored.push_back(packed);
    DecompressRotationCurves(*m_Clip, stored);
    const AnimationCurveQuat& back = m_Clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(3u, back.GetKeyCount());
    EXPECT_FLOAT_EQ(0.0f, back.GetKey(0).time);
    EXPECT_FLOAT_EQ(0.5f, back.GetKey(1).time);
    EXPECT_FLOAT_EQ(1.25f, back.GetKey(2).time);

    // 0.019 is 1.9 hundredths and is cut to 1, so it comes back as 0.01. The field is read with
    // the record's own bit size, which need not be 7 for this curve.
    stored[0] = Compress({Key(0.019f)});
    EXPECT_EQ(1u, Bits(stored[0].m_Times.m_Data, 0, stored[0].m_Times.m_BitSize)) << "truncated, not rounded";
    DecompressRotationCurves(*m_Clip, stored);
    EXPECT_FLOAT_EQ(0.01f, m_Clip->GetRotationCurves()[0].curve.GetKey(0).time);
}

TEST_F(ClipRotationCompression, TheIdentityLeavesOutWAndStoresMidCodes)
{
    const CompressedAnimationCurve packed = Compress({Key(0.0f)});
    // One rotation takes 2 + 1 + 9 + 10 + 10 = 32 bits: the index of the component left out, its
    // sign, then the other three.
    ASSERT_EQ(4u, packed.m_Values.m_Data.size());
    EXPECT_EQ(3u, Bits(packed.m_Values.m_Data, 0, 2)) << "w left out";
    EXPECT_EQ(0u, Bits(packed.m_Values.m_Data, 2, 1)) << "positive";
    // Zero lies halfway between two codes: 511 / 2 = 255.5 is stored as 255, and 1023 / 2 = 511.5
    // as 511. It therefore comes back slightly off zero, which is why x is compared with a
    // tolerance below.
    EXPECT_EQ(255u, Bits(packed.m_Values.m_Data, 3, 9)) << "x follows w: 9 bits";
    EXPECT_EQ(511u, Bits(packed.m_Values.m_Data, 12, 10));
    EXPECT_EQ(511u, Bits(packed.m_Values.m_Data, 22, 10));
    dynamic_array<CompressedAnimationCurve> stored(kMemTempAlloc);
    stored.push_back(packed);
    DecompressRotationCurves(*m_Clip, stored);
    const Quaternionf q = m_Clip->GetRotationCurves()[0].curve.GetKey(0).value;
    // w is not in the record. It is rebuilt from the decoded x, y and z, so it is checked against
    // those and not against 1.
    EXPECT_FLOAT_EQ(std::sqrt(1.0f - (q.x * q.x + q.y * q.y + q.z * q.z)), q.w);
    EXPECT_NEAR(0.0f, q.x, 2.0f / 511.0f);

    // Equal largest magnitudes: the earlier component is left out.
    const float h = std::sqrt(0.5f);
    const CompressedAnimationCurve tie = Compress({Key(0.0f, Quaternionf(-h, h, 0.0f, 0.0f))});
    // Index 0 is x, as index 3 was w above. A square root gives a magnitude without a sign, so the
    // sign of the missing component needs its own bit.
    EXPECT_EQ(0u, Bits(tie.m_Values.m_Data, 0, 2));
    EXPECT_EQ(1u, Bits(tie.m_Values.m_Data, 2, 1)) << "x is negative";
}

TEST_F(ClipRotationCompression, SlopesShareOneRangeAndKeepOutSlopesOnlyWhenTheyMatter)
{
    std::vector<KeyframeTpl<Quaternionf>> flat = {Key(0.0f), Key(1.0f)};
    CompressedAnimationCurve packed = Compress(flat);
    EXPECT_EQ(0, packed.m_Slopes.m_BitSize) << "all equal";
    EXPECT_TRUE(packed.m_Slopes.m_Data.empty());
    // Two keys with four components each give 8 in-slopes. With the out-slopes kept as well the
    // count is 16.
    EXPECT_EQ(8u, packed.m_Slopes.m_NumItems) << "in-slopes only";

    // NaN compares unequal to everything, itself included. One such component in one key makes the
    // whole curve store both sets.
    flat[0].inSlope.y = std::numeric_limits<float>::quiet_NaN();
    packed = Compress(flat);
    EXPECT_EQ(16u, packed.m_Slopes.m_NumItems) << "a NaN in-slope keeps both";
}

TEST_F(ClipRotationCompression, AnEmptyCurveStoresNoValuesAndComesBackEmpty)
{
    const CompressedAnimationCurve packed = Compress({});
    EXPECT_EQ(0u, packed.m_Times.m_NumItems);
    EXPECT_EQ(0u, packed.m_Values.m_NumItems);
    // With no slopes to look at, the smallest stays at +infinity and the largest at -infinity, and
    // their difference is -infinity. The width stays at 6 and does not drop to 0 as it does for
    // equal slopes.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), packed.m_Slopes.m_Start);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), packed.m_Slopes.m_Range);
    EXPECT_EQ(6, packed.m_Slopes.m_BitSize);
    dynamic_array<CompressedAnimationCurve> stored(kMemTempAlloc);
    stored.push_back(packed);
    DecompressRotationCurves(*m_Clip, stored);
    EXPECT_EQ(0u, m_Clip->GetRotationCurves()[0].curve.GetKeyCount());
    EXPECT_EQ("Head", m_Clip->GetRotationCurves()[0].path);
}

TEST_F(ClipRotationCompression, ARecordThatDoesNotHoldItsItemsLeavesItsCurveEmpty)
{
    CompressedAnimationCurve packed = Compress({Key(0.0f), Key(1.0f)});
    struct Case
    {
        const char* what;
        void (*corrupt)(CompressedAnimationCurve&);
    };
    // Each case breaks one count or width and leaves the rest of the record valid. Two rotations
    // take 8 bytes, for example, while 9 would need 36.
    const Case cases[] = {
        {"more keys than the times hold", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 1000; }},
        {"a time bit size above 32", [](CompressedAnimationCurve& c) { c.m_Times.m_BitSize = 33; }},
        {"more rotations than the values hold", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 9; }},
        {"a slope bit size above 32", [](CompressedAnimationCurve& c) { c.m_Slopes.m_BitSize = 40; }},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that the damage of one does not carry over into the next.
        dynamic_array<CompressedAnimationCurve> stored(kMemTempAlloc);
        stored.push_back(packed);
        c.corrupt(stored[0]);
        DecompressRotationCurves(*m_Clip, stored);
        // The curve itself stays in the list without keys. A size of 1 on every pass also shows
        // that decompressing replaces the clip's curves and does not append to them.
        ASSERT_EQ(1u, m_Clip->GetRotationCurves().size()) << c.what;
        EXPECT_EQ(0u, m_Clip->GetRotationCurves()[0].curve.GetKeyCount()) << c.what;
    }
}
