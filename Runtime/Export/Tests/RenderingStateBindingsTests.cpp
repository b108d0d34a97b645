// The bodies behind the script side's rendering-state calls, resolved by their script-side
// signatures: the graphics settings' linear-intensity flag, the mark that rebuilds the reflection
// system scripts installed, and one update of the engine's own reflection system.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingBindingTypes.h"
#include "Runtime/Testing/MarkerEventRecorder.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Testing/TestManagerSlot.h"

namespace
{
// Finds a registered body by its signature and returns it as a callable pointer of type Function.
// EXPECT is used because gtest's ASSERT macros need a function that returns void.
template <class Function>
Function Resolve(const char* signature)
{
    const void* function = osk::FindInternalCall(signature);
    EXPECT_NE(nullptr, function) << signature;
    // Called through exactly the body's type, as the script side calls it.
    const osk::InternalCallType type = osk::FindInternalCallType(signature);
    // The null test comes first so that an unregistered type is reported instead of dereferenced.
    // A mismatch matters because calling through a different function type is undefined behaviour.
    EXPECT_TRUE(type != nullptr && *type == typeid(Function))
        << signature << " is " << osk::DescribeInternalCallType(type) << ", called as "
        << osk::DescribeInternalCallType(&typeid(Function));
    // The lookup yields a pointer to const, and reinterpret_cast may not drop const, so const_cast
    // has to go first.
    return reinterpret_cast<Function>(const_cast<void*>(function));
}

// The scripted system's mark lives outside the fixture and would carry over from one test to the
// next. It is therefore taken in SetUp and again in TearDown.
class RenderingStateBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        RegisterAllInternalCalls();
        // Taking the mark also clears it; the answer does not matter here.
        TakeScriptingReflectionSystemDirty();
    }
    void TearDown() override { TakeScriptingReflectionSystemDirty(); }

    ScriptingBool LightsUseLinearIntensity()
    {
        return Resolve<ScriptingBool (*)()>("TevraEngine.Rendering.GraphicsSettings::get_lightsUseLinearIntensity()")();
    }
    void DirtyReflectionSystem()
    {
        Resolve<void (*)()>("TevraEngine.Experimental.Rendering.ScriptableRuntimeReflectionSystemSettings::"
                            "ScriptingDirtyReflectionSystemInstance()")();
    }
    ScriptingBool BuiltinUpdate()
    {
        return Resolve<ScriptingBool (*)()>(
            "TevraEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem::BuiltinUpdate()")();
    }

    // The slot holds no settings until a test calls Install, and none again after Remove.
    TestManagerSlot<GraphicsSettings> m_Settings{ManagerContext::kGraphicsSettings};
};

} // namespace

TEST_F(RenderingStateBindingsTest, LinearIntensityReadsTheSettingsFlagAndIsFalseWithoutSettings)
{
    ASSERT_EQ(nullptr, GetGraphicsSettingsPtr());
    EXPECT_EQ(0, LightsUseLinearIntensity()) << "before the global managers load";

    GraphicsSettings& settings = m_Settings.Install();
    EXPECT_EQ(0, LightsUseLinearIntensity());
    settings.SetLightsUseLinearIntensity(true);
    EXPECT_EQ(1, LightsUseLinearIntensity());
    // The other flag goes on while the linear one goes off, so a getter that read the wrong flag
    // would answer 1 here.
    settings.SetLightsUseColorTemperature(true);
    settings.SetLightsUseLinearIntensity(false);
    EXPECT_EQ(0, LightsUseLinearIntensity()) << "the other light flag does not leak in";

    // The flag is switched on before the settings are removed, so the 0 that follows can only come
    // from their absence and not from a stored false.
    settings.SetLightsUseLinearIntensity(true);
    m_Settings.Remove();
    EXPECT_EQ(0, LightsUseLinearIntensity()) << "after the settings go";
}

// The mark is a flag and not a counter: after two calls the first take answers true and the second
// already answers false.
TEST_F(RenderingStateBindingsTest, DirtyingMarksTheScriptedReflectionSystemUntilTheMarkIsTaken)
{
    EXPECT_FALSE(TakeScriptingReflectionSystemDirty());
    DirtyReflectionSystem();
    DirtyReflectionSystem();
    EXPECT_TRUE(TakeScriptingReflectionSystemDirty()) << "two marks are one rebuild";
    EXPECT_FALSE(TakeScriptingReflectionSystemDirty());
}

TEST_F(RenderingStateBindingsTest, BuiltinUpdateAnswersNothingChangedInsideItsProfilerSample)
{
    ProfilerMarker* marker = FindStaticMarker("ReflectionProbes.Update");
    // The test stops here if the marker was not found, because the next line dereferences it.
    ASSERT_NE(nullptr, marker);
    EXPECT_EQ(kProfilerCategoryRender, marker->GetCategory());
    ProfilerManager* profiler = GetProfilerManager();
    ASSERT_NE(nullptr, profiler);

    MarkerEventRecorder record;
    profiler->AddMarkerCallback(&record, marker);
    const ScriptingBool clean = BuiltinUpdate();
    // The mark is set between the two updates to show that it changes neither the second answer
    // nor the sample around it.
    DirtyReflectionSystem();
    const ScriptingBool afterMark = BuiltinUpdate();
    // The recorder is a local object registered by address, so it must be unregistered before the
    // test ends.
    profiler->RemoveMarkerCallback(&record, marker);

    EXPECT_EQ(0, clean) << "no reflection probe is enabled, so none changed";
    EXPECT_EQ(0, afterMark);
    // Two updates must give two closed samples: begin, end, begin, end. A sample left open or
    // nested would change this sequence.
    EXPECT_EQ((std::vector<uint32_t>{kProfilerMarkerEventBegin, kProfilerMarkerEventEnd, kProfilerMarkerEventBegin,
                                     kProfilerMarkerEventEnd}),
              record.events);
    EXPECT_TRUE(TakeScriptingReflectionSystemDirty()) << "the built-in update leaves the scripted system's mark alone";
}
