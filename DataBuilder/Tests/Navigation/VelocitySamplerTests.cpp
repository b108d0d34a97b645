// The velocity sampler: what it returns with nothing to avoid, how it turns away from agents,
// walls and obstacles, and which walls and shapes it takes.
#include <gtest/gtest.h>
#include <cmath>
#include "Modules/AI/Crowd/VelocitySampler.h"

namespace
{
const Quaternionf kIdentity(0, 0, 0, 1);
const Vector3f kX(1, 0, 0);
const Vector3f kY(0, 1, 0);
const Vector3f kZ(0, 0, 1);

// The counts are narrowed to eight bits without a check, so a value above 255 would wrap round;
// the largest passed here is 20.
AvoidanceQualityParams Quality(int divisions, int rings, int depth)
{
    AvoidanceQualityParams params;
    params.angularDivisions = uint8_t(divisions);
    params.rings = uint8_t(rings);
    params.refinementDepth = uint8_t(depth);
    return params;
}

// Time until a point moving at v from the origin comes within r of a still point c (2D);
// infinity when it never does.
float TimeToContact(const Vector3f& v, const Vector3f& c, float r)
{
    // Contact is where |v * t - c| = r, that is a * t^2 - 2 * b * t + (|c|^2 - r^2) = 0 with the a
    // and b below; disc is a quarter of the usual discriminant. For v (1, 0, 0), c (2, 0, 0) and r
    // 1: a = 1, b = 2, disc = 4 - 3 = 1, so t = (2 - 1) / 1 = 1.
    const float a = v.x * v.x + v.z * v.z;
    const float b = v.x * c.x + v.z * c.z;
    const float disc = b * b - a * (c.x * c.x + c.z * c.z - r * r);
    // No contact when the point stands still (which also keeps a out of the division), when its
    // line passes c at more than r, or when it moves away from c.
    if (a <= 0.0f || disc < 0.0f || b < 0.0f)
        return INFINITY;
    // The smaller root is the moment of entry; the larger one would be the exit. A start already
    // inside r gives a negative time, so callers begin outside it.
    return (b - std::sqrt(disc)) / a;
}
} // namespace

TEST(VelocitySampler, AloneKeepsTheDesiredVelocityWithoutSampling)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(5, 0, 5), kIdentity, 0.5f, 2.0f);
    // Filled with a value no result here has, so the check below proves that Sample wrote it. The
    // desired velocity is about 2.24 long while the speed passed is 3, so an exact match also
    // rules out stretching it to that speed.
    Vector3f out(9, 9, 9);
    EXPECT_EQ(0, sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 2), AvoidanceQualityParams(), 3.0f, 2.0f));
    EXPECT_EQ(Vector3f(1, 0, 2), out);
}

TEST(VelocitySampler, ZeroDesiredSpeedGivesZeroVelocity)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // With a shape present the result can't come from the nothing-to-avoid case, which would hand
    // back the desired (1, 0, 0).
    sampler.AddCircle(Vector3f(3, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f out(9, 9, 9);
    EXPECT_EQ(0, sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 0.0f, 2.0f));
    EXPECT_EQ(Vector3f(0, 0, 0), out);
}

TEST(VelocitySampler, DepthZeroReturnsTheBiasedCentre)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    sampler.AddCircle(Vector3f(3, 0, 3), Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f out;
    // With no refinement round nothing is evaluated, and the centre the search would start from
    // comes back. That centre is not the desired velocity: x is 0.7 * 2 = 1.4, and z is shifted by
    // -0.08.
    EXPECT_EQ(0, sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(2, 0, 0), Quality(7, 3, 0), 2.0f, 2.0f));
    EXPECT_NEAR(1.4f, out.x, 1e-5f);
    EXPECT_NEAR(-0.08f, out.z, 1e-5f);
}

