// Trails and ribbons of the particle geometry job: the vertices a system's trails take, the
// strips written for the recorded points and for ribbon lanes, their texture coordinates, widths,
// colours, the lit format, the tail of an expiring trail, the dead particle's world trail, split
// ribbons, and the trail draw of a renderer's second material slot.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleTrailGeometry.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
using namespace particle_module_test;

// Matches the job's unlit output byte for byte, because Generate passes the vector's storage to
// the job as raw bytes: 12 bytes of position, 4 of colour and 8 of texture coordinate make 24.
// Padding or a reordered field would shift every value the tests read.
struct PlainTrailVertex
{
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(PlainTrailVertex) == 24, "plain trail vertices are 24 bytes");

// Layout of the job's output when generateLightingData is on: 12 bytes of position, 12 of normal,
// 16 of tangent, 4 of colour and 8 of texture coordinate make 52. A test that sets the flag must
// also pass this type to Generate, since the record gives only a vertex count and the byte size of
// the output comes from the type.
struct LitTrailVertex
{
    float x, y, z;
    float normal[3];
    float tangent[4];
    uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(LitTrailVertex) == 52, "lit trail vertices are 52 bytes");

class ParticleTrailTest : public particle_module_test::ParticleObjectsTest
{
protected:

    // A world-space system with its trail module on, unit scale, particles along the view's -z.
    ParticleSystem& MakeSystem(int mode, const std::vector<TestParticle>& particles)
    {
        ParticleSystem& system = MakeModuleTestSystem(m_Made, "Trails");
        TrailModule& trail = system.GetModules().trail;
        trail.enabled = true;
        // The tests use mode 0 for trails of recorded points per particle and mode 1 for ribbons
        // that join particles.
        trail.mode = mode;
        // Keeps particle size out of the strip's width, so expected widths follow from
        // widthOverTrail alone.
        trail.sizeAffectsWidth = false;
        system.GetRuntimeState().emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        SetParticles(system, particles);
        return system;
    }

    // Points recorded for particle i, oldest first, each with its time.
    static void Record(ParticleSystem& system, size_t i, const std::vector<Vector3f>& points,
                       const std::vector<float>& times = {})
    {
        ParticleBuffer& buffer = system.GetParticleBuffer();
        if (!buffer.hasTrails)
            buffer.EnableTrails();
        ParticleTrails& trails = buffer.trails;
        // All particles share one ring size. It grows to fit the longest recording and never
        // shrinks, so a short recording made after a long one doesn't cut the ring down.
        trails.Resize(buffer.GetCapacity(), std::max<int64_t>(int64_t(trails.GetRingSize()), int64_t(points.size())));
        trails.EmptySlot(i);
        const uint64_t ring = trails.GetRingSize();
        for (size_t k = 0; k < points.size(); ++k)
        {
            // The head advances before the write, so it always indexes the newest point. With a
            // ring of 3 and the head at 2, the next point goes to slot 0.
            trails.head[i] = (trails.head[i] + 1) % ring;
            const float time = k < times.size() ? times[k] : 0.0f;
            // Each particle owns a block of ring slots: with a ring of 3, slot 1 of particle 2 is
            // element 2 * 3 + 1 = 7. Points without a given time are stamped 0.
            trails.points[i * ring + trails.head[i]] = ParticleTrailPoint{points[k].x, points[k].y, points[k].z, time};
            ++trails.count[i];
        }
    }

