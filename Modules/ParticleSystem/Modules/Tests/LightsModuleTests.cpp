// The lights module: which new particles carry lights, the stored form's clamps, the lights built
// from a template for the flagged particles (placement, range, colour, intensity), the offer to a
// camera's light culling with its limit, and the reuse and release of the records.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>
#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/LightsModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/ParticleUpdateManager.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/Light.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
using namespace particle_test;

// Emits count particles into the buffer's end and flags them, as an emission does.
std::vector<bool> EmitAndFlag(LightsModule& module, ParticleBuffer& buffer, size_t count)
{
    // The new particles start where the old ones end, so repeated calls act like successive
    // emissions into one buffer.
    const size_t first = buffer.GetParticleCount();
    // Rounds the capacity up to a multiple of 32 with at least four places to spare. Ten particles
    // give 13 / 32 + 1 = 1 block, or 32 places, and forty give 43 / 32 + 1 = 2 blocks, or 64.
    buffer.Reserve(((first + count + 3) / 32 + 1) * 32);
    buffer.Resize(first + count);
    // Must follow the resize, since it writes one light bit for each particle of the new range.
    module.FlagNewParticles(buffer, first, count);
    std::vector<bool> bits;
    for (size_t i = first; i < first + count; ++i)
        bits.push_back(buffer.lightBits.Get(i));
    return bits;
}

TEST(LightsModuleChoice, RatioZeroLightsNothingAndLeavesTheGeneratorAlone)
{
    LightsModule module;
    // Any non-trivial state will do. It is compared byte for byte afterwards to show that no
    // number was drawn.
    module.SeedRandom(77);
    uint32_t before[4];
    std::memcpy(before, module.randomState, sizeof(before));
    ParticleBuffer buffer;
    // The ratio is still at its default of 0, the value this test is about.
    const std::vector<bool> bits = EmitAndFlag(module, buffer, 10);
    EXPECT_EQ(std::vector<bool>(10, false), bits);
    EXPECT_EQ(0, std::memcmp(before, module.randomState, sizeof(before)));
}

TEST(LightsModuleChoice, RatioOneLightsEveryNewParticleWithEitherDistribution)
{
    // At a ratio of 1 neither way of choosing may miss a particle, not even the first one at
    // regular intervals.
    for (bool random : {true, false})
    {
        LightsModule module;
        module.ratio = 1.0f;
        module.randomDistribution = random;
        ParticleBuffer buffer;
        EXPECT_EQ(std::vector<bool>(7, true), EmitAndFlag(module, buffer, 7)) << random;
    }
}

TEST(LightsModuleChoice, HalfTheParticlesAtRegularIntervalsCountAcrossEmissions)
{
    // With regular intervals each particle adds the ratio to a running share, and one is lit
    // whenever the share reaches 1. At 0.5 that is every second particle. Each call here emits a
    // single particle, so the pattern appears only if the module carries the share from one
    // emission to the next.
    LightsModule module;
    module.ratio = 0.5f;
    module.randomDistribution = false;
    ParticleBuffer buffer;
    std::vector<bool> lit;
    for (int i = 0; i < 6; ++i)
        lit.push_back(EmitAndFlag(module, buffer, 1)[0]);
    EXPECT_EQ((std::vector<bool>{false, true, false, true, false, true}), lit);
    // Seeding starts the share again.
    module.SeedRandom(1);
    EXPECT_FALSE(EmitAndFlag(module, buffer, 1)[0]);
}

