/*
 * Pins down a line renderer created from code: its starting values, its position list, the counts
 * it reports, its bounds and what Reset restores. The fixture starts the object model before it
 * creates the line, and destroys the line after each test, so changes to m_Line do not carry over.
 * The vertex count is also held against the bytes LineBuilder::Build writes, because the buffer is
 * sized from that count before building.
 */
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"
#include "Runtime/Graphics/Renderers/LineRenderer.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class LineRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Line = CreateObjectFromCode<LineRenderer>();
    }
    void TearDown() override { DestroySingleObject(m_Line); }

    LineRenderer* m_Line = nullptr;
};

TEST_F(LineRendererTest, ANewLineRunsFromTheOriginOneUnitAlongZAndBuildsFourVertices)
{
    ASSERT_EQ(2, m_Line->GetPositionCount());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Line->GetPosition(0));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), m_Line->GetPosition(1));
    EXPECT_TRUE(m_Line->GetUseWorldSpace());
    EXPECT_FALSE(m_Line->GetLoop());
    // The parameters start at their defaults, not at the bare record.
    EXPECT_EQ(0.5f, m_Line->GetParameters()->shadowBias);
    EXPECT_EQ(1u, m_Line->GetParameters()->widthCurve.GetKeyCount());

    int points = 0;
    size_t vertices = 0;
    m_Line->GetVertexCount(points, vertices);
    EXPECT_EQ(2, points);
    EXPECT_EQ(4u, vertices);

    // The strip the builder writes for it is exactly that long.
    std::vector<uint8_t> buffer(vertices * kLineVertexSize + 64, 0xEE);
    // Build moves the cursor past what it writes, so four vertices must take it 4 *
    // kLineVertexSize bytes on. The 64 spare bytes leave room for a longer write to show up in the
    // 0xEE check.
    uint8_t* cursor = buffer.data();
    const Matrix4x4f identity = Matrix4x4f::identity;
    const Vector3f positions[] = {m_Line->GetPosition(0), m_Line->GetPosition(1)};
    LineBuilder::Build(cursor, *m_Line->GetParameters(), identity, identity, positions, nullptr, 2, false, 0.0f);
    EXPECT_EQ(buffer.data() + vertices * kLineVertexSize, cursor);
    EXPECT_EQ(0xEE, buffer[vertices * kLineVertexSize]);
}

TEST_F(LineRendererTest, AnIndexOutsideThePositionsIsReportedAndChangesNothing)
{
    // 2 is the first index past the two positions, and -1 would become a huge index if it were
    // cast before the range check.
    const int refused[] = {2, -1, 1000};
    for (int index : refused)
    {
        LogCapture capture;
        m_Line->SetPosition(index, Vector3f(7.0f, 8.0f, 9.0f));
        EXPECT_TRUE(capture.Contains("LineRenderer.SetPosition index out of bounds!")) << index;
        ASSERT_EQ(2, m_Line->GetPositionCount()) << index;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), m_Line->GetPosition(0)) << index;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), m_Line->GetPosition(1)) << index;
    }
    // A new capture, so the errors of the refused indices do not count against the valid one.
    LogCapture capture;
    m_Line->SetPosition(1, Vector3f(7.0f, 8.0f, 9.0f));
    EXPECT_FALSE(capture.Contains("LineRenderer.SetPosition index out of bounds!"));
    EXPECT_EQ(Vector3f(7.0f, 8.0f, 9.0f), m_Line->GetPosition(1));
}