    // The trail job's output for the system seen by an identity view (camera space = world).
    template <class Vertex = PlainTrailVertex>
    static std::vector<Vertex> Generate(ParticleSystem& system, bool shadowView = false)
    {
        ParticleRenderView view;
        view.worldToCamera = Matrix4x4f::identity;
        view.cameraRotation = Quaternionf::identity();
        view.shadowView = shadowView;
        // The renderer lives only while the record is prepared. It is gone before GenerateTrails
        // runs, so the job must work from what was copied into the record.
        ParticleSystemRenderer* renderer = CreateObjectFromCode<ParticleSystemRenderer>();
        ParticleTrailJobData record;
        ParticleGeometryJob::PrepareTrailJob(record, &system, renderer, view);
        DestroySingleObject(renderer);
        record.particles = &system.GetParticleBuffer();
        // The same count sizes the output vector and tells the job how much it may write, so it
        // has to be set before the vector is made.
        record.vertexCount = uint32_t(ParticleGeometryJob::CountTrailVertices(system));
        // Filled with a pattern, so that bytes left unwritten show.
        std::vector<Vertex> out(record.vertexCount);
        std::memset(out.data(), 0xCD, out.size() * sizeof(Vertex));
        ParticleGeometryJob::GenerateTrails(record, reinterpret_cast<uint8_t*>(out.data()));
        return out;
    }

    // The two vertices of a trail point lie half a width to either side of it, so their midpoint
    // gives the point back whatever the width.
    template <class Vertex>
    static Vector3f Centre(const Vertex& a, const Vertex& b)
    {
        return Vector3f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    }
    // Compares raw bytes, so the 0xCD fill left in an unwritten vertex fails the check, and so
    // would a float of -0.0. The count is in bytes, not vertices.
    static bool IsZero(const void* bytes, size_t count)
    {
        const uint8_t* b = static_cast<const uint8_t*>(bytes);
        for (size_t i = 0; i < count; ++i)
            if (b[i] != 0)
                return false;
        return true;
    }

};

// Particles in a row along x at z = -5, particle i the oldest first.
std::vector<TestParticle> Row(const std::vector<float>& xs)
{
    // Ages run 90, 80, 70 and so on, so index order is also oldest-first order; the tenth particle
    // reaches 0. Seeds start at 1 and are distinct.
    std::vector<TestParticle> particles;
    for (size_t i = 0; i < xs.size(); ++i)
        particles.push_back({Vector3f(xs[i], 0.0f, -5.0f), Vector3f(0, 0, 0), 1.0f, 90.0f - 10.0f * float(i), 2.0f,
                             uint32_t(i + 1)});
    return particles;
}

