// Animation curves drive a system's settings by name through the particle property binding:
// clamps, integer and bool rules, rebuilt curves, unknown names and object-reference curves.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/BaseClasses/TypeManager.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Testing/RecordingAnimationInterface.h"
#include "Runtime/Animation/GenericPropertyBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Each test drives a real particle system through the binding that module start-up registers. A
// name goes through two steps: CreateBinding turns it into a GenericBinding keyed by the name's
// hash, and ResolveBinding ties that to one system as a BoundCurve, on which WriteFloat and
// ReadFloat then work. The binding is looked up rather than constructed, so the tests check it for
// null before they use it.
class ParticlePropertyBindingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        // Start-up registers the binding with the animation interface, here a recording one.
        CleanupParticlesModule();
        // The recording interface is a member of the fixture and new for each test. Start-up has
        // to run again here, after the clean-up, or the registration would not land in this test's
        // interface and the lookup below would not find it.
        InitializeParticlesModule();
        m_Object = CreateGameObject("Animated", "Transform", "ParticleSystem", nullptr);
        m_System = m_Object->QueryComponent<ParticleSystem>();
        // The lookup needs both the type and the binding's kind, so it also checks that start-up
        // registered under exactly this pair.
        m_Binding = m_Animation.Find(TypeOf<ParticleSystem>(), kParticleSystemPropertyBinding);
    }
    void TearDown() override { DestroyObjectHighLevel(m_Object); }

    // The curve of that name bound to the system; false when the binding refuses it.
    bool Bind(const char* name, BoundCurve& bound, bool objectReference = false)
    {
        // Both steps can refuse, and the callers see one result: CreateBinding by returning false,
        // ResolveBinding by returning null.
        GenericBinding binding;
        if (!m_Binding->CreateBinding(name, objectReference, binding))
            return false;
        // Set after CreateBinding, so that ResolveBinding sees the kind of curve the caller asked
        // for whatever the first step left in the field.
        binding.isPPtrCurve = objectReference ? 1 : 0;
        return m_Binding->ResolveBinding(*m_System, binding, bound) != nullptr;
    }
    // Returns what the binding reads back, not what was passed in, so a caller sees the value
    // after clamping or rounding: a burst count of 12 comes back as 8. The check is an EXPECT
    // because gtest allows ASSERT only in functions that return void.
    float Write(const char* name, float value)
    {
        BoundCurve bound;
        EXPECT_TRUE(Bind(name, bound)) << name;
        m_Binding->WriteFloat(bound, value);
        return m_Binding->ReadFloat(bound);
    }

    GameObject* m_Object = nullptr;
    RecordingAnimationInterface m_Animation;
    ParticleSystem* m_System = nullptr;
    IAnimationBinding* m_Binding = nullptr;
};
} // namespace

