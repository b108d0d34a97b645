/*
 * Checks what a rotation curve keeps and loses when it is packed into a CompressedAnimationCurve
 * and unpacked again. The helpers build keys and curves with recognisable settings, and
 * RotationRoundTrip runs both directions, handing out the packed record when a test wants to look
 * at its item counts. The later tests damage a packed record to check the bounds of reading, and
 * send one through the binary writer and reader.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <vector>
#include "Runtime/Graphics/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/StringTransfer.h"
#include "Runtime/Testing/LogCapture.h"

namespace
{
KeyframeTpl<Quaternionf> RotationKey(float time, const Quaternionf& value, const Quaternionf& in,
                                     const Quaternionf& out)
{
    KeyframeTpl<Quaternionf> key;
    key.time = time;
    key.value = value;
    key.inSlope = in;
    key.outSlope = out;
    // Weighted mode 1 and weights of 0.5 are there to be lost: packing does not keep them, and a
    // test checks that the defaults come back.
    key.weightedMode = 1;
    key.inWeight = Quaternionf(0.5f, 0.5f, 0.5f, 0.5f);
    key.outWeight = key.inWeight;
    return key;
}

QuaternionCurve RotationCurveOf(const std::vector<KeyframeTpl<Quaternionf>>& keys)
{
    QuaternionCurve curve;
    curve.path = "Body/Turret";
    for (const auto& key : keys)
        curve.curve.GetArray().push_back(key);
    // Two different modes, so that swapping them on the way would show.
    curve.curve.SetPreInfinityInternal(1);
    curve.curve.SetPostInfinityInternal(2);
    return curve;
}

QuaternionCurve RotationRoundTrip(const QuaternionCurve& source, CompressedAnimationCurve* packedOut = nullptr)
{
    CompressedAnimationCurve packed;
    packed.CompressRotationCurve(source);
    QuaternionCurve back;
    // A non-fatal check, since the fatal gtest assertions cannot be used in a function that
    // returns a value. Callers therefore check the key count before reading keys.
    EXPECT_TRUE(packed.DecompressRotationCurve(back));
    if (packedOut != nullptr)
        *packedOut = packed;
    return back;
}

const Quaternionf kIdentityRotation(0, 0, 0, 1);
const Quaternionf kFlatSlope(0, 0, 0, 0);

struct CurveTimeCase
{
    const char* name;
    std::vector<float> times;
    std::vector<float> expected;
};

TEST(CompressedRotationCurve, TimesAreHundredthsFromTheEarliestNegativeKey)
{
    // A negative first key moves the whole curve: -0.5 becomes 0 and 1.0 becomes 1.5. Times are
    // cut, not rounded, to hundredths, so 0.123 and 0.129 both become 0.12 and two keys may end up
    // at the same time. A positive first key is not moved to zero, as the single key at 7 shows.
    const CurveTimeCase cases[] = {
        {"a negative first key shifts every key", {-0.5f, 0.0f, 1.0f}, {0.0f, 0.5f, 1.5f}},
        {"truncated to hundredths", {0.123f, 0.129f, 2.0f}, {0.12f, 0.12f, 2.0f}},
        {"positive times keep their place", {0.25f, 3.5f}, {0.25f, 3.5f}},
        {"one key", {7.0f}, {7.0f}},
    };
    for (const CurveTimeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<KeyframeTpl<Quaternionf>> keys;
        for (float t : c.times)
            keys.push_back(RotationKey(t, kIdentityRotation, kFlatSlope, kFlatSlope));
        const QuaternionCurve back = RotationRoundTrip(RotationCurveOf(keys));
        ASSERT_EQ(back.curve.GetKeyCount(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(back.curve.GetKey(i).time, c.expected[i], 1e-6f) << i;
    }
}

TEST(CompressedRotationCurve, ValuesWeightsModesAndPathComeBack)
{
    // Gives unit quaternions for quarter turns; the second key has a negative w, so a stored form
    // that drops the sign still has to return the same rotation.
    const float s = std::sqrt(0.5f);
    const QuaternionCurve source = RotationCurveOf({RotationKey(0, Quaternionf(0, s, 0, s), kFlatSlope, kFlatSlope),
                                                    RotationKey(1, Quaternionf(s, 0, 0, -s), kFlatSlope, kFlatSlope)});
    const QuaternionCurve back = RotationRoundTrip(source);
    ASSERT_EQ(back.curve.GetKeyCount(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const Quaternionf& a = source.curve.GetKey(i).value;
        const Quaternionf& b = back.curve.GetKey(i).value;
        // The same rotation: q and -q alike.
        EXPECT_NEAR(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w), 1.0f, 1e-3f) << i;
        // The source had mode 1 and weights of 0.5, so these values come from the unpacking, not
        // from the stored curve.
        EXPECT_EQ(back.curve.GetKey(i).weightedMode, 0);
        EXPECT_EQ(back.curve.GetKey(i).inWeight.x, kDefaultKeyframeWeight);
        EXPECT_EQ(back.curve.GetKey(i).outWeight.w, kDefaultKeyframeWeight);
    }
    EXPECT_EQ(back.curve.GetPreInfinityInternal(), 1);
    EXPECT_EQ(back.curve.GetPostInfinityInternal(), 2);
    EXPECT_EQ(back.path, "Body/Turret");
}

TEST(CompressedRotationCurve, AnEmptyCurveComesBackEmptyWithItsModesAndPath)
{
    CompressedAnimationCurve packed;
    const QuaternionCurve back = RotationRoundTrip(RotationCurveOf({}), &packed);
    // Without keys no items may be stored at all, while the modes and the path still have to
    // survive.
    EXPECT_EQ(packed.m_Times.m_NumItems, 0u);
    EXPECT_EQ(packed.m_Values.m_NumItems, 0u);
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 0u);
    EXPECT_EQ(back.curve.GetKeyCount(), 0u);
    EXPECT_EQ(back.curve.GetPreInfinityInternal(), 1);
    EXPECT_EQ(back.curve.GetPostInfinityInternal(), 2);
    EXPECT_EQ(back.path, "Body/Turret");
}

struct SlopeCase
{
    const char* name;
    Quaternionf in0, out0, in1, out1;
    // 4 when just the in-slopes are stored, 8 when the out-slopes are stored as well.
    uint32_t floatsPerKey;
};

// Out-slopes are stored only when some in-slope holds a NaN; a broken tangent is stored by its
// in-slopes and reads back with the in-slope on both sides.
TEST(CompressedRotationCurve, OutSlopesAreKeptOnlyForANaNInSlope)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The second row has an out-slope opposite to its in-slope, which is lost with 4 floats per
    // key. In the third row a single NaN component in key 0 makes both keys store 8, so 16 items
    // in all.
    const SlopeCase cases[] = {
        {"smooth tangents", {1, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0.5f}, {0, -1, 0, 0.5f}, 4},
        {"a broken tangent", {1, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0.5f}, {0, 1, 0, -0.5f}, 4},
        {"a NaN in-slope", {nan, 0, 0, 0}, {1, 0, 0, 0}, {0, -1, 0, 0.5f}, {0, -1, 0, 0.5f}, 8},
    };
    for (const SlopeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve packed;
        const QuaternionCurve back = RotationRoundTrip(
            RotationCurveOf({RotationKey(0, kIdentityRotation, c.in0, c.out0), RotationKey(1, kIdentityRotation, c.in1, c.out1)}),
            &packed);
        EXPECT_EQ(packed.m_Slopes.m_NumItems, 2 * c.floatsPerKey);
        EXPECT_EQ(packed.m_Slopes.m_BitSize, 6);
        ASSERT_EQ(back.curve.GetKeyCount(), 2u);
        // Six bits over the range of all slopes (2, or more with the NaN) are close to the source.
        const float tolerance = 2.0f / 63.0f + 1e-6f;
        // Values are compared on key 1 because key 0 holds the NaN in the last row, and a
        // comparison with NaN fails.
        const auto& k1 = back.curve.GetKey(1);
        // With 4 floats per key the stored in-slope stands in for the out-slope, so the expected
        // value changes with the case.
        const Quaternionf& out1 = c.floatsPerKey == 8 ? c.out1 : c.in1;
        EXPECT_NEAR(k1.inSlope.y, c.in1.y, tolerance);
        EXPECT_NEAR(k1.outSlope.y, out1.y, tolerance);
        EXPECT_NEAR(k1.outSlope.w, out1.w, tolerance);
        if (c.floatsPerKey == 4)
        {
            // Exact equality is right here: both sides come from the same stored number, so
            // rounding cannot separate them.
            EXPECT_EQ(back.curve.GetKey(0).outSlope.x, back.curve.GetKey(0).inSlope.x);
            EXPECT_EQ(k1.outSlope.y, k1.inSlope.y);
        }
    }
}

TEST(CompressedRotationCurve, ReadsAreBoundedByTheKeyCount)
{
    const QuaternionCurve source =
        RotationCurveOf({RotationKey(0, kIdentityRotation, kFlatSlope, kFlatSlope),
                         RotationKey(1, Quaternionf(0, 1, 0, 0), {1, 1, 1, 1}, {1, 1, 1, 1}),
                         RotationKey(2, kIdentityRotation, kFlatSlope, kFlatSlope)});
    CompressedAnimationCurve packed;
    packed.CompressRotationCurve(source);

    // Fewer values and slopes than keys: the missing ones read as the identity and zero.
    CompressedAnimationCurve shortRecord = packed;
    // One quaternion for three keys: key 0 takes it, and keys 1 and 2 have none left.
    const float oneQuaternion[4] = {0, 1, 0, 0};
    PackedBitVector::PackQuaternions(shortRecord.m_Values, oneQuaternion, 1);
    // Four floats make one key's in-slope, so five hold one whole key and a remainder. The fifth
    // float is not used as part of key 1, whose slope reads as zero.
    const float fiveSlopes[5] = {1, 1, 1, 1, 1};
    PackedBitVector::PackFloats(shortRecord.m_Slopes, fiveSlopes, 1, 4, 5, 6, 0);
    QuaternionCurve back;
    ASSERT_TRUE(shortRecord.DecompressRotationCurve(back));
    ASSERT_EQ(back.curve.GetKeyCount(), 3u);
    EXPECT_EQ(back.curve.GetKey(2).value.w, 1.0f);
    EXPECT_EQ(back.curve.GetKey(2).inSlope.x, 0.0f);
    EXPECT_EQ(back.curve.GetKey(1).inSlope.x, 0.0f);

    // A vector whose bytes do not hold its items is refused and the target is left alone.
    CompressedAnimationCurve broken = packed;
    // Raises the item count without adding bytes, so the time vector claims more than it holds.
    broken.m_Times.m_NumItems = 1000;
    QuaternionCurve untouched = RotationCurveOf({});
    // Must exist before the call whose message it is to catch.
    LogCapture log;
    EXPECT_FALSE(broken.DecompressRotationCurve(untouched));
    EXPECT_EQ(untouched.curve.GetKeyCount(), 0u);
    EXPECT_TRUE(log.Contains("does not hold its items"));
}

TEST(CompressedRotationCurve, TheRecordRoundTripsThroughItsStoredForm)
{
    CompressedAnimationCurve packed;
    packed.CompressRotationCurve(RotationCurveOf({RotationKey(0.5f, kIdentityRotation, {1, 0, 0, 0}, {0, 1, 0, 0})}));
    BinaryWrite writer;
    packed.Transfer(writer);
    // The writer has to be finished before its data and size are used below.
    ASSERT_TRUE(writer.EndWriting());
    CompressedAnimationCurve read;
    // Reads from the writer's own memory, so the writer must stay alive until the transfer is
    // done.
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read.Transfer(reader);
    // Fatal, because unpacking a half-read record would only hide the real failure.
    ASSERT_FALSE(reader.HasError());
    QuaternionCurve back;
    ASSERT_TRUE(read.DecompressRotationCurve(back));
    ASSERT_EQ(back.curve.GetKeyCount(), 1u);
    EXPECT_NEAR(back.curve.GetKey(0).time, 0.5f, 1e-6f);
    EXPECT_EQ(back.path, "Body/Turret");
}
} // namespace