// A strip of n points takes 2n vertices plus one degenerate vertex at each end. A per-particle
// trail adds the particle itself as a point, hence 2(p + 1) + 2 = 2p + 4.
TEST_F(ParticleTrailTest, TheVerticesReservedForEachKindOfTrail)
{
    // Per-particle trails: 2p + 4 for each particle with p > 0 points.
    ParticleSystem& points = MakeSystem(0, Row({0.0f, 1.0f, 2.0f}));
    Record(points, 1, {Vector3f(1, 1, -5)});
    Record(points, 2, {Vector3f(2, 1, -5), Vector3f(2, 2, -5), Vector3f(2, 3, -5)});
    EXPECT_EQ(0u + 6u + 10u, ParticleGeometryJob::CountTrailVertices(points));

    struct Case
    {
        size_t particles;
        int32_t ribbons;
        bool attach;
        bool split;
        uint64_t vertices;
    };
    // One ribbon of 10 particles needs 2 * 10 + 2 = 22, and an attached end adds a point for 24.
    // Seven particles in 3 ribbons need 14 + 3 * 2 = 20. Five ribbons over 2 particles fill only
    // two lanes: 4 + 2 * 2 = 8. Splitting reserves 4 * 10 + 4 = 44, or 6 * 10 = 60 when attached.
    const Case cases[] = {
        {10, 1, false, false, 22}, {10, 1, true, false, 24}, {10, 1, false, true, 44},
        // Split and attached: every particle may be a ribbon of its own with its end.
        {10, 1, true, true, 60},   {1, 1, false, false, 4},  {7, 3, false, false, 20},
        {2, 5, false, false, 8},   {0, 1, false, false, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<float> xs(c.particles, 0.0f);
        ParticleSystem& ribbons = MakeSystem(1, Row(xs));
        // Sets the count to zero directly, so the empty case doesn't depend on how SetParticles
        // treats an empty list.
        if (c.particles == 0)
            ribbons.GetParticleBuffer().Resize(0);
        TrailModule& trail = ribbons.GetModules().trail;
        trail.ribbonCount = c.ribbons;
        trail.attachRibbonsToTransform = c.attach;
        trail.splitSubEmitterRibbons = c.split;
        EXPECT_EQ(c.vertices, ParticleGeometryJob::CountTrailVertices(ribbons))
            << c.particles << " particles, " << c.ribbons << " ribbons, attach " << c.attach << ", split " << c.split;
    }
}

// The strip runs from the particle at x = 0 to its point at x = 1. Vertices 0 and 5 repeat their
// neighbours 1 and 4, which lets strips follow one another in a single draw with only zero-area
// triangles between them.
TEST_F(ParticleTrailTest, AParticleWithOnePointDrawsAStripOfTwoPointsBetweenDegenerateEnds)
{
    ParticleSystem& system = MakeSystem(0, Row({0.0f, 5.0f}));
    Record(system, 0, {Vector3f(1.0f, 0.0f, -5.0f)});
    system.GetModules().trail.widthOverTrail.Reset(kMinMaxStateScalar, 0.5f);
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(6u, v.size()); // the second particle has no points and adds nothing
    EXPECT_EQ(0, std::memcmp(&v[0], &v[1], sizeof v[0]));
    EXPECT_EQ(0, std::memcmp(&v[4], &v[5], sizeof v[0]));
    // The particle, then its point; half the width (0.5) to each side, v 1 then 0.
    const float expected[4][5] = {{0.0f, -0.25f, 1.0f, 0.0f, 1.0f},
                                  {0.0f, 0.25f, 0.0f, 0.0f, 0.0f},
                                  {1.0f, -0.25f, 1.0f, 1.0f, 1.0f},
                                  {1.0f, 0.25f, 0.0f, 1.0f, 0.0f}};
    for (int k = 0; k < 4; ++k)
    {
        // Skips the leading degenerate vertex. The strip runs along x and is seen along z, so its
        // width shows up in y.
        const PlainTrailVertex& at = v[size_t(k) + 1];
        EXPECT_NEAR(expected[k][0], at.x, 1e-5f) << k;
        EXPECT_NEAR(expected[k][1], at.y, 1e-5f) << k;
        EXPECT_NEAR(-5.0f, at.z, 1e-5f) << k;
        EXPECT_FLOAT_EQ(expected[k][2], at.v) << k;
        EXPECT_NEAR(expected[k][3], at.u, 1e-5f) << k;
    }
    // A shadow view pushes each point away from the viewer by the bias times its width.
    system.GetModules().trail.shadowBias = 0.5f;
    // Bias 0.5 times width 0.5 gives 0.25, so z goes from -5 to -4.75. The loop covers all six
    // vertices, because the degenerate ends must move with their neighbours to stay degenerate.
    const std::vector<PlainTrailVertex> shadow = Generate(system, true);
    ASSERT_EQ(6u, shadow.size());
    for (const PlainTrailVertex& at : shadow)
        EXPECT_NEAR(-5.0f + 0.25f, at.z, 1e-5f);
}

// Particle k in age order goes to lane k % 3. The lanes are written one after another as separate
// strips, (6 + 2) + (4 + 2) + (4 + 2) = 20 vertices.
TEST_F(ParticleTrailTest, ThreeRibbonsDealTheParticlesOldestFirstOverTheirLanes)
{
    ParticleSystem& system = MakeSystem(1, Row({0, 1, 2, 3, 4, 5, 6}));
    system.GetModules().trail.ribbonCount = 3;
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(20u, v.size());
    // Strips of 3, 2 and 2 points: {0, 3, 6}, {1, 4}, {2, 5}.
    const std::vector<std::vector<float>> lanes = {{0, 3, 6}, {1, 4}, {2, 5}};
    // Walks the output vertex by vertex through all three strips; ending exactly at the vector's
    // size shows that the strips fill the reserved space without a gap.
    size_t at = 0;
    for (const std::vector<float>& lane : lanes)
    {
        ++at; // the leading degenerate vertex
        for (float x : lane)
        {
            EXPECT_NEAR(x, Centre(v[at], v[at + 1]).x, 1e-5f) << "lane starting at " << lane[0];
            at += 2;
        }
        // Steps over the strip's trailing degenerate vertex.
        ++at;
    }
    EXPECT_EQ(v.size(), at);
}

// Mode 0 divides the distance covered by the whole length (3 / 10 = 0.3 at the third point), mode
// 1 keeps the distance itself, mode 2 divides the point's index by the last index (2 / 4 = 0.5),
// and mode 3 keeps the index. The uneven spacing of the points is what tells the distance modes
// from the index modes.
TEST_F(ParticleTrailTest, EachTextureModeSpreadsTheCoordinateAlongTheRibbon)
{
    struct Case
    {
        int32_t mode;
        float u[5];
    };
    // Points 0, 1, 3, 6 and 10 along x: a length of 10.
    const Case cases[] = {{0, {0.0f, 0.1f, 0.3f, 0.6f, 1.0f}},
                          {1, {0.0f, 1.0f, 3.0f, 6.0f, 10.0f}},
                          {2, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
                          {3, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(1, Row({0, 1, 3, 6, 10}));
        system.GetModules().trail.textureMode = c.mode;
        const std::vector<PlainTrailVertex> v = Generate(system);
        ASSERT_EQ(12u, v.size());
        for (size_t i = 0; i < 5; ++i)
        {
            // Point i has its pair at 1 + 2i and 2 + 2i, after the leading degenerate vertex;
            // point 3 is at 7 and 8. Both sides must carry exactly the same u.
            EXPECT_NEAR(c.u[i], v[1 + 2 * i].u, 1e-5f) << "mode " << c.mode << " point " << i;
            EXPECT_EQ(v[1 + 2 * i].u, v[2 + 2 * i].u);
        }
    }
}

// One particle still has 2 + 2 = 4 vertices reserved, but a single point spans no strip. The job
// has to clear that space itself, as the 0xCD fill would otherwise remain and be read as geometry.
TEST_F(ParticleTrailTest, ALoneRibbonParticleWritesZeroVertices)
{
    ParticleSystem& system = MakeSystem(1, Row({2.0f}));
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(4u, v.size());
    EXPECT_TRUE(IsZero(v.data(), v.size() * sizeof v[0]));
}

TEST_F(ParticleTrailTest, LightingDataMakesLitVerticesFacingTheCamera)
{
    ParticleSystem& system = MakeSystem(1, Row({0.0f, 2.0f}));
    system.GetModules().trail.generateLightingData = true;
    const std::vector<LitTrailVertex> v = Generate<LitTrailVertex>(system);
    ASSERT_EQ(6u, v.size());
    // Checks the four vertices of the two points and leaves out the degenerate ends at 0 and 5.
    for (size_t i = 1; i < 5; ++i)
    {
        // The camera matrix's third column, and its side turned a quarter in the view plane.
        EXPECT_FLOAT_EQ(0.0f, v[i].normal[0]);
        EXPECT_FLOAT_EQ(0.0f, v[i].normal[1]);
        EXPECT_FLOAT_EQ(1.0f, v[i].normal[2]);
        // Either direction along x is accepted for the tangent; only its axis is fixed.
        EXPECT_NEAR(1.0f, std::fabs(v[i].tangent[0]), 1e-5f);
        EXPECT_NEAR(0.0f, v[i].tangent[1], 1e-5f);
        EXPECT_FLOAT_EQ(1.0f, v[i].tangent[3]);
        EXPECT_EQ(255, v[i].rgba[3]);
    }
    EXPECT_NEAR(0.0f, Centre(v[1], v[2]).x, 1e-5f);
    EXPECT_NEAR(2.0f, Centre(v[3], v[4]).x, 1e-5f);
    EXPECT_FLOAT_EQ(1.0f, v[1].v);
    EXPECT_FLOAT_EQ(0.0f, v[2].v);
}

// With inheritance on, each channel is the product of both colours over 255: green is 100 * 128 /
// 255 = 50.2, stored as 50, while red stays at 200 * 255 / 255 = 200. With it off, the trail's
// colour is used alone.
TEST_F(ParticleTrailTest, ColoursComeFromTheParticleAndTheTrailGradients)
{
    struct Case
    {
        bool inherit;
        uint8_t expected[4];
    };
    // Particle colour (200, 100, 50, 255), colour over the trail (255, 128, 255, 255).
    const Case cases[] = {{true, {200, 50, 50, 255}}, {false, {255, 128, 255, 255}}};
    for (const Case& c : cases)
    {
        ParticleSystem& system = MakeSystem(1, Row({0.0f, 1.0f}));
        ParticleBuffer& buffer = system.GetParticleBuffer();
        // Red goes in the lowest byte, so on a little-endian machine the packed word reads back as
        // rgba[0] to rgba[3] in order.
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            buffer.color[i] = 200u | 100u << 8 | 50u << 16 | 255u << 24;
        TrailModule& trail = system.GetModules().trail;
        trail.inheritParticleColor = c.inherit;
        trail.colorOverTrail.Reset(kMinMaxGradientColor);
        // 128 / 255 is used instead of 0.5 so that the channel converts back to the byte 128.
        trail.colorOverTrail.maxColor = ColorRGBAf(1.0f, 128.0f / 255.0f, 1.0f, 1.0f);
        const std::vector<PlainTrailVertex> v = Generate(system);
        ASSERT_EQ(6u, v.size());
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(c.expected[ch], v[1].rgba[ch]) << "inherit " << c.inherit << " channel " << ch;
    }
}

// An expired oldest point isn't dropped at once but slides towards its neighbour, so the tail
// shortens smoothly. Here it expired at 0 + 2 = 2 s and the next one does at 2.5 s, so at 2.25 s
// it is (2.25 - 2) / 0.5 = half way from x = 3 to x = 2.
TEST_F(ParticleTrailTest, TheOldestPointMovesTowardsTheNextAsItExpires)
{
    ParticleSystem& system = MakeSystem(0, Row({0.0f}));
    // Points 0.5 s apart; a trail lifetime of 1 x the 2 s start lifetime; 0.25 s past the oldest
    // point's expiry it has moved half way to the next one.
    Record(system, 0, {Vector3f(3, 0, -5), Vector3f(2, 0, -5), Vector3f(1, 0, -5)}, {0.0f, 0.5f, 1.0f});
    system.GetModules().trail.trailClock = 2.25f;
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(10u, v.size());
    // Points are recorded oldest first but drawn from the particle back: the particle at 0, then
    // the newest point at 1, then 2, then the moved tail at 2.5.
    const float xs[4] = {0.0f, 1.0f, 2.0f, 2.5f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(xs[k], Centre(v[size_t(1 + 2 * k)], v[size_t(2 + 2 * k)]).x, 1e-5f) << k;
}

TEST_F(ParticleTrailTest, TheWorldTrailOfADeadLocalParticleStartsAtItsNewestPoint)
{
    struct Case
    {
        float agePercent;
        float headX;
    };
    // The system stands at x = 10: a live particle at its origin starts the trail there; a dead
    // one (held while its trail fades) starts at its newest recorded point instead.
    const Case cases[] = {{50.0f, 10.0f}, {101.0f, 20.0f}};
    for (const Case& c : cases)
    {
        // An agePercent above 100 marks the particle as dead; 101 is used for that case.
        ParticleSystem& system = MakeSystem(0, {{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, c.agePercent, 2.0f, 3}});
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceLocal;
        system.GetRuntimeState().simulationToWorld.SetTranslate(Vector3f(10.0f, 0.0f, -5.0f));
        // The recorded points are taken as world positions: the newest stays at x = 20 and isn't
        // moved by the system's offset of 10, while the live particle's local origin is.
        system.GetModules().trail.worldSpace = true;
        Record(system, 0, {Vector3f(21, 0, -5), Vector3f(20, 0, -5)}, {0.0f, 0.0f});
        const std::vector<PlainTrailVertex> v = Generate(system);
        // Both cases write 2 * 2 + 4 = 8 vertices. For the dead particle the head coincides with
        // the newest point, so its first two points are both at x = 20.
        ASSERT_EQ(8u, v.size());
        const Vector3f head = Centre(v[1], v[2]);
        EXPECT_NEAR(c.headX, head.x, 1e-5f) << c.agePercent;
        EXPECT_NEAR(-5.0f, head.z, 1e-5f) << c.agePercent;
        EXPECT_NEAR(20.0f, Centre(v[3], v[4]).x, 1e-5f) << c.agePercent;
    }
}

// Ribbons are formed by equal parentSeed, not by lanes. Four particles reserve 4 * 4 + 4 = 20
// vertices, but two ribbons of two points use only 2 * (2 * 2 + 2) = 12.
TEST_F(ParticleTrailTest, SplitRibbonsFollowTheirGroupsAndLeaveTheRestOfTheBudgetZero)
{
    ParticleSystem& system = MakeSystem(1, Row({0, 1, 2, 3}));
    system.GetModules().trail.splitSubEmitterRibbons = true;
    ParticleBuffer& buffer = system.GetParticleBuffer();
    buffer.EnableParentSeed();
    const uint32_t groups[4] = {1, 2, 1, 2};
    for (size_t i = 0; i < 4; ++i)
        buffer.parentSeed[i] = groups[i];
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(20u, v.size());
    // The higher group first, each oldest first: {1, 3}, then {0, 2}; 12 vertices, 8 zero.
    const float xs[2][2] = {{1, 3}, {0, 2}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 2; ++k)
            EXPECT_NEAR(xs[r][k], Centre(v[size_t(6 * r + 1 + 2 * k)], v[size_t(6 * r + 2 + 2 * k)]).x, 1e-5f);
    // The unused tail must be cleared, because zero vertices collapse to zero-area triangles while
    // leftover bytes would draw as stray ones.
    EXPECT_TRUE(IsZero(&v[12], 8 * sizeof v[0]));
}

TEST_F(ParticleTrailTest, EverySplitRibbonKeepsItsEndAtTheSystem)
{
    // Six particles of six groups, attached: six ribbons of two points each, ending at the
    // world-space system's position (3, 0, -5), all inside the reserved vertices.
    ParticleSystem& system = MakeSystem(1, Row({0, 1, 2, 3, 4, 5}));
    // Both switches together give the largest reservation, 6 * 6 = 36 vertices, and six ribbons of
    // 2 * 2 + 2 vertices use all of it. A smaller reservation would leave the last ribbons without
    // room for their ends.
    TrailModule& trail = system.GetModules().trail;
    trail.splitSubEmitterRibbons = true;
    trail.attachRibbonsToTransform = true;
    system.GetRuntimeState().emitterToSimulation.SetTranslate(Vector3f(3.0f, 0.0f, -5.0f));
    ParticleBuffer& buffer = system.GetParticleBuffer();
    buffer.EnableParentSeed();
    for (size_t i = 0; i < 6; ++i)
        buffer.parentSeed[i] = uint32_t(i + 1);
    const std::vector<PlainTrailVertex> v = Generate(system);
    ASSERT_EQ(36u, v.size());
    for (size_t r = 0; r < 6; ++r)
    {
        const size_t first = 6 * r;
        // The highest group comes first, so ribbon r starts at particle 5 - r. Ribbon 2 starts at
        // x = 3, where its end also lies, and is still written in full.
        EXPECT_NEAR(float(5 - r), Centre(v[first + 1], v[first + 2]).x, 1e-5f) << r;
        const Vector3f end = Centre(v[first + 3], v[first + 4]);
        EXPECT_NEAR(3.0f, end.x, 1e-5f) << r;
        EXPECT_NEAR(-5.0f, end.z, 1e-5f) << r;
    }
}

// The trail draw through the renderer's node on the recording device.
class ParticleTrailDrawTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        ASSERT_TRUE(CreateNullGfxDevice());
    }
    // The objects go before the device, so renderers are torn down while the device behind their
    // vertex buffers still exists.
    void TearDown() override
    {
        for (GameObject* object : m_Made)
            DestroyObjectHighLevel(object);
        DestroyGfxDevice();
    }
    std::vector<GameObject*> m_Made;
};

// The last argument of DrawNode picks the material slot: 0 draws the particles and 1 the trail.
// Without particle geometry slot 0 must record no draw, and slot 1 must add exactly one in both
// modes.
TEST_F(ParticleTrailDrawTest, ARendererWithoutParticleGeometryDrawsOnlyItsTrailStrip)
{
    struct Case
    {
        ParticleRenderMode mode;
        size_t particleDraws;
    };
    const Case cases[] = {{kParticleRenderNone, 0}, {kParticleRenderBillboard, 1}};
    for (const Case& c : cases)
    {
        GameObject* object =
            CreateGameObject("Ribbon", "Transform", "ParticleSystem", "ParticleSystemRenderer", nullptr);
        m_Made.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        system.GetReadOnlyState().playOnAwake = false;
        system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        // The simulation space was just changed, so the matrices are brought up to date before
        // particles are emitted.
        system.UpdateEmitterMatrices();
        system.GetModules().trail.enabled = true;
        system.GetModules().trail.mode = 1;
        for (int i = 0; i < 3; ++i)
        {
            ParticleSystemParticle record{};
            record.position = Vector3f(float(i), 0.0f, 0.0f);
            record.startSize = Vector3f(1.0f, 1.0f, 1.0f);
            record.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
            record.color = 0xFFFFFFFFu;
            record.randomSeed = uint32_t(i + 1);
            record.startLifetime = 5.0f;
            // Remaining lifetimes of 5, 4 and 3 s give the particles different ages, which settles
            // their order along the ribbon.
            record.lifetime = 5.0f - float(i);
            record.meshIndex = -1;
            system.EmitParticleExternal(record);
        }
        ParticleSystemRenderer& renderer = *object->QueryComponent<ParticleSystemRenderer>();
        renderer.SetRenderMode(c.mode);
        ParticleRenderView view;
        // Moves the particles from z = 0 to z = -8 in camera space, in front of a viewer that
        // looks along -z.
        view.worldToCamera.SetTranslate(Vector3f(0.0f, 0.0f, -8.0f));
        view.cameraRotation = Quaternionf::identity();
        ParticleSystemRenderer* list[1] = {&renderer};
        ParticleGeometryJob::Schedule(list, 1, view);
        const ParticleRendererRenderData& render = renderer.GetRenderData();
        EXPECT_EQ(3u, render.particleCount);
        // Three particles in one ribbon: 2 * 3 + 2 = 8, reserved whether or not the particles
        // themselves are drawn.
        EXPECT_EQ(8u, render.trailVertexCount);
        EXPECT_FALSE(render.trailLit);
        ASSERT_NE(nullptr, render.trailRange.buffer);
        EXPECT_EQ(0, renderer.GetTrailLightingWord());

        // The cast holds because SetUp created this device and stops the test if that fails.
        NullGfxDevice& device = static_cast<NullGfxDevice&>(GetRealGfxDevice());
        RenderNodeQueue queue(kMemRenderer);
        queue.GetNodeArray().resize_initialized(1, RenderNode{});
        // The node keeps only a pointer to this local, so it has to outlive both DrawNode calls.
        ParticleRenderNodeData data{render, renderer.GetMaskInteraction()};
        queue.GetNode(0).customData = &data;
        // The device lives through both cases and its count keeps growing, so each case compares
        // with its own starting value.
        const size_t before = device.CountCalls("DrawBuffers");
        ParticleSystemRenderer::DrawNode(queue, 0, 0, 0);
        EXPECT_EQ(before + c.particleDraws, device.CountCalls("DrawBuffers")) << c.mode;
        ParticleSystemRenderer::DrawNode(queue, 0, 0, 1);
        EXPECT_EQ(before + c.particleDraws + 1, device.CountCalls("DrawBuffers")) << c.mode;
        // Detaches the local data before the queue is cleared, so that clearing never reaches an
        // object on the stack.
        queue.GetNode(0).customData = nullptr;
        queue.Clear(false);
    }
}
} // namespace
