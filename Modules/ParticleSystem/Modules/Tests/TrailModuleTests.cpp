// Trail points: which particles record, the distance between points, the ring growing in order,
// expiry after the trail lifetime, and the stored form's limits.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
using namespace particle_module_test;

class TrailModuleTest : public particle_module_test::ParticleObjectsTest
{
protected:
    ParticleSystem& MakeTrailSystem()
    {
        ParticleSystem& system = MakeModuleTestSystem(m_Made, "Trails");
        system.GetModules().trail.enabled = true;
        return system;
    }
    // Moves every particle by offset and records.
    static void Step(ParticleSystem& system, const Vector3f& offset, float dt)
    {
        ParticleBuffer& buffer = system.GetParticleBuffer();
        for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
            for (int axis = 0; axis < 3; ++axis)
                buffer.position[axis][i] += (&offset.x)[axis];
        ScopedJob job(system, dt);
        const float steps[4] = {dt, dt, dt, dt};
        TrailPointKernel(system.GetModules().trail, *job.job, buffer, 0, buffer.GetParticleCount(), steps);
    }
    static std::vector<float> Xs(const ParticleSystem& system, size_t i)
    {
        const ParticleTrails& trails = system.GetParticleBuffer().trails;
        std::vector<float> xs;
        const uint64_t ring = trails.GetRingSize();
        for (uint64_t j = 0; j < trails.count[i]; ++j)
            xs.push_back(trails.points[i * ring + (trails.start[i] + j) % ring].x);
        return xs;
    }
};

TEST_F(TrailModuleTest, ARatioDecidesByTheSeedForTheWholeLife)
{
    ParticleSystem& system = MakeTrailSystem();
    system.GetModules().trail.ratio = 0.5f;
    std::vector<TestParticle> particles;
    for (uint32_t seed = 1; seed <= 16; ++seed)
        particles.push_back({Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 10.0f, 10.0f, seed * 747796405u});
    SetParticles(system, particles);
    for (int step = 0; step < 3; ++step)
        Step(system, Vector3f(1.0f, 0.0f, 0.0f), 0.1f);
    int recording = 0;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        const bool records = ParticleRandom01(particles[i].seed + 0x8ABFF360u) <= 0.5f;
        EXPECT_EQ(system.GetParticleBuffer().trails.count[i], records ? 3u : 0u) << i;
        recording += records ? 1 : 0;
    }
    EXPECT_GT(recording, 0);
    EXPECT_LT(recording, 16);
}

TEST_F(TrailModuleTest, PointsNeedTheMinimumDistanceAndTheFifthDoublesTheRingInOrder)
{
    ParticleSystem& system = MakeTrailSystem();
    SetParticles(system, {{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 10.0f, 100.0f, 3u},
                          {Vector3f(0, 5, 0), Vector3f(0, 0, 0), 1.0f, 10.0f, 100.0f, 4u}});
    Step(system, Vector3f(0, 0, 0), 0.1f);
    Step(system, Vector3f(0.1f, 0, 0), 0.1f); // closer than 0.2: nothing
    EXPECT_EQ(Xs(system, 0), (std::vector<float>{0.0f}));
    Step(system, Vector3f(0.2f, 0, 0), 0.1f); // 0.3 from the newest
    Step(system, Vector3f(1.0f, 0, 0), 0.1f);
    Step(system, Vector3f(1.0f, 0, 0), 0.1f);
    const ParticleTrails& trails = system.GetParticleBuffer().trails;
    EXPECT_EQ(trails.GetRingSize(), 4u);
    Step(system, Vector3f(1.0f, 0, 0), 0.1f);
    EXPECT_EQ(trails.GetRingSize(), 8u) << "the fifth point doubles every ring";
    const std::vector<float> expected = {0.0f, 0.3f, 1.3f, 2.3f, 3.3f};
    const std::vector<float> xs = Xs(system, 0);
    ASSERT_EQ(xs.size(), expected.size());
    for (size_t j = 0; j < xs.size(); ++j)
        EXPECT_NEAR(xs[j], expected[j], 1e-5f) << j;
    EXPECT_EQ(Xs(system, 1).size(), 5u);
}

TEST_F(TrailModuleTest, PointsExpireAfterTheTrailLifetimeTheOldestOnlyOnceTheNextHasToo)
{
    ParticleSystem& system = MakeTrailSystem();
    TrailModule& trail = system.GetModules().trail;
    trail.lifetime.Reset(kMinMaxStateScalar, 0.5f);
    // Start lifetime 2 s: points live 1 s of trail clock.
    SetParticles(system, {{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 10.0f, 2.0f, 3u}});
    Step(system, Vector3f(0, 0, 0), 0.25f);    // point at clock 0.25
    Step(system, Vector3f(1.0f, 0, 0), 0.25f); // point at 0.5
    trail.ratio = 0.0f;                        // record nothing more
    Step(system, Vector3f(1.0f, 0, 0), 0.8f);  // clock 1.3: the oldest is past its time, the next is not
    EXPECT_EQ(Xs(system, 0), (std::vector<float>{0.0f, 1.0f}));
    Step(system, Vector3f(1.0f, 0, 0), 0.2f);  // 1.5 = 0.5 + 1: not yet past
    EXPECT_EQ(Xs(system, 0).size(), 2u);
    Step(system, Vector3f(1.0f, 0, 0), 0.01f); // 1.51: the next expired, and with it the oldest
    EXPECT_TRUE(Xs(system, 0).empty());
    // Size affects the lifetime by its largest axis.
    trail.sizeAffectsLifetime = true;
    ParticleBuffer& buffer = system.GetParticleBuffer();
    buffer.Enable3DSize();
    buffer.startSize[0][0] = 1.0f;
    buffer.startSize[1][0] = 3.0f;
    buffer.startSize[2][0] = 2.0f;
    EXPECT_FLOAT_EQ(trail.GetTrailLifetime(buffer, 0), 3.0f);
}