TEST(LightsModuleChoice, TheGeneratorIsSeededFromTheSystemSeedAndDrawsItsOwnSequence)
{
    LightsModule module;
    EXPECT_EQ(0u, module.randomState[0]);
    // Each state word is the previous one × 1812433253 + 1. An unseeded module starts from 0, so
    // the words run 0, 1, 1812433254.
    EXPECT_EQ(1812433254u, module.randomState[2]);
    module.SeedRandom(5);
    EXPECT_EQ(5u, module.randomState[0]);
    // The product exceeds 32 bits and wraps as unsigned arithmetic does. For seed 5 the word is
    // 472231674.
    EXPECT_EQ(5u * 1812433253u + 1u, module.randomState[1]);
    module.ratio = 0.3f;
    ParticleBuffer buffer;
    const std::vector<bool> first = EmitAndFlag(module, buffer, 40);
    // Seeding again with the same number must repeat all forty choices, which is what makes a
    // system's lights reproducible.
    module.SeedRandom(5);
    ParticleBuffer again;
    EXPECT_EQ(first, EmitAndFlag(module, again, 40));
    const size_t lit = size_t(std::count(first.begin(), first.end(), true));
    // About 0.3 × 40 = 12 lights are expected. The wide limits catch a generator that is stuck or
    // badly skewed without depending on the exact sequence.
    EXPECT_GT(lit, 3u);
    EXPECT_LT(lit, 25u);
}

TEST(LightsModuleStoredForm, OutOfRangeValuesReadClampedAndRatioComesBeforeTheLight)
{
    LightsModule written;
    // Every number written here is outside its valid range. Writing keeps them as they are and the
    // clamping happens on reading.
    written.ratio = 1.5f;
    written.maxLights = -3;
    written.rangeCurve.Reset(kMinMaxStateTwoScalars, -2.0f);
    written.rangeCurve.minScalar = -1.0f;
    written.intensityCurve.Reset(kMinMaxStateScalar, -0.5f);
    written.randomDistribution = false;
    // A null reference keeps the stored form independent of any live object, so the test needs no
    // object model.
    written.light = PPtr<Light>::FromInstanceID(0);
    BinaryWrite writer;
    writer.Transfer(written, "Base");
    const Bytes bytes(writer.GetData(), writer.GetData() + writer.GetSize());
    TypeTree tree;
    Generate(written, tree);
    std::vector<std::string> names;
    // Node 0 is the root, and level 1 holds its direct members. Nested nodes, such as those inside
    // the curves, are skipped.
    for (int i = 1; i < tree.GetNodeCount(); ++i)
        if (tree.GetNode(i).m_Level == 1)
            names.push_back(tree.GetFieldName(i));
    // The order of the fields is part of the stored format. Plain binary reading has no names to
    // match by, so swapping two fields would misread existing data.
    EXPECT_EQ((std::vector<std::string>{"enabled", "ratio", "light", "randomDistribution", "color", "range",
                                        "intensity", "rangeCurve", "intensityCurve", "maxLights"}),
              names);
    // One module is read as plain binary and one through the type tree, because each path has to
    // apply the clamps.
    LightsModule plain, checked;
    ASSERT_TRUE(ReadBinary(bytes, plain));
    ASSERT_TRUE(ReadChecked(tree, bytes, checked));
    for (const LightsModule* m : {&plain, &checked})
    {
        // 1.5 is limited to 1, and the negative light limit, range and intensity values all become
        // 0.
        EXPECT_EQ(1.0f, m->ratio);
        EXPECT_EQ(0, m->maxLights);
        EXPECT_EQ(0.0f, m->rangeCurve.scalar);
        EXPECT_EQ(0.0f, m->rangeCurve.minScalar);
        EXPECT_EQ(0.0f, m->intensityCurve.scalar);
        EXPECT_FALSE(m->randomDistribution);
    }
}

