/*
 * Works one trail's ring of timed points by hand, with times passed in as plain numbers, so expiry
 * can be checked at its exact limits. Points enter by AddPoint or AddPointIfMoved, leave by
 * RemoveExpiredPoints, and are read back by age or as a strip from CollectStripPoints, which runs
 * from the head to the oldest. The last test is about loading instead: it stores a version 1 trail
 * from two local structs and reads it into the current class.
 */
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/TrailRenderer.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeGenerate.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class TrailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Trail = CreateObjectFromCode<TrailRenderer>();
    }
    void TearDown() override { DestroySingleObject(m_Trail); }

    TrailRenderer* m_Trail = nullptr;
};

TEST_F(TrailRendererTest, TheOldestPointGoesOnceTheNextHasExpiredAndTheTailSlidesTowardsIt)
{
    m_Trail->SetTime(1.0f);
    m_Trail->AddPoint(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    m_Trail->AddPoint(Vector3f(1.0f, 0.0f, 0.0f), 0.5f);
    m_Trail->AddPoint(Vector3f(2.0f, 0.0f, 0.0f), 1.0f);

    // The oldest point outlives its own time, 0 + 1, because the last segment still needs its far
    // end. It goes when the next one is past: 0.5 + 1 = 1.5 is not before 1.5 but is before 1.6.
    // The point at 1 lasts until 2, so two remain.
    EXPECT_FALSE(m_Trail->RemoveExpiredPoints(1.5f));
    EXPECT_EQ(3, m_Trail->GetPointCount()) << "0.5 + 1 is not before 1.5";
    EXPECT_FALSE(m_Trail->RemoveExpiredPoints(1.6f));
    ASSERT_EQ(2, m_Trail->GetPointCount());
    EXPECT_EQ(0.5f, m_Trail->GetPoint(0).time);

    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<float> scales(kMemTempAlloc);
    // The tail's life ended at 1.5, 0.1 ago, and its neighbour is 0.5 younger, so it is placed 0.1
    // / 0.5 = 0.2 of the way along, at x = 1.2.
    m_Trail->CollectStripPoints(Vector3f(3.0f, 0.0f, 0.0f), 1.6f, positions, scales);
    ASSERT_EQ(3u, positions.size());
    EXPECT_EQ(Vector3f(3.0f, 0.0f, 0.0f), positions[0]) << "the head first";
    EXPECT_EQ(Vector3f(2.0f, 0.0f, 0.0f), positions[1]) << "then newest to oldest";
    EXPECT_NEAR(1.2f, positions[2].x, 1e-5f) << "0.2 of the way from 1 to 2";

    int points = 0;
    size_t vertices = 0;
    m_Trail->GetVertexCount(points, vertices);
    EXPECT_EQ(3, points);
    EXPECT_EQ(6u, vertices);
}

TEST_F(TrailRendererTest, TheLastPointGoesOnlyStrictlyAfterItsLifetimeAndAnEmptiedTrailReportsIt)
{
    m_Trail->SetTime(1.0f);
    EXPECT_FALSE(m_Trail->RemoveExpiredPoints(10.0f)) << "a trail that never recorded has not lived";
    m_Trail->AddPoint(Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    // The limit is 2 + 1 = 3 and the comparison is strict. True comes back when a trail that had
    // points is emptied, which tells it from one that never recorded.
    EXPECT_FALSE(m_Trail->RemoveExpiredPoints(3.0f));
    EXPECT_EQ(1, m_Trail->GetPointCount());
    EXPECT_TRUE(m_Trail->HasLived());
    EXPECT_TRUE(m_Trail->RemoveExpiredPoints(3.0001f));
    EXPECT_EQ(0, m_Trail->GetPointCount());
    int points = -1;
    size_t vertices = 9;
    m_Trail->GetVertexCount(points, vertices);
    EXPECT_EQ(0, points);
    EXPECT_EQ(0u, vertices);
}

TEST_F(TrailRendererTest, OnlyMovesBeyondTheMinimumVertexDistanceRecordAPoint)
{
    m_Trail->SetMinVertexDistance(0.5f);
    m_Trail->AddPointIfMoved(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(1, m_Trail->GetPointCount()) << "the first position is always recorded";
    m_Trail->AddPointIfMoved(Vector3f(0.0f, 0.5f, 0.0f), 0.1f);
    EXPECT_EQ(1, m_Trail->GetPointCount()) << "exactly the distance";
    // 0.3 and 0.4 make a length of 0.5 from the origin, still the last recorded point because the
    // refused moves left none.
    m_Trail->AddPointIfMoved(Vector3f(0.3f, 0.0f, 0.4f), 0.1f);
    EXPECT_EQ(1, m_Trail->GetPointCount()) << "exactly the distance off the axes";
    m_Trail->AddPointIfMoved(Vector3f(0.0f, 0.0f, 0.5001f), 0.2f);
    EXPECT_EQ(2, m_Trail->GetPointCount());
}

TEST_F(TrailRendererTest, PointsRecordedWhileNotEmittingAndAPausedHeadHaveZeroWidth)
{
    m_Trail->AddPoint(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    m_Trail->SetEmitting(false);
    m_Trail->AddPoint(Vector3f(1.0f, 0.0f, 0.0f), 0.1f);
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<float> scales(kMemTempAlloc);
    m_Trail->CollectStripPoints(Vector3f(2.0f, 0.0f, 0.0f), 0.2f, positions, scales);
    ASSERT_EQ(3u, scales.size());
    EXPECT_EQ(0.0f, scales[0]) << "the head follows the current setting";
    EXPECT_EQ(0.0f, scales[1]);
    EXPECT_EQ(1.0f, scales[2]);
    m_Trail->SetEmitting(true);
    // Both arrays are refilled from index 0, not appended to, so the same indices can be compared
    // with the first call.
    m_Trail->CollectStripPoints(Vector3f(2.0f, 0.0f, 0.0f), 0.2f, positions, scales);
    EXPECT_EQ(1.0f, scales[0]);
    EXPECT_EQ(0.0f, scales[1]) << "a recorded point keeps its state";
}

TEST_F(TrailRendererTest, TheRingReusesExpiredSlotsAndGrowsInOrderWhenFull)
{
    m_Trail->SetTime(1.0f);
    m_Trail->SetMinVertexDistance(0.0f);
    for (int i = 0; i < 4; ++i)
        m_Trail->AddPoint(Vector3f(float(i), 0.0f, 0.0f), float(i));
    m_Trail->RemoveExpiredPoints(3.5f); // drops the points at 0 and 1
    // Points 1 and 2 ended at 2 and 3, before 3.5, so 0 and 1 are gone; 3 lasts until 4, so 2
    // stays as the tail.
    ASSERT_EQ(2, m_Trail->GetPointCount());
    for (int i = 4; i < 9; ++i)
        m_Trail->AddPoint(Vector3f(float(i), 0.0f, 0.0f), float(i));
    ASSERT_EQ(7, m_Trail->GetPointCount());
    // Points 2 to 8 remain, so age 0 is x = 2. Adding expires nothing, although several are past
    // their time by then.
    for (int age = 0; age < 7; ++age)
        EXPECT_EQ(float(age + 2), m_Trail->GetPoint(age).position.x) << age;
}
} // namespace

namespace
{
// The first stored form of a trail: widths and five colours on the trail itself.
struct TrailColorsVersion1
{
    // Red is in the lowest byte and alpha in the highest: 0x80ff0000 is full blue at alpha 128 /
    // 255.
    StoredColor32 colors[5] = {{0xff0000ffu}, {0xff00ff00u}, {0x80ff0000u}, {0x40ffffffu}, {0x00000000u}};
    static const char* GetTypeString() { return "DeprecatedColors"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(colors[0], "m_Color[0]");
        transfer.Transfer(colors[1], "m_Color[1]");
        transfer.Transfer(colors[2], "m_Color[2]");
        transfer.Transfer(colors[3], "m_Color[3]");
        transfer.Transfer(colors[4], "m_Color[4]");
    }
};

// The type tree and the bytes both come out of this one Transfer, so its field names and their
// order are the stored layout. Changing them changes what the loading test feeds to the reader.
struct TrailRendererVersion1
{
    float m_Time = 2.0f;
    float m_StartWidth = 4.0f;
    float m_EndWidth = 1.0f;
    TrailColorsVersion1 m_Colors;
    float m_MinVertexDistance = 0.25f;
    bool m_Autodestruct = true;
    static const char* GetTypeString() { return "TrailRenderer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The requires check lets the same method compile for transfer functions that have no
        // SetVersion.
        if constexpr (requires { transfer.SetVersion(int16_t{1}); })
            transfer.SetVersion(1);
        transfer.Transfer(m_Time, "m_Time");
        transfer.Transfer(m_StartWidth, "m_StartWidth");
        transfer.Transfer(m_EndWidth, "m_EndWidth");
        transfer.Transfer(m_Colors, "m_Colors");
        transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
        transfer.Transfer(m_Autodestruct, "m_Autodestruct");
        transfer.Align();
    }
};
} // namespace

TEST_F(TrailRendererTest, VersionOneWidthsAndFiveColoursBecomeMultiplierCurveAndQuarterStepKeys)
{
    TrailRendererVersion1 old;
    TypeTree tree;
    {
        TypeTreeGenerate generate(tree, kTransferNoHierarchyLinks);
        // The tree describes the layout in which the writer below stores the same object; the
        // reader needs both to find the old fields.
        generate.Transfer(old, "Base");
    }
    BinaryWrite writer(kTransferNoHierarchyLinks);
    writer.Transfer(old, "Base");
    ASSERT_TRUE(writer.EndWriting());

    SafeBinaryRead reader(tree, writer.GetData(), writer.GetSize(), kTransferNoHierarchyLinks);
    m_Trail->VirtualTransfer(reader);
    EXPECT_FALSE(reader.HasError());
    EXPECT_EQ(2.0f, m_Trail->GetTime());
    EXPECT_EQ(0.25f, m_Trail->GetMinVertexDistance());
    EXPECT_TRUE(m_Trail->GetAutodestruct());
    // Start width 4 becomes the multiplier and the keys are the old widths over it: 4 / 4 = 1 and
    // 1 / 4 = 0.25.
    const LineParameters& params = *m_Trail->GetParameters();
    EXPECT_EQ(4.0f, params.widthMultiplier);
    ASSERT_EQ(2u, params.widthCurve.GetKeyCount());
    EXPECT_EQ(1.0f, params.widthCurve.GetKey(0).value);
    EXPECT_EQ(0.25f, params.widthCurve.GetKey(1).value);
    const Gradient& gradient = params.colorGradient;
    ASSERT_EQ(5, gradient.GetNumColorKeys());
    ASSERT_EQ(5, gradient.GetNumAlphaKeys());
    const float expected[5][4] = {
        {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 128 / 255.0f}, {1, 1, 1, 64 / 255.0f}, {0, 0, 0, 0}};
    for (int i = 0; i < 5; ++i)
    {
        // Key times run from 0 to 65535. The second key is at 65535 / 4 = 16383.75, rounded to
        // 16384; the tolerance of 1 also accepts 16383.
        const uint16_t quarter = uint16_t(std::lround(65535.0 * i / 4.0));
        EXPECT_NEAR(quarter, gradient.GetColorTime(i), 1) << i;
        EXPECT_NEAR(quarter, gradient.GetAlphaTime(i), 1) << i;
        EXPECT_FLOAT_EQ(expected[i][0], gradient.GetKey(i).r) << i;
        EXPECT_FLOAT_EQ(expected[i][1], gradient.GetKey(i).g) << i;
        EXPECT_FLOAT_EQ(expected[i][2], gradient.GetKey(i).b) << i;
        EXPECT_FLOAT_EQ(expected[i][3], gradient.GetKey(i).a) << i;
    }
}