TEST_F(ParticlePropertyBindingTest, WritesAreKeptInTheSettingsRanges)
{
    ASSERT_NE(m_Binding, nullptr);
    // The module's accessor and the registration must give the same object, or code using one
    // would not match curves bound through the other.
    ASSERT_EQ(GetParticleSystemAnimationBinding(), m_Binding);
    struct Case
    {
        const char* name;
        float written;
        float read;
    };
    // The rows run in order on one system and their writes stay, so the last row of a name decides
    // the state checked after the loop. An integer drops its fraction (2.9 gives 2) and is then
    // held in range. A module switch goes by magnitude: 0.0005 is still off, while -0.002 is on
    // despite its sign.
    const Case cases[] = {
        {"EmissionModule.m_BurstCount", 8.7f, 8.0f},
        {"EmissionModule.m_BurstCount", 12.0f, 8.0f},
        {"EmissionModule.m_BurstCount", -3.0f, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[5].cycleCount", 2.9f, 2.0f},
        {"EmissionModule.m_Bursts.Array.data[5].cycleCount", -1.0f, 0.0f},
        {"EmissionModule.m_Bursts.Array.data[3].probability", 1.5f, 1.0f},
        {"EmissionModule.m_Bursts.Array.data[3].repeatInterval", 0.0f, 0.0001f},
        {"EmissionModule.rateOverTime.scalar", 5e8f, 10000000.0f},
        {"InitialModule.startLifetime.minScalar", 0.0f, 0.0001f},
        {"InitialModule.startColor.maxColor.g", 0.25f, 0.25f},
        {"simulationSpeed", 150.0f, 100.0f},
        {"NoiseModule.enabled", 0.0005f, 0.0f},
        {"NoiseModule.enabled", -0.002f, 1.0f},
        {"looping", 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Write(c.name, c.written), c.read) << c.name << " " << c.written;
    // These look at the settings themselves, so a binding that merely remembered the written
    // numbers would fail. The last cycle count written to burst 5 was -1, hence 0, and the last
    // noise switch was -0.002, hence on.
    EXPECT_EQ(m_System->GetModules().emission.GetEmissionData().m_Bursts[5].cycleCount, 0);
    EXPECT_TRUE(m_System->GetModules().noise.enabled);
    EXPECT_FALSE(m_System->GetReadOnlyState().looping);
    // A written curve scalar rebuilds the fast form with the new multiplier.
    MinMaxCurve& rate = m_System->GetModules().emission.GetEmissionData().rateOverTime;
    EXPECT_EQ(rate.scalar, 10000000.0f);
    // Evaluate goes through the curve rather than the scalar field, so it would still give the old
    // rate if the write had changed the field alone.
    EXPECT_FLOAT_EQ(rate.Evaluate(0.5f, 0.0f), 10000000.0f);
}

TEST_F(ParticlePropertyBindingTest, UnknownNamesAndObjectReferenceCurvesAreNotBound)
{
    ASSERT_NE(m_Binding, nullptr);
    GenericBinding binding;
    EXPECT_FALSE(m_Binding->CreateBinding("EmissionModule.rate", false, binding));
    // The key is the hash of the full name, and it is filled in even though the call returned
    // false. A caller must go by the return value and not by whether the attribute is set.
    EXPECT_EQ(binding.attribute, GenericPropertyNameHash("EmissionModule.rate")) << "the key is stored anyway";
    BoundCurve bound;
    // The name is a valid float property, as the first test shows, so the refusal comes from the
    // object-reference flag alone.
    EXPECT_FALSE(Bind("EmissionModule.rateOverTime.scalar", bound, true));
    // The curve was never resolved, and reading an object reference from it must still give 0.
    EXPECT_EQ(m_Binding->ReadObjectReference(bound), 0);
    // A curve bound to something else than a particle system is refused.
    GenericBinding known;
    ASSERT_TRUE(m_Binding->CreateBinding("InitialModule.startSpeed.scalar", false, known));
    // The name was accepted just above, so the null result is due to the target: a GameObject in
    // place of its ParticleSystem.
    EXPECT_EQ(m_Binding->ResolveBinding(*m_Object, known, bound), nullptr);
}

TEST_F(ParticlePropertyBindingTest, NoiseExternalForcesAndTextureSheetPropertiesFollowTheirRules)
{
    ASSERT_NE(m_Binding, nullptr);
    struct Case
    {
        const char* name;
        float written;
        float read;
    };
    // The rows set neighbouring rules against each other. Damping is on for any value but 0, so
    // 0.0005 reads as 1, whereas the same number leaves a module's switch off. A scalar and its
    // minScalar can have different limits: -200000 is cut to -100000 for strengthY.scalar but kept
    // for sizeAmount.minScalar.
    const Case cases[] = {
        {"NoiseModule.damping", 0.0005f, 1.0f},
        {"NoiseModule.damping", 0.0f, 0.0f},
        {"NoiseModule.frequency", 0.0f, 0.0001f},
        {"NoiseModule.frequency", 1e9f, 100000.0f},
        {"NoiseModule.octaveScale", 0.5f, 1.0f},
        {"NoiseModule.octaveMultiplier", 3.0f, 1.0f},
        {"NoiseModule.strengthY.scalar", -2e5f, -100000.0f},
        {"NoiseModule.sizeAmount.minScalar", -2e5f, -2e5f},
        {"NoiseModule.remapZ.minScalar", 0.5f, 0.5f},
        {"ExternalForcesModule.multiplierCurve.scalar", -1.0f, 0.0f},
        {"ExternalForcesModule.multiplierCurve.minScalar", 2.5f, 2.5f},
        {"ExternalForcesModule.enabled", 0.5f, 1.0f},
        {"UVModule.fps", 0.0f, 0.0001f},
        {"UVModule.fps", 1e6f, 100000.0f},
        {"UVModule.frameOverTime.scalar", 3.0f, 0.9999f},
        {"UVModule.speedRange.x", -1.0f, 0.0f},
        {"InitialModule.startRotation.scalar", 5000.0f, 1745.3292f},
        {"InitialModule.startSize.minScalar", 2e5f, 100000.0f},
        {"InitialModule.startColor.maxColor.r", 2.5f, 2.5f},
        {"simulationSpeed", -1.0f, 0.0f},
        {"ClampVelocityModule.enabled", -1.0f, 1.0f},
        {"TriggerModule.enabled", 0.0005f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Write(c.name, c.written), c.read) << c.name << " " << c.written;
    const NoiseModule& noise = m_System->GetModules().noise;
    // The second damping row wrote 0 after the first had switched it on, so this also shows that a
    // write can clear the flag.
    EXPECT_FALSE(noise.damping);
    EXPECT_EQ(noise.strengthY.scalar, -100000.0f);
    EXPECT_TRUE(m_System->GetModules().externalForces.enabled);
    EXPECT_TRUE(m_System->GetModules().clampVelocity.enabled);
    // A negative end of the speed range is raised by a write to the other end too.
    m_System->GetModules().uv.speedRange.y = -4.0f;
    // The -4 was put straight into the settings, past the binding's rules. Writing 2 to x keeps
    // the 2 and raises y from -4 to 0, because the rule covers the range as a whole.
    EXPECT_FLOAT_EQ(Write("UVModule.speedRange.x", 2.0f), 2.0f);
    EXPECT_EQ(m_System->GetModules().uv.speedRange.y, 0.0f);
}

TEST_F(ParticlePropertyBindingTest, PropertiesReportTheirValueTypesAndModulesWithoutSettingsOnlyTheirSwitch)
{
    ASSERT_NE(m_Binding, nullptr);
    // The type tells a bool property from a number. The burst count reports float although its
    // writes are cut to whole numbers, and a name outside the tables reports null.
    EXPECT_EQ(GetParticleSystemPropertyValueType("NoiseModule.damping"), TypeOf<bool>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("looping"), TypeOf<bool>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("NoiseModule.frequency"), TypeOf<float>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("EmissionModule.m_BurstCount"), TypeOf<float>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("SizeModule.enabled"), TypeOf<bool>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("SubModule.enabled"), nullptr);
    EXPECT_EQ(GetParticleSystemPropertyValueType("SizeModule.curve.scalar"), TypeOf<float>());
    EXPECT_EQ(GetParticleSystemPropertyValueType("CollisionModule.m_Bounce.scalar"), nullptr);
    // Every table in full but the collision, lights, shape and trail tables, which hold their
    // switch alone.
    EXPECT_EQ(GetParticleSystemPropertyCount(), 257u);
    // Every name has its own key, and a bound row reads what it wrote.
    BoundCurve a, b;
    // The two names differ in one digit, so a key or an index that left out the array element
    // would bind both to the same burst.
    ASSERT_TRUE(Bind("EmissionModule.m_Bursts.Array.data[7].probability", a));
    ASSERT_TRUE(Bind("EmissionModule.m_Bursts.Array.data[6].probability", b));
    EXPECT_NE(a.propertyIndex, b.propertyIndex);
    m_Binding->WriteFloat(a, 0.25f);
    EXPECT_EQ(m_System->GetModules().emission.GetEmissionData().m_Bursts[7].probability, 0.25f);
    EXPECT_EQ(m_Binding->ReadFloat(b), m_System->GetModules().emission.GetEmissionData().m_Bursts[6].probability);
    // NaN is refused.
    m_Binding->WriteFloat(a, NAN);
    // NaN fails every ordered comparison, so a plain range clamp could let it through. The earlier
    // 0.25 must still be there.
    EXPECT_EQ(m_Binding->ReadFloat(a), 0.25f);
}

TEST_F(ParticlePropertyBindingTest, TheModuleTablesApplyTheirRowsRules)
{
    ASSERT_NE(m_Binding, nullptr);
    struct Case
    {
        const char* name;
        float written;
        float read;
    };
    // These rows reach into the remaining module tables. Some values are cut, such as a dampen of
    // 3 to 1, and others pass unchanged because their row has no such limit, such as a colour
    // channel of 2.5.
    const Case cases[] = {
        {"ClampVelocityModule.enabled", 0.0005f, 0.0f},
        {"ClampVelocityModule.enabled", -1.0f, 1.0f},
        {"ClampVelocityModule.dampen", 3.0f, 1.0f},
        {"ClampVelocityModule.drag.minScalar", 2e5f, 100000.0f},
        {"InitialModule.startLifetime.scalar", 0.0f, 0.0001f},
        {"InitialModule.startRotation.scalar", 5000.0f, 1745.3292f},
        {"InitialModule.startSize.minScalar", 2e5f, 100000.0f},
        {"InitialModule.startColor.maxColor.r", 2.5f, 2.5f},
        {"simulationSpeed", 250.0f, 100.0f},
        {"simulationSpeed", -1.0f, 0.0f},
        {"TriggerModule.enabled", 1.0f, 1.0f},
        {"ColorBySpeedModule.range.y", 4.0f, 4.0f},
        {"InheritVelocityModule.m_Curve.scalar", -3e5f, -100000.0f},
        {"SizeModule.curve.scalar", 2.0f, 2.0f},
        {"RotationModule.curve.minScalar", -1.0f, -1.0f},
        {"CustomDataModule.vector1_3.scalar", 9.0f, 9.0f},
        {"CustomDataModule.color1.maxColor.a", 0.5f, 0.5f},
        {"ForceModule.randomizePerFrame", 0.5f, 1.0f},
        {"VelocityModule.speedModifier.minScalar", 3.0f, 3.0f},
        {"SizeBySpeedModule.range.x", -2.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Write(c.name, c.written), c.read) << c.name << " " << c.written;
    ParticleSystemModules& modules = m_System->GetModules();
    EXPECT_TRUE(modules.clampVelocity.enabled);
    // The name's digits must reach the right element: vector1_3 is stream 1, component 3, and
    // color1 is colour 1. Swapped indices would leave these fields unchanged.
    EXPECT_EQ(modules.customData.vector[1][3].scalar, 9.0f);
    EXPECT_EQ(modules.customData.color[1].maxColor.a, 0.5f);
    // A minScalar below 0 becomes 0 and leaves the scalar, or makes a negative scalar 0 too.
    modules.clampVelocity.x.Reset(kMinMaxStateTwoScalars, 4.0f);
    EXPECT_EQ(Write("ClampVelocityModule.x.minScalar", -3.0f), 0.0f);
    EXPECT_EQ(modules.clampVelocity.x.scalar, 4.0f);
    // The negative scalar is set directly, so that the next minScalar write meets it. With 4 the
    // scalar was left alone; with -1 it is raised to 0.
    modules.clampVelocity.x.scalar = -1.0f;
    Write("ClampVelocityModule.x.minScalar", -3.0f);
    EXPECT_EQ(modules.clampVelocity.x.scalar, 0.0f);
    // A range write keeps both ends at least 0.
    modules.colorBySpeed.range = Vector2f(1.0f, -4.0f);
    EXPECT_EQ(Write("ColorBySpeedModule.range.x", -1.0f), 0.0f);
    EXPECT_EQ(modules.colorBySpeed.range.y, 0.0f);
    // A scalar write on a curve in curve mode rebuilds the fast form with the new scale.
    modules.size.curve.Reset(kMinMaxStateCurve, 1.0f);
    Write("SizeModule.curve.scalar", 3.0f);
    // An ASSERT, since the next line follows the pointer to the fast form's curve. The curve is 1
    // at time 1, so a scale of 3 must give 3 there, and a form not rebuilt would still give 1.
    ASSERT_TRUE(modules.size.curve.IsOptimized());
    EXPECT_FLOAT_EQ(EvaluatePolynomial(modules.size.curve.FindMaxCurve()->polynomial, 1.0f), 3.0f);
    // Names of the tables' modules that are not properties stay unbound.
    BoundCurve bound;
    // These are real switches of their modules, but no table lists them, so binding them must fail
    // rather than fall back to some other row.
    EXPECT_FALSE(Bind("ClampVelocityModule.separateAxis", bound));
    EXPECT_FALSE(Bind("SizeModule.separateAxes", bound));
}