// Sets up a template lamp and a particle system whose module points at it, with a ratio of 1 so
// that each added particle is flagged. Tests add particles, call Build, and then look at the
// records or offer them to a Camera.
class LightsModuleTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        InitializeParticlesModule();
        m_Lamp = CreateGameObject("Lamp", "Transform", "Light", nullptr);
        m_Owner = CreateGameObject("Sparks", "Transform", "ParticleSystem", nullptr);
        light().SetType(kLightPoint);
        // Range 2 and intensity 3 are the base values which the expected results below multiply.
        light().SetRange(2.0f);
        light().SetIntensity(3.0f);
        light().SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        // The template's own place and rotation play no part.
        m_Lamp->QueryComponent<Transform>()->SetPosition(Vector3f(9, 9, 9));
        system().GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        // Set by hand because Build calls the module directly and no system update runs to work
        // the scale out. A scale of 1 leaves the ranges unchanged.
        system().GetRuntimeState().emitterScale = Vector3f(1, 1, 1);
        module().enabled = true;
        module().ratio = 1.0f;
        module().light = PPtr<Light>(&light());
    }
    void TearDown() override
    {
        // The system goes before the lamp, so the template outlives the module that refers to it.
        DestroyObjectHighLevel(m_Owner);
        DestroyObjectHighLevel(m_Lamp);
    }
    // The component is looked up on each call, so no pointer is kept between uses.
    Light& light() { return *m_Lamp->QueryComponent<Light>(); }
    ParticleSystem& system() { return *m_Owner->QueryComponent<ParticleSystem>(); }
    LightsModule& module() { return system().GetModules().lights; }
    ParticleBuffer& buffer() { return system().GetParticleBuffer(); }

    // count flagged particles at x = 0, 1, 2, ..., half-way through a 2 s life, white and opaque.
    void AddParticles(size_t count)
    {
        ParticleBuffer& b = buffer();
        // Room for 64 covers the largest test, which adds 30 particles.
        b.Reserve(64);
        const size_t first = b.GetParticleCount();
        b.Resize(first + count);
        for (size_t i = first; i < first + count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                b.position[axis][i] = axis == 0 ? float(i) : 0.0f;
                b.velocity[axis][i] = 0.0f;
                b.animatedVelocity[axis][i] = 0.0f;
                // The second and third size axes are written only when the buffer uses separate
                // sizes.
                if (axis == 0 || b.has3DSize)
                    b.startSize[axis][i] = 1.0f;
            }
            b.agePercent[i] = 50.0f;
            // An inverse lifetime of 0.5 means two seconds, and the age of 50 percent puts curves
            // at 0.5.
            b.invStartLifetime[i] = 0.5f;
            b.randomSeed[i] = uint32_t(i * 31 + 7);
            b.color[i] = 0xFFFFFFFFu;
        }
        // Flags only the particles just added, so bits a test has changed on earlier ones are
        // kept.
        module().FlagNewParticles(b, first, count);
    }
    // The template must be refreshed first, since UpdateLights builds each record from the
    // template the module took last. A change to the lamp reaches the records through this call.
    void Build()
    {
        module().RefreshTemplate();
        module().UpdateLights(system(), buffer(), 0, buffer().GetParticleCount());
    }

    // A camera that sees everything: no planes, full-screen rectangles.
    struct Camera
    {
        // The culling state points at this object's own members, so a Camera must not be copied or
        // moved.
        Camera()
        {
            shadow.fullScreenLightRects = true;
            state.camera = &camera;
            state.shadowData = &shadow;
            state.results = &results;
        }
        // Gives back the references taken by Offer. Until this runs the module cannot reuse those
        // records, and several tests rely on the end of a scope to trigger it.
        ~Camera() { ReleaseActiveLightReferences(lights.data(), lights.size()); }
        // Appends to the lights already held and returns how many this one call added, because the
        // counter starts at 0 each time.
        uint64_t Offer(LightsModule& module, int32_t type)
        {
            uint64_t counter = 0;
            module.AppendVisibleLights(state, lights, counter, type);
            return counter;
        }
        LightCullingCameraData camera;
        ShadowCullData shadow;
        CullResults results; // the renderers it sees
        LightCullingListenerState state;
        dynamic_array<ActiveLight> lights{kMemTempAlloc};
    };

    GameObject* m_Lamp = nullptr;
    GameObject* m_Owner = nullptr;
};

