#pragma once
// A particle system on a game object of its own for the module tests, and particles written
// straight into its buffer.
#include <gtest/gtest.h>
#include <vector>
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace particle_module_test
{
// A test whose game objects, made into m_Made, go when it ends.
class ParticleObjectsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
    }
    void TearDown() override
    {
        for (GameObject* object : m_Made)
            DestroyObjectHighLevel(object);
    }
    std::vector<GameObject*> m_Made;
};

struct TestParticle
{
    Vector3f position;
    Vector3f velocity;
    float size = 1.0f;
    float agePercent = 20.0f;
    float lifetime = 2.0f;
    uint32_t seed = 1;
};

inline ParticleSystem& MakeModuleTestSystem(std::vector<GameObject*>& made, const char* name)
{
    GameObject* object = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
    made.push_back(object);
    ParticleSystem& system = *object->QueryComponent<ParticleSystem>();
    system.GetReadOnlyState().playOnAwake = false;
    system.GetReadOnlyState().autoRandomSeed = false;
    system.GetReadOnlyState().randomSeed = 77;
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    system.GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
    return system;
}

// Replaces the system's particles (padded to a group of four with copies of the last).
inline void SetParticles(ParticleSystem& system, const std::vector<TestParticle>& particles)
{
    system.EnsureArrays();
    ParticleBuffer& buffer = system.GetParticleBuffer();
    const size_t n = particles.size();
    buffer.Reserve(((n + 3) / 32 + 1) * 32);
    buffer.Resize((n + 3) & ~size_t(3));
    for (size_t i = 0; i < buffer.GetParticleCount(); ++i)
    {
        const TestParticle& p = particles[std::min(i, n - 1)];
        for (int axis = 0; axis < 3; ++axis)
        {
            buffer.position[axis][i] = (&p.position.x)[axis];
            buffer.velocity[axis][i] = (&p.velocity.x)[axis];
            buffer.animatedVelocity[axis][i] = 0.0f;
        }
        buffer.startSize[0][i] = p.size;
        buffer.agePercent[i] = p.agePercent;
        buffer.invStartLifetime[i] = 1.0f / p.lifetime;
        buffer.randomSeed[i] = p.seed;
        buffer.rotation[2][i] = 0.0f;
        buffer.color[i] = 0xFFFFFFFFu;
    }
    buffer.Resize(n);
}

inline Vector3f PositionOf(const ParticleSystem& system, size_t i)
{
    const ParticleBuffer& b = system.GetParticleBuffer();
    return Vector3f(b.position[0][i], b.position[1][i], b.position[2][i]);
}
inline Vector3f VelocityOf(const ParticleSystem& system, size_t i)
{
    const ParticleBuffer& b = system.GetParticleBuffer();
    return Vector3f(b.velocity[0][i], b.velocity[1][i], b.velocity[2][i]);
}

// A job record made on the main thread as the manager makes one, destroyed with the holder.
struct ScopedJob
{
    explicit ScopedJob(ParticleSystem& system, float step = 0.02f)
        : job(ParticleSystem::CreateUpdateJob(system, 0, step))
    {
    }
    ~ScopedJob() { ParticleUpdateJob::Destroy(job); }
    ScopedJob(const ScopedJob&) = delete;
    ScopedJob& operator=(const ScopedJob&) = delete;
    ParticleUpdateJob* job;
};
} // namespace particle_module_test