TEST_F(LineRendererTest, PointAndVertexCountsFollowPositionsLoopCornersAndCaps)
{
    struct Case
    {
        int positions;
        bool loop;
        int corners;
        int caps;
        int points;
        size_t vertices;
    };
    // One position gives no strip, and loop adds no closing point to it. Three closed positions
    // count as 4 points and 8 vertices. A corner count of -4 gives the same 6 as none. Four closed
    // positions with one corner vertex make 5 points: 10 vertices plus 8 for the corners.
    const Case cases[] = {
        {0, false, 0, 0, 0, 0},  {1, false, 0, 0, 1, 0},   {1, true, 0, 0, 1, 0},   {2, false, 0, 0, 2, 4},
        {3, true, 0, 0, 4, 8},   {3, false, 2, 1, 3, 22},  {3, true, 2, 1, 4, 20},  {3, false, -4, 0, 3, 6},
        {5, false, 0, 3, 5, 30}, {4, true, 1, 0, 5, 18},
    };
    for (const Case& c : cases)
    {
        m_Line->SetPositionCount(c.positions);
        m_Line->SetLoop(c.loop);
        m_Line->GetParameters()->numCornerVertices = c.corners;
        m_Line->GetParameters()->numCapVertices = c.caps;
        // Neither -1 nor 99 is an expected result, so an output left unwritten fails the case.
        int points = -1;
        size_t vertices = 99;
        m_Line->GetVertexCount(points, vertices);
        EXPECT_EQ(c.points, points) << c.positions << " loop " << c.loop;
        EXPECT_EQ(c.vertices, vertices) << c.positions << " loop " << c.loop << " corners " << c.corners << " caps "
                                        << c.caps;
    }
}

TEST_F(LineRendererTest, BoundsHoldThePointsGrownByHalfTheWidth)
{
    m_Line->SetPositionCount(3);
    m_Line->SetPosition(0, Vector3f(-1.0f, 0.0f, 2.0f));
    m_Line->SetPosition(1, Vector3f(3.0f, 1.0f, 2.0f));
    m_Line->SetPosition(2, Vector3f(1.0f, -1.0f, 4.0f));
    SetLineWidthMultiplier(*m_Line, 3.0f);
    // The points span -1 to 3, -1 to 1 and 2 to 4, which is centre (1, 0, 3) and extent (2, 1, 1);
    // half of width 3 adds 1.5 on each axis.
    const AABB bounds = m_Line->GetWorldBounds();
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 3.0f), bounds.m_Center);
    EXPECT_EQ(Vector3f(3.5f, 2.5f, 2.5f), bounds.m_Extent);
}

TEST_F(LineRendererTest, ResetRestoresThePositionsAndTheDefaultParametersOnARecordOfItsOwn)
{
    m_Line->SetPositionCount(5);
    m_Line->SetLoop(true);
    m_Line->SetUseWorldSpace(false);
    SetLineWidthMultiplier(*m_Line, 6.0f);
    m_Line->GetParameters()->numCornerVertices = 7;
    LineParameters* held = m_Line->GetParameters();
    LineParameters::Retain(held); // a job still reading last frame's settings

    // The count is two here, so Reset has to move to a copy before it writes the defaults; a reset
    // in place would turn held's 6 and 7 into 1 and 0.
    m_Line->Reset();
    ASSERT_EQ(2, m_Line->GetPositionCount());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), m_Line->GetPosition(1));
    EXPECT_FALSE(m_Line->GetLoop());
    EXPECT_TRUE(m_Line->GetUseWorldSpace());
    EXPECT_NE(held, m_Line->GetParameters());
    EXPECT_EQ(1.0f, m_Line->GetParameters()->widthMultiplier);
    EXPECT_EQ(0, m_Line->GetParameters()->numCornerVertices);
    EXPECT_EQ(6.0f, held->widthMultiplier) << "the job's copy is left alone";
    EXPECT_EQ(7, held->numCornerVertices);
    LineParameters::Release(held);
}

TEST_F(LineRendererTest, TheProbeAndMotionFieldsStartCleared)
{
    // The constructor sets motion vectors and both probe usages to 0; the mask leaves the other
    // flag bits out of the check.
    EXPECT_EQ(0u, m_Line->GetRendererFlags() & 0x3EC00u);
}
} // namespace