TEST_F(LightsModuleTest, EachFlaggedParticleGetsAPointLightAtItsPlace)
{
    AddParticles(3);
    // Clears the middle particle's flag, so the two records must come from x = 0 and x = 2 with no
    // gap between them.
    buffer().lightBits.Set(1, false);
    Build();
    ASSERT_EQ(2u, module().GetActiveLightCount());
    const SharedLightData& a = module().GetActiveLight(0);
    const SharedLightData& b = module().GetActiveLight(1);
    EXPECT_EQ(Vector3f(0, 0, 0), a.GetWorldMatrix().GetPosition());
    EXPECT_EQ(Vector3f(2, 0, 0), b.GetWorldMatrix().GetPosition());
    // A translation only: the upper 3 × 3 is the identity.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(r == c ? 1.0f : 0.0f, b.GetWorldMatrix().Get(r, c));
    // The inverse has to be rebuilt for each light as well. For a pure translation it is the
    // negated position.
    EXPECT_EQ(Vector3f(-2, 0, 0), b.GetInverseWorldMatrix().GetPosition());
    EXPECT_EQ(kLightPoint, b.m_Type);
    EXPECT_FLOAT_EQ(2.0f, b.m_Range);
    EXPECT_FLOAT_EQ(3.0f, b.m_Intensity);
    // The particle's white replaces the template's colour.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), b.m_Color);
    // Each record needs an id of its own, different from the other records and from the template,
    // so that they count as separate lights.
    EXPECT_NE(a.m_LightInstanceID, b.m_LightInstanceID);
    EXPECT_NE(light().GetInstanceID(), a.m_LightInstanceID);
}

TEST_F(LightsModuleTest, SizesScaleAndCurvesShapeTheRangeAndTheColourAndAlphaFollowTheParticle)
{
    struct Case
    {
        bool size3D;
        Vector3f size;
        Vector3f emitterScale;
        float expectedRange;
        bool meshes = false; // the system's renderer draws meshes
    };
    // Each expected range is the template's 2 times a size factor and the emitter scale. Meshes
    // with separate sizes use the cube root of the volume, ∛64 = 4, giving 8. Without meshes only
    // x and y count, √4 = 2, giving 4, and the z size of 16 is ignored.
    const Case cases[] = {
        {true, Vector3f(1, 4, 16), Vector3f(1, 1, 1), 8.0f, true}, // mesh particles: ∛(1 × 4 × 16)
        {false, Vector3f(3, 3, 3), Vector3f(1, 1, 1), 6.0f, true}, // one size: times 3 with meshes too
        {false, Vector3f(3, 3, 3), Vector3f(1, 1, 1), 6.0f},   // one size: times 3
        {true, Vector3f(1, 4, 16), Vector3f(1, 1, 1), 4.0f},   // separate sizes: √(1 × 4)
        {false, Vector3f(1, 1, 1), Vector3f(2, 2, 2), 4.0f},   // the emitter's scale doubles it
        {false, Vector3f(1, 1, 1), Vector3f(0, 0, 0), 2e-5f},  // no scale: 1e-5
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's particle, so that index 0 is the new one.
        buffer().Resize(0);
        AddParticles(1);
        // Comes after the particle is added and before the sizes are written, since it is what
        // makes the other two axes usable.
        if (c.size3D)
            buffer().Enable3DSize();
        for (int axis = 0; axis < (c.size3D ? 3 : 1); ++axis)
            buffer().startSize[axis][0] = c.size[axis];
        system().GetRuntimeState().emitterScale = c.emitterScale;
        module().SetMeshParticles(c.meshes);
        Build();
        ASSERT_EQ(1u, module().GetActiveLightCount());
        // The tolerance is relative because the expected ranges run from 8 down to 0.00002. A
        // fixed one would accept anything for the smallest.
        EXPECT_NEAR(c.expectedRange, module().GetActiveLight(0).m_Range, c.expectedRange * 1e-5f) << c.size3D;
        // Back to one size, or the next case would be treated as having separate sizes.
        buffer().has3DSize = false;
    }

    // The curves at the normalised age (0.5): range × 2 and intensity × 0.5 from two ramps.
    system().GetRuntimeState().emitterScale = Vector3f(1, 1, 1);
    // Switches off the influence of the particle's size, leaving only the curve to change the
    // range.
    module().range = false;
    // The ramp gives 0.5 at half the lifetime, so × 4 makes a factor of 2, and the template's
    // range of 2 becomes 4.
    module().rangeCurve.Reset(kMinMaxStateCurve, 4.0f);
    module().intensityCurve.Reset(kMinMaxStateCurve, 1.0f);
    // Colour on, intensity off: the light's alpha follows the particle, its intensity does not.
    module().intensity = false;
    buffer().Resize(0);
    AddParticles(1);
    // The bytes from the top are alpha, blue, green and red, so this is alpha 128, blue 255 and no
    // green or red.
    buffer().color[0] = 0x80FF0000u; // blue, half alpha
    Build();
    const SharedLightData& light0 = module().GetActiveLight(0);
    EXPECT_FLOAT_EQ(2.0f * 2.0f, light0.m_Range);
    EXPECT_FLOAT_EQ(0.5f * 3.0f, light0.m_Intensity);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, light0.m_Color.a);
    EXPECT_EQ(1.0f, light0.m_Color.b);
    // Intensity on: the alpha dims it; colour off: the template's colour.
    module().intensity = true;
    module().color = false;
    Build();
    // The curve's 0.5 × the template's 3 × the alpha of 128 / 255 comes to about 0.753.
    EXPECT_FLOAT_EQ(0.5f * 3.0f * 128.0f / 255.0f, module().GetActiveLight(0).m_Intensity);
    EXPECT_EQ(light().GetColor(), module().GetActiveLight(0).m_Color);
}

