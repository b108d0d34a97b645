// Particle systems from script code: play, stop, clear and emit keep a particle count and a play
// state (children included), emit overrides replace only the start values they mark, the main
// module reads the start values as constants, and the stored form.
#include <gtest/gtest.h>
#include <string>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemBindings.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemRenderer.h"
#include "ScriptApi/CoreModule/AnimationCurve.h"
#include "ScriptApi/CoreModule/Gradient.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/BinaryRead.h"
#include "Runtime/Serialize/BinaryWrite.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystem.h"
#include "ScriptApi/ParticleSystemModule/ParticleSystemModuleImage.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"
#include "ScriptApi/Tests/ScriptApiTestHelpers.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Platform/ScriptRuntime/Collector.h"

namespace
{
namespace te = TevraEngine;

// Drives native particle systems through their script-side functions, then checks the native
// objects, and also changes native settings and reads them back from the script side. MakeSystem
// builds a game object with a particle system component, Wrap gives the script object for it, and
// that script object is the first argument of the te::ParticleSystem calls. Module views are small
// values taken from a system: writes through them land in the native settings, while curves and
// gradients read through them are separate script objects. SetUp registers the bindings before a
// test body runs. Objects that a test creates outside the fixture's helpers are destroyed by that
// test.
class ParticleSystemScriptTest : public EngineObjectsTest
{
protected:
    std::vector<const char*> ModuleAssemblies() const override { return {te::kParticleSystemModuleImageName}; }
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        RegisterParticleSystemBindings();
    }
    ::ParticleSystem& MakeSystem(const char* name, ::GameObject* parent = nullptr)
    {
        ::GameObject* gameObject = MakeGameObject(name);
        // The hierarchy lives in the Transforms, so the link is made between them and not between
        // the game objects. A null parent leaves the new object a root.
        if (parent != nullptr)
            gameObject->QueryComponent<::Transform>()->SetParent(parent->QueryComponent<::Transform>());
        auto* system = static_cast<::ParticleSystem*>(AddComponent(*gameObject, "ParticleSystem"));
        // With play on awake off, a system changes state only through the calls a test makes.
        // StoredSettingsRoundTrip also relies on this when it expects the flag to be false in the
        // object it reads back.
        system->SetPlayOnAwake(false);
        return *system;
    }
};

TEST_F(ParticleSystemScriptTest, PlayStopClearAndEmitReachTheChildSystems)
{
    ::ParticleSystem& root = MakeSystem("Explosion");
    ::ParticleSystem& child = MakeSystem("Sparks", &root.GetGameObject());
    ::ParticleSystem& grandchild = MakeSystem("Smoke", &child.GetGameObject());
    // Only the root gets a lasting script object here. The other two levels have to be reached
    // through the hierarchy, and the grandchild shows that the calls go deeper than direct
    // children.
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&root);
    ::ParticleSystem* all[] = {&root, &child, &grandchild};

    te::ParticleSystem::Play(script);
    for (::ParticleSystem* system : all)
        EXPECT_TRUE(system->IsPlaying() && system->IsEmitting()) << system->GetGameObject().GetName();

    // Unlike Play, Emit adds particles to the one system it is called on. If it went down the
    // hierarchy, the child would hold 7 + 3 = 10 instead of 3.
    te::ParticleSystem::Emit(script, 7);
    te::ParticleSystem::Emit(Wrap<te::ParticleSystem>(&child), 3);
    EXPECT_EQ(root.GetParticleCount(), 7);
    EXPECT_EQ(child.GetParticleCount(), 3);

    // Stopping lets the particles live on: the systems stop emitting and keep playing while they
    // have particles.
    te::ParticleSystem::Stop(script);
    EXPECT_FALSE(root.IsEmitting());
    EXPECT_TRUE(root.IsPlaying());
    // The grandchild never received a particle, so it has nothing to wait for and ends play with
    // the stop itself, while the root still holds 7.
    EXPECT_FALSE(grandchild.IsPlaying());
    EXPECT_EQ(root.GetParticleCount(), 7);

    // The Stop before this matters: the systems no longer emit, so losing their last particles
    // also ends their play.
    te::ParticleSystem::Clear(script);
    for (::ParticleSystem* system : all)
    {
        EXPECT_EQ(system->GetParticleCount(), 0);
        EXPECT_FALSE(system->IsPlaying());
    }

    // Without children only the system itself; stop-and-clear empties it.
    te::ParticleSystem::PlayWithChildren(script, false);
    EXPECT_TRUE(root.IsPlaying());
    EXPECT_FALSE(child.IsPlaying());
    te::ParticleSystem::Emit(script, 2);
    // After a plain stop the two particles would keep the root playing, as above. The clearing
    // behaviour removes them and ends play in one call.
    te::ParticleSystem::StopWithBehavior(script, true, te::ParticleSystem::kStopEmittingAndClear);
    EXPECT_EQ(root.GetParticleCount(), 0);
    EXPECT_FALSE(root.IsPlaying());
}