TEST(VelocitySampler, EvaluatesAtMostThePatternPerDepth)
{
    struct Case
    {
        int divisions, rings, depth, most;
    };
    // The bound is (divisions * rings + 1) * depth, the one being the centre: (5 * 2 + 1) * 2 = 22
    // and (7 * 2 + 1) * 3 = 45. The last case asks for 20 divisions and 9 rings yet may take 22,
    // as many as 7 and 3 give, so oversized requests must be cut down.
    const Case cases[] = {{5, 2, 1, 11}, {5, 2, 2, 22}, {7, 2, 3, 45}, {7, 3, 3, 66}, {20, 9, 1, 22}};
    for (const Case& c : cases)
    {
        VelocitySampler sampler;
        sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
        sampler.AddCircle(Vector3f(4, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
        Vector3f out;
        const int evaluated =
            sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 0), Quality(c.divisions, c.rings, c.depth), 1.0f, 2.0f);
        // The lower bound keeps a sampler that gives up early from passing. The halving is an
        // integer one: 11 / 2 = 5, so at least 6 evaluations are needed.
        EXPECT_GT(evaluated, c.most / 2) << c.most;
        EXPECT_LE(evaluated, c.most) << c.most;
    }
}

TEST(VelocitySampler, TurnsAwayFromAStandingAgentAhead)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(10, 0, 10), kIdentity, 0.5f, 2.0f);
    // Two units ahead of the sampler's position. The time checks below work relative to that
    // position, hence their centre (2, 0, 0), and with r = 0.5 + 0.5, the two radii added.
    sampler.AddCircle(Vector3f(12, 0, 10), Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f out;
    ASSERT_GT(sampler.Sample(out, Vector3f(1, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 1.0f, 2.0f), 0);
    EXPECT_LE(Magnitude(out), 1.001f);
    // Straight on would touch in one second; the chosen velocity keeps clear much longer.
    EXPECT_NEAR(1.0f, TimeToContact(Vector3f(1, 0, 0), Vector3f(2, 0, 0), 1.0f), 1e-5f);
    // An infinite time passes as well. Standing still would give just that, which is why the next
    // check asks for forward speed too.
    EXPECT_GT(TimeToContact(out, Vector3f(2, 0, 0), 1.0f), 2.0f);
    EXPECT_GT(out.x, 0.0f); // still making progress
}

TEST(VelocitySampler, SamplesInTheSurfaceFrame)
{
    // The same situation on a surface turned 90 degrees about y gives the turned answer.
    const Quaternionf turn(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    VelocitySampler flat;
    flat.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // The 0.1 in z takes the neighbour off the line of travel, so that passing on one side is not
    // the mirror image of passing on the other and the two runs have the same side to prefer.
    flat.AddCircle(Vector3f(2, 0, 0.1f), Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f flatOut;
    flat.Sample(flatOut, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 1.0f, 2.0f);

    VelocitySampler turned;
    turned.Reset(Vector3f(0, 0, 0), turn, 0.5f, 2.0f);
    // Neighbour and desired velocity are turned by the quaternion given to Reset, so within the
    // surface frame both samplers get the same input. The answers then differ by rounding alone.
    const Vector3f neighbour = RotateVectorByQuaternion(turn, Vector3f(2, 0, 0.1f));
    turned.AddCircle(neighbour, Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f turnedOut;
    turned.Sample(turnedOut, Vector3f(0, 0, 0), RotateVectorByQuaternion(turn, Vector3f(1, 0, 0)),
                  AvoidanceQualityParams(), 1.0f, 2.0f);
    const Vector3f expected = RotateVectorByQuaternion(turn, flatOut);
    EXPECT_NEAR(expected.x, turnedOut.x, 1e-4f);
    EXPECT_NEAR(expected.z, turnedOut.z, 1e-4f);
}

TEST(VelocitySampler, OverlappingNeighbourPushesTowardLeaving)
{
    // Overlapping a neighbour just ahead: the velocity going deeper is not kept.
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // The centres are 0.3 apart while the radii add up to 1, an overlap of 0.7.
    sampler.AddCircle(Vector3f(0.3f, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
    Vector3f out;
    sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 1.0f, 2.0f);
    EXPECT_LT(out.x, 0.5f);
}

TEST(VelocitySampler, WallsBehindAreIgnoredAndTouchingWallsKept)
{
    struct Case
    {
        Vector3f start, end;
        int kept;
    };
    // The order of start and end decides which way a wall faces: the first two cases are the same
    // line with its ends swapped. The third runs in the direction dropped in the second, so that
    // its distance of 0.01 is all that can keep it.
    const Case cases[] = {
        {Vector3f(-1, 0, 1), Vector3f(1, 0, 1), 1},         // faces the agent
        {Vector3f(1, 0, 1), Vector3f(-1, 0, 1), 0},         // the agent is behind it
        {Vector3f(1, 0, 0.01f), Vector3f(-1, 0, 0.01f), 1}, // touching: kept whichever way it faces
    };
    for (const Case& c : cases)
    {
        VelocitySampler sampler;
        sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
        sampler.AddWall(c.start, c.end);
        EXPECT_EQ(c.kept, sampler.GetWallCount()) << c.start.x << "," << c.start.z;
    }
}

TEST(VelocitySampler, DoesNotWalkIntoATouchingWall)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // Runs from -x to +x, the direction that faces the agent. The desired velocity goes mostly
    // into it, with 0.3 along it to give sliding a direction.
    sampler.AddWall(Vector3f(-3, 0, 0.01f), Vector3f(3, 0, 0.01f));
    Vector3f out;
    sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(0.3f, 0, 1), AvoidanceQualityParams(), 1.0f, 2.0f);
    // Sliding along beats running into it.
    EXPECT_LT(out.z, 0.2f);
}

TEST(VelocitySampler, BoxesAndCapsulesWithinTheAgentsHeight)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // Spans y 0 to 1, inside the agent's height of 2. The box further down, at y 5, starts at 4.5
    // and so must add nothing.
    sampler.AddBox(Vector3f(3, 0.5f, 0), Vector3f(0.5f, 0.5f, 0.5f), kX, kY, kZ, Vector3f(0, 0, 0));
    // The agent sees two faces of the box at most: at least one edge and its corners.
    EXPECT_GE(sampler.GetThickSegmentCount(), 1);
    EXPECT_GE(sampler.GetCircleCount(), 2);
    Vector3f out;
    sampler.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 1.0f, 4.0f);
    // The box is centred on the line of travel, so turning to either side is accepted.
    EXPECT_GT(std::fabs(out.z), 0.1f);

    VelocitySampler high;
    high.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    high.AddBox(Vector3f(3, 5, 0), Vector3f(0.5f, 0.5f, 0.5f), kX, kY, kZ, Vector3f(0, 0, 0));
    EXPECT_EQ(0, high.AddCapsule(Vector3f(3, 5, 0), Vector3f(0.5f, 1, 0.5f), kY, Vector3f(0, 0, 0)));
    EXPECT_EQ(0, high.GetThickSegmentCount());
    EXPECT_EQ(0, high.GetCircleCount());

    VelocitySampler lying;
    lying.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // Lying across the path, it becomes a circle at either end and one thick segment between them.
    // The result equals the number of circles; the segment is not counted in it.
    EXPECT_EQ(2, lying.AddCapsule(Vector3f(3, 0.5f, 0), Vector3f(0.5f, 2, 0.5f), kZ, Vector3f(0, 0, 0)));
    EXPECT_EQ(2, lying.GetCircleCount());
    EXPECT_EQ(1, lying.GetThickSegmentCount());
    // Slowing down and turning aside both lower x, and either one passes.
    lying.Sample(out, Vector3f(0, 0, 0), Vector3f(1, 0, 0), AvoidanceQualityParams(), 1.0f, 4.0f);
    EXPECT_LT(out.x, 0.9f);
}

TEST(VelocitySampler, FullArraysDropFurtherShapes)
{
    VelocitySampler sampler;
    sampler.Reset(Vector3f(0, 0, 0), kIdentity, 0.5f, 2.0f);
    // Six rounds more than fit. The walls run from -x to +x with the agent in front, so none is
    // dropped for its facing, and a full array is the one reason left. Circles and walls have
    // separate limits: both reach kMaxShapes.
    for (int i = 0; i < VelocitySampler::kMaxShapes + 6; ++i)
    {
        sampler.AddCircle(Vector3f(float(i), 0, 5), Vector3f(0, 0, 0), 0.5f, 1.0f);
        sampler.AddWall(Vector3f(-1, 0, float(i + 1)), Vector3f(1, 0, float(i + 1)));
    }
    EXPECT_EQ(VelocitySampler::kMaxShapes, sampler.GetCircleCount());
    EXPECT_EQ(VelocitySampler::kMaxShapes, sampler.GetWallCount());
}