TEST_F(LightsModuleTest, SpotLightsLookAlongTheParticlesMotion)
{
    light().SetType(kLightSpot);
    AddParticles(2);
    // Moving along the usual up axis leaves a look rotation without a usable side direction. The
    // light must still turn to +y and not fall back to some default.
    buffer().velocity[1][1] = 3.0f; // straight up: the first look rotation is degenerate
    Build();
    ASSERT_EQ(2u, module().GetActiveLightCount());
    // At rest the light faces +x; moving up, +y.
    const Vector3f rest = module().GetActiveLight(0).GetWorldMatrix().MultiplyVector3(Vector3f(0, 0, 1));
    // Lights shine along their local z axis, so transforming that axis gives the direction the
    // light faces.
    const Vector3f up = module().GetActiveLight(1).GetWorldMatrix().MultiplyVector3(Vector3f(0, 0, 1));
    EXPECT_NEAR(1.0f, rest.x, 1e-5f);
    EXPECT_NEAR(1.0f, up.y, 1e-5f);
}

TEST_F(LightsModuleTest, CamerasAreOfferedAtMostMaxLightsOfTheTemplatesType)
{
    AddParticles(30);
    buffer().randomSeed[3] = 5;
    Build();
    // The limit of lights per camera does not apply here: a record is built for each of the 30
    // flagged particles, and the limit is applied only when they are offered.
    EXPECT_EQ(30u, module().GetActiveLightCount());
    // A light too dim to see still takes one of the twenty places.
    module().intensityCurve.Reset(kMinMaxStateScalar, 1.0f);
    // The record is changed directly, after the build. Another Build would write the intensity
    // afresh.
    SharedLightData& dim = const_cast<SharedLightData&>(module().GetActiveLight(0));
    dim.m_Intensity = 0.0f;
    {
        Camera camera;
        // The template is a point light, so a request for spot lights yields nothing.
        EXPECT_EQ(0u, camera.Offer(module(), kLightSpot));
        // The first twenty records are considered and the dim one among them is left out, which
        // gives 19 and not a replacement from further on.
        EXPECT_EQ(19u, camera.Offer(module(), kLightPoint));
        ASSERT_EQ(19u, camera.lights.size());
        EXPECT_EQ(&module().GetActiveLight(1), camera.lights[0].data);
        // The camera holds the records it took: the next update builds new ones beside them.
        Build();
        // The camera holds 19 of the 30 records, so the other 11 are reused and 19 more are made.
        // That gives 19 + 30 = 49 with none left free.
        EXPECT_EQ(19u + 30u, module().GetActiveLightCount());
        EXPECT_EQ(0u, module().GetFreeLightCount());
        // Another camera is offered the new lights only, never the held ones of the last update.
        Camera next;
        // The new records have their full intensity, so all twenty places are filled this time.
        EXPECT_EQ(20u, next.Offer(module(), kLightPoint));
        for (const ActiveLight& offered : next.lights)
            for (const ActiveLight& held : camera.lights)
                EXPECT_NE(offered.data, held.data);
    }
    // Released by the cameras, they are reused.
    Build();
    // Both cameras have gone out of scope and released their references. Of the 49 records 30 are
    // used again and 19 wait as free ones.
    EXPECT_EQ(30u, module().GetActiveLightCount());
    EXPECT_EQ(19u, module().GetFreeLightCount());

    module().maxLights = 0;
    Camera none;
    EXPECT_EQ(0u, none.Offer(module(), kLightPoint));
    // A directional template builds records that are never offered.
    module().maxLights = 20;
    light().SetType(kLightDirectional);
    Build();
    EXPECT_EQ(30u, module().GetActiveLightCount());
    // Asks for several light types in turn, so the directional records cannot slip through under
    // another type.
    for (int32_t type : {0, 1, 2, 3})
        EXPECT_EQ(0u, none.Offer(module(), type));
}

