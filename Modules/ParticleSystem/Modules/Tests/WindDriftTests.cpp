// Particles and the wind module together: a system beside a directional wind zone drifts along
// the zone's forward axis, and the same system without the zone stays where it was born.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/IWind.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class WindDriftTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        m_WasPlaying = IsPlaying();
        SetIsPlaying(true);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
        SetIsPlaying(m_WasPlaying);
    }

    // Ten still particles at the origin, in world space, feeling outside forces; their mean
    // position after a second of 1/30 s frames.
    Vector3f DriftAfterOneSecond()
    {
        GameObject* object = CreateGameObject("Dust", "Transform", "ParticleSystem", nullptr);
        m_Objects.push_back(object);
        ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
        ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
        settings.playOnAwake = false;
        settings.autoRandomSeed = false;
        settings.randomSeed = 7;
        settings.moveWithTransform = kParticleSystemSimulationSpaceWorld;
        ParticleSystemModules& modules = system.GetModules();
        modules.emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
        modules.initial.startSpeed.Reset(kMinMaxStateScalar, 0.0f);
        modules.initial.startLifetime.Reset(kMinMaxStateScalar, 10.0f);
        modules.shape.enabled = false;
        modules.externalForces.enabled = true;
        system.Play(false);
        system.Emit(10);
        for (int frame = 0; frame < 30; ++frame)
            ParticleSystem::UpdateImmediate(system, 0, 0, 1.0f / 30.0f);
        const ParticleBuffer& buffer = system.GetParticleBuffer();
        Vector3f sum(0, 0, 0);
        const size_t count = buffer.GetParticleCount();
        EXPECT_EQ(count, 10u);
        for (size_t i = 0; i < count; ++i)
            sum += Vector3f(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        return count > 0 ? sum / static_cast<float>(count) : sum;
    }

    std::vector<GameObject*> m_Objects;
    bool m_WasPlaying = false;
};

TEST_F(WindDriftTest, AParticleSystemBesideADirectionalWindZoneDriftsWithIt)
{
    ASSERT_NE(GetIWind(), nullptr) << "the wind module installs the wind interface at start-up";
    const Vector3f still = DriftAfterOneSecond();
    EXPECT_NEAR(still.x, 0.0f, 1e-4f);
    EXPECT_NEAR(still.z, 0.0f, 1e-4f);

    // A directional zone turned to blow along +x (its forward axis), at its default strength.
    GameObject* wind = CreateGameObject("Wind", "Transform", "WindZone", nullptr);
    m_Objects.push_back(wind);
    // A quarter turn about y: sin and cos of 45 degrees.
    wind->QueryComponent<Transform>()->SetRotation(Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    const Vector3f drifted = DriftAfterOneSecond();
    EXPECT_GT(drifted.x, 0.1f);
    EXPECT_NEAR(drifted.z, 0.0f, 0.01f * drifted.x);
    EXPECT_NEAR(drifted.y, still.y, 1e-4f);
}
} // namespace