TEST_F(ParticleSystemScriptTest, EmitCountsAreKeptWithinTheLimit)
{
    ::ParticleSystem& system = MakeSystem("Dust");
    system.SetMaxParticles(10);
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);
    // Pairs of the count passed and the running total expected after it, for one system with a
    // limit of 10. Zero and negative counts add nothing. From 8, a request for 4 has room for 2
    // and gives 10, and one more leaves it at 10. The steps build on each other, so their order
    // counts.
    const std::pair<int32_t, int> steps[] = {{0, 0}, {-5, 0}, {4, 4}, {4, 8}, {4, 10}, {1, 10}};
    for (const auto& [count, total] : steps)
    {
        te::ParticleSystem::Emit(script, count);
        EXPECT_EQ(system.GetParticleCount(), total) << count;
    }
}

TEST_F(ParticleSystemScriptTest, OverridesReplaceOnlyTheStartValuesTheyMark)
{
    ::ParticleSystem& system = MakeSystem("Muzzle");
    // Three different, non-zero coordinates tell the emitter's position apart from the zeroed
    // position in the emit parameters and would show swapped axes.
    system.GetGameObject().QueryComponent<::Transform>()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // In world space the emitter's position is where unplaced particles start.
    system.GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
    // Without the shape unplaced particles start exactly at the emitter.
    system.GetModules().shape.enabled = false;
    // The lifetime, size and colour set here differ from the override values in the table, so a
    // particle shows whether it took the system's value or the override.
    system.SetStartLifetime(MinMaxCurve(0.5f));
    system.SetStartSize(MinMaxCurve(2.0f));
    system.SetStartColor(MinMaxGradient(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);

    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(te::ParticleSystemEmitParams*);
        Vector3f position;
        float size;
        uint8_t red;
        float lifetime;
    };
    // The first row expects the system's own values. The later rows change one column and repeat
    // the rest, so an override that spilled into another value would fail. Red 255 is the system's
    // 1.0 as a byte.
    const Case cases[] = {
        {"nothing set", [](te::ParticleSystemEmitParams*) {}, {1.0f, 2.0f, 3.0f}, 2.0f, 255, 0.5f},
        {"position",
         [](te::ParticleSystemEmitParams* p) { te::ParticleSystemEmitParams::set_position(p, te::Vector3{9, 8, 7}); },
         {9.0f, 8.0f, 7.0f}, 2.0f, 255, 0.5f},
        {"size", [](te::ParticleSystemEmitParams* p) { te::ParticleSystemEmitParams::set_startSize(p, 0.25f); },
         {1.0f, 2.0f, 3.0f}, 0.25f, 255, 0.5f},
        {"colour",
         [](te::ParticleSystemEmitParams* p) {
             te::ParticleSystemEmitParams::set_startColor(p, te::Color32{10, 20, 30, 40});
         },
         {1.0f, 2.0f, 3.0f}, 2.0f, 10, 0.5f},
        {"lifetime", [](te::ParticleSystemEmitParams* p) { te::ParticleSystemEmitParams::set_startLifetime(p, 3.0f); },
         {1.0f, 2.0f, 3.0f}, 2.0f, 255, 3.0f},
    };
    for (const Case& c : cases)
    {
        // Drops the previous row's particles. Without it the second row would count 4, and index 1
        // would still be a particle of the first row.
        te::ParticleSystem::Clear(script);
        te::ParticleSystemEmitParams params;
        // All bytes zero means that no value is marked, so a zero position or size in the
        // parameters is not mistaken for an override. The cast to void* tells the compiler that
        // the raw write is intended.
        std::memset(static_cast<void*>(&params), 0, sizeof(params));
        c.set(&params);
        te::ParticleSystem::EmitWithParams(script, params, 2);
        ASSERT_EQ(system.GetParticleCount(), 2) << c.what;
        // Index 1 is the second of the two particles, so the override has to hold for the whole
        // batch and not just for its first particle.
        const ParticleSystemParticle particle = system.GetParticle(1);
        EXPECT_EQ(particle.position, c.position) << c.what;
        // The single start size is spread over the three axes: 0.25 reads back as (0.25, 0.25,
        // 0.25).
        EXPECT_EQ(particle.startSize, Vector3f(c.size, c.size, c.size)) << c.what;
        // Red is the lowest byte of the packed colour and alpha the highest. The override {10, 20,
        // 30, 40} packs to 0x281E140A, and masking with 0xFF leaves 0x0A, which is 10.
        EXPECT_EQ(particle.color & 0xFF, c.red) << c.what;
        EXPECT_FLOAT_EQ(particle.startLifetime, c.lifetime) << c.what;
    }

    // The old form emits one particle with every value it is given.
    te::ParticleSystem::Clear(script);
    // The lifetime is the second of the two floats, so the check below expects 1.5 and not 4.0.
    te::ParticleSystem::EmitParticle(script, te::Vector3{5, 5, 5}, te::Vector3{0, 1, 0}, 4.0f, 1.5f,
                                     te::Color32{1, 2, 3, 4});
    ASSERT_EQ(system.GetParticleCount(), 1);
    EXPECT_EQ(system.GetParticle(0).velocity, Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(system.GetParticle(0).startLifetime, 1.5f);
    // Shifting by 24 leaves the alpha byte, the last of the four colour values passed.
    EXPECT_EQ(system.GetParticle(0).color >> 24, 4u);
}

TEST_F(ParticleSystemScriptTest, TheMainModuleReadsStartValuesAsConstants)
{
    ::ParticleSystem& system = MakeSystem("Flash");
    MinMaxCurve lifetime(0.75f);
    system.SetStartLifetime(lifetime);
    MinMaxCurve size;
    // In this mode scalar holds the upper constant and minScalar the lower one, so 1 and 3 come
    // back as the minimum and the maximum.
    size.minMaxState = kMinMaxStateTwoScalars;
    size.minScalar = 1.0f;
    size.scalar = 3.0f;
    system.SetStartSize(size);
    system.SetStartColor(MinMaxGradient(ColorRGBAf(0.0f, 0.5f, 1.0f, 1.0f)));

    // The view is a local value that stays tied to the system and keeps no copy of its settings.
    // The same view is used further down, after the lifetime has changed, and reads the new curve.
    te::ParticleSystemMainModule main = te::ParticleSystem::get_main(Wrap<te::ParticleSystem>(&system));
    te::ParticleSystemMinMaxCurve startLifetime = te::ParticleSystemMainModule::get_startLifetime(&main);
    EXPECT_EQ(te::ParticleSystemMinMaxCurve::get_constant(&startLifetime), 0.75f);
    te::ParticleSystemMinMaxCurve startSize = te::ParticleSystemMainModule::get_startSize(&main);
    EXPECT_EQ(startSize.m_Mode, kMinMaxStateTwoScalars);
    EXPECT_EQ(te::ParticleSystemMinMaxCurve::get_constantMin(&startSize), 1.0f);
    EXPECT_EQ(te::ParticleSystemMinMaxCurve::get_constantMax(&startSize), 3.0f);
    te::ParticleSystemMinMaxGradient color = te::ParticleSystemMainModule::get_startColor(&main);
    // Shows that the colour stays in floats on the way out: squeezed through a byte, 0.5 would
    // come back as 127/255 or 128/255.
    EXPECT_EQ(te::ParticleSystemMinMaxGradient::get_color(&color).g, 0.5f);

    // Constants have the multiplier 1; a curve reads its multiplier and constants of 0.
    EXPECT_EQ(startLifetime.m_CurveMultiplier, 1.0f);
    // The upper constant 3 is not taken for a multiplier, although the native value keeps both in
    // the field scalar.
    EXPECT_EQ(startSize.m_CurveMultiplier, 1.0f);
    MinMaxCurve curve;
    curve.minMaxState = kMinMaxStateCurve;
    // In curve mode the same field is the multiplier: 4 comes out as m_CurveMultiplier, and the
    // constants read 0.
    curve.scalar = 4.0f;
    system.SetStartLifetime(curve);
    startLifetime = te::ParticleSystemMainModule::get_startLifetime(&main);
    EXPECT_EQ(te::ParticleSystemMinMaxCurve::get_constantMax(&startLifetime), 0.0f);
    EXPECT_EQ(startLifetime.m_CurveMultiplier, 4.0f);

    // The setter writes through the view to the native system, which is asked directly afterwards.
    te::ParticleSystemMainModule::set_playOnAwake(&main, true);
    EXPECT_TRUE(system.GetPlayOnAwake());
    // A view made by hand holds no system.
    te::ParticleSystemMainModule own;
    // Zeroing the bytes gives the view a null system. Without it the local's contents could be
    // indeterminate and the calls below would have no defined result.
    std::memset(static_cast<void*>(&own), 0, sizeof(own));
    // Without a system the getters read the process-wide defaults: Constant 1 and white.
    const te::ParticleSystemMinMaxCurve ownSize = te::ParticleSystemMainModule::get_startSize(&own);
    EXPECT_EQ(ownSize.m_Mode, kMinMaxStateScalar);
    EXPECT_EQ(ownSize.m_ConstantMax, 1.0f);
    EXPECT_EQ(ownSize.m_CurveMultiplier, 1.0f);
    te::ParticleSystemMinMaxGradient ownColor = te::ParticleSystemMainModule::get_startColor(&own);
    EXPECT_EQ(ownColor.m_Mode, kMinMaxGradientColor);
    EXPECT_EQ(te::ParticleSystemMinMaxGradient::get_color(&ownColor).a, 1.0f);
    EXPECT_EQ(te::ParticleSystemMinMaxGradient::get_color(&ownColor).r, 1.0f);
    // A write has no default to fall back on, so where the two getters above returned values, the
    // setter raises. The helper turns the script exception into a class name and a message that
    // can be compared.
    const RaisedScriptException raised =
        CatchScriptException([&] { te::ParticleSystemMainModule::set_playOnAwake(&own, false); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "Do not create your own module instances, get them from a ParticleSystem instance");
}

// Curves and gradients reach script code as script objects that own copies: changing the
// system afterwards leaves them alone, and the references a mode does not use stay null.
TEST_F(ParticleSystemScriptTest, CurvesAndGradientsReachScriptsAsOwnedCopies)
{
    ::ParticleSystem& system = MakeSystem("Smoke");
    te::ParticleSystemMainModule main = te::ParticleSystem::get_main(Wrap<te::ParticleSystem>(&system));
    // Both lambdas look through a script object to the native object it holds, and they
    // dereference the reference unchecked. The ASSERT_NE lines below stop the test before a null
    // curve would be followed.
    auto nativeCurve = [](const osk::Ref<te::AnimationCurve>& ref)
    { return reinterpret_cast<const ::AnimationCurve*>(ref->m_Ptr); };
    auto nativeGradient = [](const osk::Ref<te::Gradient>& ref)
    { return static_cast<const ::Gradient*>(ref->m_NativePtr); };

    MinMaxCurve curves;
    // Reset puts the value into two-curve mode with the multiplier 2 and gives it real curves,
    // unlike the value further down whose mode is set by hand.
    curves.Reset(kMinMaxStateTwoCurves, 2.0f);
    system.SetStartLifetime(curves);
    te::ParticleSystemMinMaxCurve lifetime = te::ParticleSystemMainModule::get_startLifetime(&main);
    EXPECT_EQ(lifetime.m_Mode, kMinMaxStateTwoCurves);
    EXPECT_EQ(lifetime.m_CurveMultiplier, 2.0f);
    EXPECT_EQ(lifetime.m_ConstantMin, 0.0f);
    EXPECT_EQ(lifetime.m_ConstantMax, 0.0f);
    ASSERT_NE(lifetime.m_CurveMax.Get(), nullptr);
    ASSERT_NE(lifetime.m_CurveMin.Get(), nullptr);
    // The minimum and the maximum arrive as two script objects, so a script that edits one does
    // not change the other.
    EXPECT_NE(lifetime.m_CurveMax.Get(), lifetime.m_CurveMin.Get());
    // Equal contents at a different address are what make this a copy. With a shared address, a
    // script would be editing the system's own curve.
    EXPECT_EQ(*nativeCurve(lifetime.m_CurveMax), system.GetStartLifetime().FindMaxCurve()->curve);
    EXPECT_NE(nativeCurve(lifetime.m_CurveMax), &system.GetStartLifetime().FindMaxCurve()->curve);
    EXPECT_EQ(nativeCurve(lifetime.m_CurveMax)->GetKeyCount(), 2);
    // The key keeps its unscaled value 1. The multiplier 2 travels separately in m_CurveMultiplier
    // and is not folded into the keys.
    EXPECT_EQ(nativeCurve(lifetime.m_CurveMax)->GetKey(1).value, 1.0f);

    // One curve: only the max reference. A curve mode whose curve was never made reads the flat
    // curve it would get.
    MinMaxCurve one;
    // Setting the mode by hand, without Reset, leaves the value with no curve object. The read
    // still hands out a flat curve with two keys, the first at value 1.
    one.minMaxState = kMinMaxStateCurve;
    one.scalar = 3.0f;
    system.SetStartSize(one);
    te::ParticleSystemMinMaxCurve size = te::ParticleSystemMainModule::get_startSize(&main);
    EXPECT_EQ(size.m_CurveMin.Get(), nullptr);
    ASSERT_NE(size.m_CurveMax.Get(), nullptr);
    EXPECT_EQ(nativeCurve(size.m_CurveMax)->GetKeyCount(), 2);
    EXPECT_EQ(nativeCurve(size.m_CurveMax)->GetKey(0).value, 1.0f);
    EXPECT_EQ(system.GetStartSize().FindMaxCurve(), nullptr); // the system's value is untouched

    struct GradientCase
    {
        MinMaxGradientMode mode;
        bool min;
        bool max;
    };
    // The two flags tell which references must be set. The colour modes need none, a gradient or
    // random colour uses just the maximum, and two gradients use both.
    const GradientCase cases[] = {{kMinMaxGradientColor, false, false},
                                  {kMinMaxGradientTwoColors, false, false},
                                  {kMinMaxGradientGradient, false, true},
                                  {kMinMaxGradientRandomColor, false, true},
                                  {kMinMaxGradientTwoGradients, true, true}};
    for (const GradientCase& c : cases)
    {
        MinMaxGradient color;
        color.Reset(c.mode);
        // Both colours are stored in all five modes, also where the mode does not use them, so the
        // checks below can tell that unused ones are read as 0.
        color.minColor = ColorRGBAf(0.25f, 0, 0, 1);
        color.maxColor = ColorRGBAf(0.75f, 0, 0, 1);
        // Gives the gradient a setting of its own that the script's copy has to carry over for the
        // comparison below to hold.
        if (c.max)
            color.GetMaxGradient().SetMode(kGradientModeFixed);
        system.SetStartColor(color);
        te::ParticleSystemMinMaxGradient read = te::ParticleSystemMainModule::get_startColor(&main);
        EXPECT_EQ(read.m_Mode, c.mode);
        EXPECT_EQ(read.m_GradientMin.Get() != nullptr, c.min) << c.mode;
        EXPECT_EQ(read.m_GradientMax.Get() != nullptr, c.max) << c.mode;
        // The maximum colour is passed on only in the modes without a gradient: 0.75 there,
        // otherwise 0.
        EXPECT_EQ(read.m_ColorMax.r, c.max ? 0.0f : 0.75f) << c.mode;
        // The minimum colour counts only with two colours. In single-colour mode the stored 0.25
        // is dropped and reads 0.
        EXPECT_EQ(read.m_ColorMin.r, c.mode == kMinMaxGradientTwoColors ? 0.25f : 0.0f) << c.mode;
        if (c.max)
        {
            // As with the curves, the contents must match while the addresses differ.
            EXPECT_EQ(*nativeGradient(read.m_GradientMax), *system.GetStartColor().FindMaxGradient()) << c.mode;
            EXPECT_NE(nativeGradient(read.m_GradientMax), system.GetStartColor().FindMaxGradient()) << c.mode;
        }
    }
}

TEST_F(ParticleSystemScriptTest, StoredSettingsRoundTrip)
{
    ::ParticleSystem& system = MakeSystem("Trail");
    system.SetStartLifetime(MinMaxCurve(1.25f));
    system.SetStartSize(MinMaxCurve(0.5f));
    system.SetMaxParticles(64);
    system.SetStartColor(MinMaxGradient(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f)));
    BinaryWrite writer;
    // Writing and reading go through the same function, and the argument decides the direction.
    // The reader therefore has to take the fields in the order in which they were written.
    system.VirtualTransfer(writer);
    ASSERT_FALSE(writer.HasError());
    ::ParticleSystem* read = CreateObjectFromCode<::ParticleSystem>(kMemParticles);
    BinaryRead reader(writer.GetData(), writer.GetSize());
    read->VirtualTransfer(reader);
    // The object read back was created on its own and sits on no game object, so its owner link is
    // cleared before it is examined and destroyed.
    read->SetGameObjectInternal(nullptr);
    EXPECT_FALSE(reader.HasError());
    // An error flag alone would not show a reader that takes fewer bytes than were written, so the
    // end of the data is checked as well.
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(read->GetStartLifetime().GetConstantMax(), 1.25f);
    EXPECT_EQ(read->GetStartSize().GetConstantMax(), 0.5f);
    EXPECT_EQ(read->GetMaxParticles(), 64);
    EXPECT_EQ(read->GetStartColor().maxColor.b, 0.75f);
    EXPECT_FALSE(read->GetPlayOnAwake());
    // This object was made by the test and not by the fixture's helpers, so the test has to
    // destroy it.
    DestroySingleObject(read);
}
} // namespace