TEST_F(LightsModuleTest, AnotherTemplateOrTheDefaultsDropTheRecordsButNotThoseACameraHolds)
{
    AddParticles(2);
    Build();
    Camera camera;
    ASSERT_EQ(2u, camera.Offer(module(), kLightPoint));
    SharedLightData* held = camera.lights[0].data;
    // One reference is the module's and one the camera's.
    EXPECT_EQ(2, held->GetRefCount());

    GameObject* other = CreateGameObject("Other", "Transform", "Light", nullptr);
    other->QueryComponent<Light>()->SetType(kLightPoint);
    module().light = PPtr<Light>(other->QueryComponent<Light>());
    // The refresh inside Build notices that the reference names a different light and drops the
    // records made from the old one.
    Build();
    EXPECT_EQ(1, held->GetRefCount()); // only the camera's reference is left
    EXPECT_EQ(2u, module().GetActiveLightCount());
    // The camera still holds the old record, so its address cannot have been given to a new one
    // and the comparison is meaningful.
    EXPECT_NE(held, &module().GetActiveLight(0));

    // The defaults keep the template reference and the random state, and drop the lights.
    module().SeedRandom(99);
    // Taken after seeding, so that keeping the state can be told apart from a return to the
    // unseeded 0.
    const uint32_t state0 = module().randomState[0];
    module().SetDefaults();
    EXPECT_EQ(0u, module().GetActiveLightCount());
    EXPECT_FALSE(module().HasTemplate());
    EXPECT_EQ(other->QueryComponent<Light>()->GetInstanceID(), module().light.GetInstanceID());
    EXPECT_EQ(state0, module().randomState[0]);
    DestroyObjectHighLevel(other);
    // A reference to a destroyed light, or to an object that is not a light, builds nothing.
    module().enabled = true;
    module().ratio = 1.0f;
    // The id belongs to a game object that exists but is no light, so resolving it as a light must
    // fail.
    module().light = PPtr<Light>::FromInstanceID(m_Owner->GetInstanceID());
    Build();
    EXPECT_FALSE(module().HasTemplate());
    EXPECT_EQ(0u, module().GetActiveLightCount());
}