TEST_F(TrailModuleTest, ADeadParticleRecordsNothingAndAModeChangeEmptiesTheRings)
{
    ParticleSystem& system = MakeTrailSystem();
    SetParticles(system, {{Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 100.0f, 10.0f, 3u},
                          {Vector3f(0, 5, 0), Vector3f(0, 0, 0), 1.0f, 10.0f, 10.0f, 4u}});
    Step(system, Vector3f(1, 0, 0), 0.1f);
    EXPECT_TRUE(Xs(system, 0).empty());
    EXPECT_EQ(Xs(system, 1).size(), 1u);
    // A stored form that switches to ribbons and back sets the reset.
    using namespace particle_test;
    TrailModule& trail = system.GetModules().trail;
    TrailModule ribbon;
    ribbon.mode = 2; // read back as 1
    ribbon.ribbonCount = 0;
    ribbon.textureMode = 7;
    TypeTree tree;
    Generate(ribbon, tree);
    const Bytes bytes = Write(ribbon);
    ASSERT_TRUE(ReadChecked(tree, bytes, trail));
    EXPECT_EQ(trail.mode, 1);
    EXPECT_EQ(trail.ribbonCount, 1);
    EXPECT_EQ(trail.textureMode, 3);
    trail.mode = 0;
    EXPECT_TRUE(trail.resetPending);
    Step(system, Vector3f(1, 0, 0), 0.1f);
    EXPECT_EQ(Xs(system, 1).size(), 1u) << "emptied, then the new point";
}

// Played by the update manager: a burst of moving particles of lifetime 1 s whose trail points
// live 0.5 s. Without dieWithParticles a dead particle with points stays where it died until
// its last point has expired; one that recorded nothing dies at once.
TEST_F(TrailModuleTest, DeadParticlesStayFrozenUntilTheirTrailsExpireWithoutDieWithParticles)
{
    struct Case
    {
        bool dieWithParticles;
        float ratio;
        bool held;
    };
    const Case cases[] = {{true, 1.0f, false}, {false, 1.0f, true}, {false, 0.0f, false}};
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);
    const auto frame = [](float dt) {
        GetParticleUpdateManager().ScheduleUpdatesWithSteps(dt, dt);
        GetParticleUpdateManager().EndUpdateAll();
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "dieWithParticles " << c.dieWithParticles << " ratio " << c.ratio);
        ParticleSystem& system = MakeTrailSystem();
        system.GetReadOnlyState().looping = false;
        ParticleSystemEmissionData& data = system.GetModules().emission.GetEmissionData();
        data.m_BurstCount = 1;
        data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, 4.0f);
        data.m_Bursts[0].cycleCount = 1;
        system.GetModules().initial.startSpeed.Reset(kMinMaxStateScalar, 2.0f);
        system.GetModules().initial.startLifetime.Reset(kMinMaxStateScalar, 1.0f);
        TrailModule& trail = system.GetModules().trail;
        trail.dieWithParticles = c.dieWithParticles;
        trail.ratio = c.ratio;
        trail.lifetime.Reset(kMinMaxStateScalar, 0.5f);
        trail.minVertexDistance = 0.1f; // a point every frame
        system.Play(false);
        for (int i = 0; i < 11; ++i)
            frame(0.1f); // 1.1 s: every particle is past its lifetime
        if (!c.held)
        {
            EXPECT_EQ(system.GetParticleCount(), 0);
            continue;
        }
        ASSERT_EQ(system.GetParticleCount(), 4);
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        const Vector3f where = PositionOf(system, 0);
        EXPECT_GT(buffer.agePercent[0], 100.0f);
        EXPECT_GT(Magnitude(where), 1.5f) << "it flew before it died";
        const uint64_t points = buffer.trails.count[0];
        EXPECT_GT(points, 1u);
        frame(0.1f);
        EXPECT_EQ(PositionOf(system, 0), where) << "a held particle does not move";
        EXPECT_EQ(particle_module_test::VelocityOf(system, 0), Vector3f(0, 0, 0));
        EXPECT_LT(buffer.trails.count[0], points) << "its points still expire";
        // The last point, recorded just before death at about 1 s, expires 0.5 s later; the
        // particle stays frozen until then.
        int frames = 12;
        while (system.GetParticleCount() > 0 && frames < 30)
        {
            EXPECT_EQ(PositionOf(system, 0), where);
            frame(0.1f);
            ++frames;
        }
        EXPECT_EQ(system.GetParticleCount(), 0);
        EXPECT_GE(frames, 15) << "held past the trail lifetime";
        EXPECT_LE(frames, 17) << "removed once the points are gone";
    }
    SetIsPlaying(wasPlaying);
}
} // namespace