// A script emits ten particles with emit parameters, reads them back, recolours them and
// writes them back; the system's particles carry the new colour.
TEST_F(ParticleSystemScriptTest, EmittedParticlesAreReadBackAndRecoloured)
{
    ::ParticleSystem& system = MakeSystem("Sparks");
    // Keeps the emitter's shape out of the start positions, which are compared exactly below.
    system.GetModules().shape.enabled = false;
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);
    te::ParticleSystemEmitParams params;
    std::memset(static_cast<void*>(&params), 0, sizeof(params));
    te::ParticleSystemEmitParams::set_position(&params, te::Vector3{1, 2, 3});
    te::ParticleSystemEmitParams::set_startColor(&params, te::Color32{200, 100, 50, 255});
    te::ParticleSystemEmitParams::set_startLifetime(&params, 4.0f);
    te::ParticleSystem::EmitWithParams(script, params, 10);
    ASSERT_EQ(10, te::ParticleSystem::get_particleCount(script));

    // Sixteen elements for ten particles: the array may be larger than needed, and the returned
    // count tells how many elements were filled.
    osk::Array* particles = osk::NewArray(te::ParticleSystemParticle::GetClass(), 16);
    // Nothing but the local variable refers to the new array at this point, so the collection
    // checks that such an array survives until it is used.
    osk::Collect();
    EXPECT_EQ(10, te::ParticleSystem::GetParticles(script, particles));
    // This points into the array's own elements, so the recolouring below edits the very records
    // that SetParticlesWithSize receives later.
    te::ParticleSystemParticle* read = osk::ArrayElements<te::ParticleSystemParticle>(particles);
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(1.0f, read[i].m_Position.x) << i;
        EXPECT_EQ(3.0f, read[i].m_Position.z) << i;
        EXPECT_EQ(200, read[i].m_StartColor.r) << i;
        EXPECT_FLOAT_EQ(4.0f, read[i].m_StartLifetime) << i;
        read[i].m_StartColor = te::Color32{0, 255, 0, 128};
    }
    // Asks for 3 records starting at particle 7 of 10, which are particles 7, 8 and 9. They land
    // in elements 0 to 2 and bring back the old colour, because the system has not been written
    // yet. That is why the loop below recolours again.
    EXPECT_EQ(3, te::ParticleSystem::GetParticlesWithOffset(script, particles, 3, 7)) << "from an offset";
    for (int i = 0; i < 10; ++i)
        read[i].m_StartColor = te::Color32{0, 255, 0, 128};
    // The size 10 leaves out the six elements that were never filled.
    te::ParticleSystem::SetParticlesWithSize(script, particles, 10);
    ASSERT_EQ(10, system.GetParticleCount());
    // The colour {0, 255, 0, 128} packs as alpha 0x80, blue 0x00, green 0xFF and red 0x00.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(0x8000FF00u, system.GetParticle(i).color) << i;
    // Fewer records from the start leave fewer particles.
    te::ParticleSystem::SetParticlesWithSize(script, particles, 4);
    EXPECT_EQ(4, system.GetParticleCount());
    const RaisedScriptException raised =
        CatchScriptException([&] { te::ParticleSystem::GetParticles(script, nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
}

// The module views read and write the settings, kept in the ranges their stored form keeps.
TEST_F(ParticleSystemScriptTest, ModulePropertiesWriteThroughTheSettingsWithTheirClamps)
{
    ::ParticleSystem& system = MakeSystem("Dust");
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);
    te::ParticleSystemShapeModule shape = te::ParticleSystem::get_shape(script);
    te::ParticleSystemShapeModule::set_shapeType(&shape, kShapeCircle);
    te::ParticleSystemShapeModule::set_radius(&shape, 2.5f);
    // The angle and several values after it lie outside their ranges on purpose: 120 is kept as
    // 90, the arc -10 as 0, the arc mode 9 as 3 and the radius thickness 7 as 1.
    te::ParticleSystemShapeModule::set_angle(&shape, 120.0f);
    te::ParticleSystemShapeModule::set_arc(&shape, -10.0f);
    te::ParticleSystemShapeModule::set_arcMode(&shape, 9);
    te::ParticleSystemShapeModule::set_scale(&shape, te::Vector3{2, 3, 4});
    te::ParticleSystemShapeModule::set_radiusThickness(&shape, 7.0f);
    // A reference to the live settings and not a copy, so the check after set_enabled sees the
    // later change too.
    const ShapeModule& native = system.GetModules().shape;
    EXPECT_EQ(kShapeCircle, native.type);
    EXPECT_EQ(2.5f, native.radius.value);
    EXPECT_EQ(90.0f, native.angle);
    EXPECT_EQ(0.0f, native.arc.value);
    EXPECT_EQ(3, native.arc.mode);
    EXPECT_EQ(1.0f, native.radiusThickness);
    EXPECT_EQ(Vector3f(2, 3, 4), native.m_Scale);
    // The getter returns the value that was kept, 90, and not the 120 that was passed.
    EXPECT_EQ(90.0f, te::ParticleSystemShapeModule::get_angle(&shape));
    EXPECT_EQ(4.0f, te::ParticleSystemShapeModule::get_scale(&shape).z);
    // A shape type past the end is brought to the highest one kept: 99 reads back as 20.
    te::ParticleSystemShapeModule::set_shapeType(&shape, 99);
    EXPECT_EQ(20, te::ParticleSystemShapeModule::get_shapeType(&shape));
    te::ParticleSystemShapeModule::set_enabled(&shape, false);
    EXPECT_FALSE(native.enabled);

    te::ParticleSystemMainModule main = te::ParticleSystem::get_main(script);
    // A duration of 0 becomes the smallest one kept, 0.05, so the system's length never reaches
    // zero this way.
    te::ParticleSystemMainModule::set_duration(&main, 0.0f);
    EXPECT_EQ(0.05f, system.GetReadOnlyState().lengthInSec);
    te::ParticleSystemMainModule::set_simulationSpeed(&main, 500.0f);
    EXPECT_EQ(100.0f, te::ParticleSystemMainModule::get_simulationSpeed(&main));
    te::ParticleSystemMainModule::set_maxParticles(&main, -4);
    EXPECT_EQ(0, system.GetMaxParticles());
    te::ParticleSystemMainModule::set_loop(&main, false);
    EXPECT_FALSE(system.GetReadOnlyState().looping);

    te::ParticleSystemEmissionModule emission = te::ParticleSystem::get_emission(script);
    te::ParticleSystemEmissionModule::set_rateOverTimeMultiplier(&emission, -3.0f);
    EXPECT_EQ(0.0f, te::ParticleSystemEmissionModule::get_rateOverTimeMultiplier(&emission));
    // The count is cut to the 8 bursts the emission data keeps.
    te::ParticleSystemEmissionModule::set_burstCount(&emission, 40);
    EXPECT_EQ(8, system.GetModules().emission.GetEmissionData().m_BurstCount);

    te::ParticleSystemTextureSheetAnimationModule sheet = te::ParticleSystem::get_textureSheetAnimation(script);
    te::ParticleSystemTextureSheetAnimationModule::set_numTilesY(&sheet, 0);
    EXPECT_EQ(1, system.GetModules().uv.tilesY);
    // The allowed row depends on the tile count set just before. With one row the last valid index
    // is 0, so 5 becomes 0.
    te::ParticleSystemTextureSheetAnimationModule::set_rowIndex(&sheet, 5);
    EXPECT_EQ(0, system.GetModules().uv.rowIndex) << "kept inside the grid";

    // A view made by hand holds no system.
    te::ParticleSystemShapeModule own;
    std::memset(static_cast<void*>(&own), 0, sizeof(own));
    // The shape view has no defaults to read: unlike the main module's start size and colour, even
    // this getter raises.
    const RaisedScriptException raised =
        CatchScriptException([&] { te::ParticleSystemShapeModule::get_radius(&own); });
    EXPECT_EQ(raised.className, "System.NullReferenceException");
    EXPECT_EQ(raised.message, "Do not create your own module instances, get them from a ParticleSystem instance");
}

// A script's value and an animated one obey one rule: the module's property row.
TEST_F(ParticleSystemScriptTest, ModuleViewsWriteByThePropertyTablesRules)
{
    ::ParticleSystem& system = MakeSystem("Smoke");
    te::ParticleSystem* script = Wrap<te::ParticleSystem>(&system);
    te::ParticleSystemMainModule main = te::ParticleSystem::get_main(script);
    // No lifetime below the smallest one, as a stored lifetime of 0 reads.
    te::ParticleSystemMainModule::set_startLifetimeMultiplier(&main, -5.0f);
    EXPECT_EQ(0.0001f, system.GetModules().initial.startLifetime.scalar);
    EXPECT_EQ(0.0001f, te::ParticleSystemMainModule::get_startLifetimeMultiplier(&main));
    te::ParticleSystemMainModule::set_startSizeMultiplier(&main, 1.0e9f);
    EXPECT_EQ(100000.0f, system.GetModules().initial.startSize.scalar);
    // Speed may be negative, so its range reaches below zero: -1.0e9 stops at -100000, where the
    // lifetime above stopped just over 0.
    te::ParticleSystemMainModule::set_startSpeedMultiplier(&main, -1.0e9f);
    EXPECT_EQ(-100000.0f, system.GetModules().initial.startSpeed.scalar);
    // The start delay is evaluated again at once.
    te::ParticleSystemMainModule::set_startDelayMultiplier(&main, 0.75f);
    EXPECT_EQ(0.75f, system.GetRuntimeState().startDelayRemaining);
    EXPECT_TRUE(system.GetRuntimeState().settingsDirty);

    te::ParticleSystemShapeModule shape = te::ParticleSystem::get_shape(script);
    te::ParticleSystemShapeModule::set_scale(&shape, te::Vector3{2, 3, 4});
    EXPECT_EQ(Vector3f(2, 3, 4), system.GetModules().shape.m_Scale);
    EXPECT_EQ(3.0f, te::ParticleSystemShapeModule::get_scale(&shape).y);
    te::ParticleSystemShapeModule::set_alignToDirection(&shape, true);
    EXPECT_TRUE(system.GetModules().shape.alignToDirection);
    EXPECT_TRUE(te::ParticleSystemShapeModule::get_alignToDirection(&shape));
}

namespace
{
TEST_F(ParticleSystemScriptTest, TheRendererGivesItsMeshesIntoTheFirstElementsOfTheArray)
{
    ::GameObject* gameObject = MakeGameObject("Debris");
    auto* renderer = static_cast<::ParticleSystemRenderer*>(AddComponent(*gameObject, "ParticleSystemRenderer"));
    ::Mesh* chunk = CreateObjectFromCode<::Mesh>(kMemMesh);
    ::Mesh* shard = CreateObjectFromCode<::Mesh>(kMemMesh);
    ::Mesh* kept = CreateObjectFromCode<::Mesh>(kMemMesh);
    // The two meshes the renderer will use get one triangle's corners and one submesh. The third
    // stays bare, since it only serves as a marker in the array.
    for (::Mesh* mesh : {chunk, shard})
    {
        const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh->SetVertices(corners, 3);
        mesh->SetSubMeshCount(1, true);
    }
    // Slots 0 and 2: the array receives both, packed, and its third element keeps its mesh.
    renderer->SetMeshReference(0, PPtr<::Mesh>(chunk));
    renderer->SetMeshReference(2, PPtr<::Mesh>(shard));
    te::ParticleSystemRenderer* script = Wrap<te::ParticleSystemRenderer>(renderer);
    osk::Array* meshes = osk::NewArray(te::Mesh::GetClass(), 3);
    // Fills the last element in advance, so the checks can tell an element that was left alone
    // from one that was overwritten with null.
    osk::StoreReference(&osk::ArrayElements<osk::Object*>(meshes)[2], static_cast<osk::Object*>(Wrap<te::Mesh>(kept)));
    EXPECT_EQ(2, te::ParticleSystemRenderer::GetMeshes(script, meshes));
    osk::Object** elements = osk::ArrayElements<osk::Object*>(meshes);
    // Comparing pointers works because wrapping the same native mesh again gives the same script
    // object.
    EXPECT_EQ(Wrap<te::Mesh>(chunk), elements[0]);
    EXPECT_EQ(Wrap<te::Mesh>(shard), elements[1]);
    EXPECT_EQ(Wrap<te::Mesh>(kept), elements[2]);
    // A shorter array takes what fits.
    osk::Array* one = osk::NewArray(te::Mesh::GetClass(), 1);
    // The result counts what was stored, 1, and not the two meshes the renderer has.
    EXPECT_EQ(1, te::ParticleSystemRenderer::GetMeshes(script, one));
    EXPECT_EQ(Wrap<te::Mesh>(chunk), osk::ArrayElements<osk::Object*>(one)[0]);

    const RaisedScriptException raised =
        CatchScriptException([&] { te::ParticleSystemRenderer::GetMeshes(script, nullptr); });
    EXPECT_EQ(raised.className, "System.ArgumentNullException");
    // The meshes were created by hand, so they are destroyed here, after the last call that reads
    // them through the renderer.
    for (::Mesh* mesh : {chunk, shard, kept})
        DestroySingleObject(mesh);
}
} // namespace