TEST_F(LightsModuleTest, APlayingSystemsParticlesLightTheCamerasThroughTheListener)
{
    system().GetReadOnlyState().playOnAwake = false;
    // No steady emission, so the burst alone decides how many particles there are.
    system().GetModules().emission.GetEmissionData().rateOverTime.Reset(kMinMaxStateScalar, 0.0f);
    ParticleSystemEmissionData& data = system().GetModules().emission.GetEmissionData();
    data.m_BurstCount = 1;
    data.m_Bursts[0].countCurve.Reset(kMinMaxStateScalar, 4.0f);
    // At regular intervals a ratio of 0.5 lights the second and fourth of the burst's four
    // particles, so the count of 2 is exact.
    module().ratio = 0.5f;
    module().randomDistribution = false;
    system().Play(false);
    GetParticleUpdateManager().ScheduleUpdatesWithSteps(0.05f, 0.05f);
    // The update is only scheduled before this call. Particle and light counts may be read once it
    // has finished.
    GetParticleUpdateManager().EndUpdateAll();
    ASSERT_EQ(4, system().GetParticleCount());
    EXPECT_EQ(2u, module().GetActiveLightCount());
    // Finishing an update with the module on registers the listener, once; it offers the lights
    // of the systems whose renderers the camera sees.
    ParticleSystem::UnregisterLightsCallback();
    // Finishing twice shows that the listener is registered only once: a second registration would
    // offer the two lights twice and make the counter 4.
    system().FinishUpdate();
    system().FinishUpdate();
    EXPECT_TRUE(GlobalCallbacks::Get().lightCullingListeners.Contains(&ParticleSystem::LightsCallback));
    Camera camera;
    uint64_t counter = 0;
    GlobalCallbacks::Get().lightCullingListeners.Invoke(camera.state, camera.lights, counter, kLightPoint);
    EXPECT_EQ(0u, counter) << "the camera sees no renderer of the system";
    auto* renderer = static_cast<ParticleSystemRenderer*>(AddComponent(*m_Owner, "ParticleSystemRenderer"));
    ASSERT_NE(nullptr, renderer);
    // Stands in for the culling step by listing the renderer as visible. The listener finds the
    // system, and so its lights, through this list.
    camera.results.visibleRenderersByType[kRendererParticleSystem].push_back(renderer);
    GlobalCallbacks::Get().lightCullingListeners.Invoke(camera.state, camera.lights, counter, kLightPoint);
    EXPECT_EQ(2u, counter);
    EXPECT_EQ(2u, camera.lights.size());
    // The listener list is global, so the callback has to be taken out again or it would stay
    // registered for later tests.
    ParticleSystem::UnregisterLightsCallback();
    EXPECT_FALSE(GlobalCallbacks::Get().lightCullingListeners.Contains(&ParticleSystem::LightsCallback));
    system().Stop(false, ParticleSystem::kStopEmittingAndClear);
}
TEST_F(LightsModuleTest, TheLightTakesTheParticlesColourAsDrawn)
{
    // Colour over lifetime tints the white particle orange: the light is orange, not white.
    AddParticles(1);
    ColorModule& tint = system().GetModules().color;
    tint.enabled = true;
    tint.gradient.Reset(kMinMaxGradientColor);
    // Green and alpha of 0.5 become the byte 128, as 127.5 rounds up. The results are therefore
    // 128 / 255 and not exactly 0.5.
    tint.gradient.maxColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 0.5f);
    Build();
    ASSERT_EQ(1u, module().GetActiveLightCount());
    const SharedLightData& tinted = module().GetActiveLight(0);
    EXPECT_FLOAT_EQ(1.0f, tinted.m_Color.r);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, tinted.m_Color.g);
    EXPECT_FLOAT_EQ(0.0f, tinted.m_Color.b);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, tinted.m_Color.a);
    EXPECT_FLOAT_EQ(3.0f * 128.0f / 255.0f, tinted.m_Intensity) << "the drawn alpha dims it";
    // The tint goes into the light only. If it were written back to the particle, the next build
    // would apply it a second time.
    EXPECT_EQ(0xFFFFFFFFu, buffer().color[0]) << "the particle keeps its own colour";

    tint.enabled = false;
}
} // namespace
