// What a sub-emitter inherits from its parent particle: the colour and size the parent draws,
// that is its own through the parent's colour and size modules, not its start values alone.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/Tests/ParticleModuleTestSystem.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
class SubEmitterInheritanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
    }
    std::vector<GameObject*> m_Objects;
};

TEST_F(SubEmitterInheritanceTest, ColourAndSizeComeThroughTheParentsModules)
{
    ParticleSystem& parent = particle_module_test::MakeModuleTestSystem(m_Objects, "Parent");
    ParticleSystemParticle particle = {};
    particle.color = 0xFFFFFFFFu;
    particle.startSize = Vector3f(2.0f, 2.0f, 2.0f);
    particle.startLifetime = 2.0f;
    particle.lifetime = 1.0f; // half way through its life
    particle.randomSeed = 5;
    const int32_t flags = kSubEmitterInheritColor | kSubEmitterInheritSize;

    // Without the modules: the particle's own colour and start size.
    SubEmitterOverrides plain;
    ApplyInheritedProperties(plain, flags, particle, parent, 0.0f);
    EXPECT_EQ(plain.color, 0xFFFFFFFFu);
    EXPECT_EQ(plain.size, Vector3f(2.0f, 2.0f, 2.0f));

    // Colour over lifetime tinting by mid grey and size over lifetime by 0.75: the child takes
    // the grey and a size of 2 x 0.75.
    ParticleSystemModules& modules = parent.GetModules();
    modules.color.enabled = true;
    modules.color.gradient.Reset(kMinMaxGradientTwoColors);
    modules.color.gradient.minColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    modules.color.gradient.maxColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    modules.size.enabled = true;
    modules.size.curve.Reset(kMinMaxStateScalar, 0.75f);
    SubEmitterOverrides tinted;
    ApplyInheritedProperties(tinted, flags, particle, parent, 0.0f);
    uint8_t rgba[4];
    std::memcpy(rgba, &tinted.color, 4);
    EXPECT_NEAR(rgba[0], 128, 1);
    EXPECT_EQ(rgba[0], rgba[1]);
    EXPECT_EQ(rgba[3], 255);
    EXPECT_FLOAT_EQ(tinted.size.x, 1.5f);
    EXPECT_FLOAT_EQ(tinted.size.z, 1.5f);
}
} // namespace
