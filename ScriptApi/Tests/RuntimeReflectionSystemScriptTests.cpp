// The runtime reflection system's script side (the wrapper the engine ticks, installing a system,
// the engine's own system) and the reflection probe events, reached as the engine reaches them:
// through its calls by class and method name.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/ReflectionProbes/ScriptingReflectionSystem.h"
#include "Runtime/Graphics/Textures/Cubemap.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/ReflectionProbe.h"
#include "ScriptApi/CoreModule/RuntimeReflectionSystem.h"
#include "ScriptApi/Tests/EngineObjectsFixture.h"

namespace reflectionsystemtests
{
namespace ter = TevraEngine::Experimental::Rendering;

// Drives the reflection system wrapper, the installing of systems and the probe events with small
// script classes that record what reaches them in this one log. Reading the log through
// ReflectionLogText also empties it, so an expectation sees only what happened since the last
// read. Systems are installed both through the engine's proxy calls and through the setter scripts
// use, and the tests tell the two apart by the dirty flag. The installed system and the event
// subscribers are static state, so the fixture resets them around each test.
std::vector<std::string> s_ReflectionLog;

// ReflectionSystemTests.CountingSystem: answers its own tick and logs its disposal.
struct CountingSystem : osk::Object
{
    OSK_CLASS(osk::Object);
    // Starts at zero and is never reset, not even by Dispose, so a system that is installed again
    // goes on counting from where it stopped.
    int32_t m_Ticks;
    bool m_Answer;

    bool TickRealtimeProbes()
    {
        ++m_Ticks;
        return m_Answer;
    }
    // The count in the line tells which system was disposed: one that ticked once logs "dispose
    // 1", one that never ticked logs "dispose 0".
    void Dispose() { s_ReflectionLog.push_back("dispose " + std::to_string(m_Ticks)); }
};

// ReflectionSystemTests.ProbeListener: logs the reflection probe events it hears.
struct ProbeListener : osk::Object
{
    OSK_CLASS(osk::Object);
    static void OnProbeChanged(TevraEngine::ReflectionProbe* probe, TevraEngine::ReflectionProbeEvent probeEvent)
    {
        // The event is logged as its number, so an added probe reads "event 0" and a removed one
        // "event 1". The probe is reduced to set or null because its address differs from run to
        // run.
        s_ReflectionLog.push_back(std::string("probe ") + (probe != nullptr ? "set" : "null") + " event " +
                                  std::to_string(int32_t(probeEvent)));
    }
    static void OnDefaultReflection(TevraEngine::Cubemap* cubemap)
    {
        s_ReflectionLog.push_back(std::string("default ") + (cubemap != nullptr ? "set" : "null"));
    }
};

OSK_DEFINE_CLASS(CountingSystem, TevraEngine::kCoreModuleImageName, "ReflectionSystemTests")
{
    // In C++ the struct derives from osk::Object alone; the interface exists only in this
    // declaration. That is why the tests need reinterpret_cast to hand a system to set_system.
    d.Implements<ter::IRuntimeReflectionSystem>();
    OSK_FIELD(m_Ticks);
    OSK_FIELD(m_Answer);
    OSK_METHOD(TickRealtimeProbes, osk::kVirtual);
    OSK_METHOD(Dispose, osk::kVirtual);
}

OSK_DEFINE_CLASS(ProbeListener, TevraEngine::kCoreModuleImageName, "ReflectionSystemTests")
{
    OSK_METHOD(OnProbeChanged, "probe", "probeEvent");
    OSK_METHOD(OnDefaultReflection, "cubemap");
}
} // namespace reflectionsystemtests

namespace
{
namespace ter = TevraEngine::Experimental::Rendering;
using reflectionsystemtests::CountingSystem;
using reflectionsystemtests::ProbeListener;
using reflectionsystemtests::s_ReflectionLog;
namespace WrapperCalls = Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy;
namespace SettingsCalls = Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy;

// Joins the lines with "; " and clears the log, so the entries "probe null event 1" and "default
// null" come back as "probe null event 1; default null". An empty log gives an empty string, which
// the tests use to check that nothing was called.
std::string ReflectionLogText()
{
    std::string text;
    for (const std::string& line : s_ReflectionLog)
        text += (text.empty() ? "" : "; ") + line;
    s_ReflectionLog.clear();
    return text;
}

class RuntimeReflectionSystemScriptTest : public EngineObjectsTest
{
protected:
    void SetUp() override
    {
        EngineObjectsTest::SetUp();
        s_ReflectionLog.clear();
        ter::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
            nullptr);
        // Called for its side effect: it takes the flag down, so a later check sees only what the
        // test itself has marked.
        TakeScriptingReflectionSystemDirty();
    }
    void TearDown() override
    {
        // Removing a system can log its disposal, so this comes before the log is cleared.
        ter::ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
            nullptr);
        // The events are static, and a listener left subscribed would write into the log of later
        // tests.
        TevraEngine::ReflectionProbe::reflectionProbeChanged.Clear();
        TevraEngine::ReflectionProbe::defaultReflectionSet.Clear();
        s_ReflectionLog.clear();
        EngineObjectsTest::TearDown();
    }
    static CountingSystem* MakeSystem(bool answer)
    {
        // Only the answer is set here; the tests count on the allocated object starting with zero
        // ticks.
        auto* system = static_cast<CountingSystem*>(osk::AllocateObject(CountingSystem::GetClass()));
        system->m_Answer = answer;
        return system;
    }
    // The engine's tick of the wrapper it fetched, with `changed` going in as given.
    static bool EngineTick(bool changed)
    {
        ScriptingObjectPtr wrapper = SettingsCalls::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
        // A non-fatal check, because the fatal ASSERT macros can only be used in functions that
        // return void.
        EXPECT_NE(wrapper, SCRIPTING_NULL);
        // The wrapper writes its answer into `changed`, so the value returned below is the
        // system's answer and not what the caller passed in.
        WrapperCalls::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(wrapper, changed);
        return changed;
    }
};

TEST_F(RuntimeReflectionSystemScriptTest, TheWrapperTicksItsSystemAndAnswersFalseWithoutOne)
{
    EXPECT_FALSE(EngineTick(true)) << "no system: false, whatever came in";
    CountingSystem* system = MakeSystem(true);
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(system);
    // Each input here is the opposite of the expected answer, so a wrapper that left `changed`
    // alone would fail.
    EXPECT_TRUE(EngineTick(false));
    system->m_Answer = false;
    EXPECT_FALSE(EngineTick(true));
    EXPECT_EQ(system->m_Ticks, 2);
    osk::Collect();
    // The answer is still false from above, which a wrapper without a system would give too; the
    // count reaching 3 is what shows that the tick arrived.
    EXPECT_TRUE(EngineTick(true) == false && system->m_Ticks == 3) << "the wrapper keeps its system alive";
}

TEST_F(RuntimeReflectionSystemScriptTest, InstallingAnotherSystemDisposesTheOldOneButTheSameOneIsKept)
{
    // Traced through: the first system ticks once and is installed again without being disposed,
    // then the second replaces it and logs "dispose 1". Removing the second, which never ticked,
    // logs "dispose 0".
    CountingSystem* first = MakeSystem(false);
    CountingSystem* second = MakeSystem(false);
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    EngineTick(false);
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(first);
    EXPECT_EQ(ReflectionLogText(), "") << "the same system installed again";
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(second);
    EXPECT_EQ(ReflectionLogText(), "dispose 1");
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
    EXPECT_EQ(ReflectionLogText(), "dispose 0");
    EXPECT_FALSE(TakeScriptingReflectionSystemDirty()) << "the engine's own installing marks nothing";

    // Scripts install through the settings' setter, which tells the engine.
    ter::ScriptableRuntimeReflectionSystemSettings::set_system(reinterpret_cast<ter::IRuntimeReflectionSystem*>(first));
    // Taking the flag clears it, so it can be checked only once for each installation.
    EXPECT_TRUE(TakeScriptingReflectionSystemDirty());
    EXPECT_EQ(EngineTick(false), false);
    // One tick from before its disposal and one from now: a disposed system that is installed
    // again is ticked like any other.
    EXPECT_EQ(first->m_Ticks, 2);
}

TEST_F(RuntimeReflectionSystemScriptTest, TheBuiltInSystemTicksTheEnginesProbeUpdate)
{
    ScriptingObjectPtr builtin =
        Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy::
            Internal_BuiltinRuntimeReflectionSystem_New();
    // Fatal, because the next line reads the class through this pointer.
    ASSERT_NE(builtin, SCRIPTING_NULL);
    EXPECT_EQ(builtin.Get()->klass, ter::BuiltinRuntimeReflectionSystem::GetClass());
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(builtin);
    // True goes in, so the false must have been written by the call.
    EXPECT_FALSE(EngineTick(true)) << "no time-sliced refresh finished";
    SettingsCalls::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(nullptr);
}

TEST_F(RuntimeReflectionSystemScriptTest, ProbeEventsReachTheirListenersInOrderAndNobodyElse)
{
    using TevraEngine::ReflectionProbe;
    ReflectionProbe::CallReflectionProbeEvent(nullptr, TevraEngine::ReflectionProbeEvent::ReflectionProbeAdded);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_EQ(ReflectionLogText(), "") << "no listener, no call";
    ReflectionProbe::reflectionProbeChanged.Subscribe<&ProbeListener::OnProbeChanged>();
    ReflectionProbe::defaultReflectionSet.Subscribe<&ProbeListener::OnDefaultReflection>();
    ReflectionProbe::CallReflectionProbeEvent(nullptr, TevraEngine::ReflectionProbeEvent::ReflectionProbeRemoved);
    ReflectionProbe::CallSetDefaultReflection(nullptr);
    EXPECT_EQ(ReflectionLogText(), "probe null event 1; default null");
    // Only the probe listener is removed. The default reflection listener stays subscribed, so the
    // empty log below also shows that a probe event does not reach it.
    ReflectionProbe::reflectionProbeChanged.Unsubscribe<&ProbeListener::OnProbeChanged>();
    ReflectionProbe::CallReflectionProbeEvent(nullptr, TevraEngine::ReflectionProbeEvent::ReflectionProbeAdded);
    EXPECT_EQ(ReflectionLogText(), "");
}
// The engine's end: the wrapper it keeps is fetched again once scripts install another system,
// and its frame tick reaches the installed system.
TEST_F(RuntimeReflectionSystemScriptTest, TheEnginesTickReachesTheSystemScriptsInstalledLast)
{
    CountingSystem* first = MakeSystem(true);
    ter::ScriptableRuntimeReflectionSystemSettings::set_system(reinterpret_cast<ter::IRuntimeReflectionSystem*>(first));
    // The engine must hold the very wrapper the settings hand out, since ticking another one would
    // miss the installed system.
    EXPECT_EQ(GetRuntimeReflectionSystem().Get(),
              ter::ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance());
    osk::Collect();
    EXPECT_TRUE(ReflectionProbes::TickRuntimeReflectionSystem());
    CountingSystem* second = MakeSystem(false);
    ter::ScriptableRuntimeReflectionSystemSettings::set_system(reinterpret_cast<ter::IRuntimeReflectionSystem*>(second));
    // The first system would have answered true, so false shows that the tick went to the second.
    // The counts below confirm it, with one tick for each.
    EXPECT_FALSE(ReflectionProbes::TickRuntimeReflectionSystem());
    EXPECT_EQ(first->m_Ticks, 1);
    EXPECT_EQ(second->m_Ticks, 1);
    EXPECT_EQ(ReflectionLogText(), "dispose 1");
    // With no wrapper to call, the engine's tick answers false instead of failing.
    EXPECT_FALSE(TickRuntimeReflectionSystemWrapper(SCRIPTING_NULL));
}

TEST_F(RuntimeReflectionSystemScriptTest, AnEnabledProbeAndTheDefaultReflectionAreAnnouncedToScripts)
{
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(probes, nullptr);
    // Subscribed before the probe is created, because adding the component is what raises the
    // event.
    TevraEngine::ReflectionProbe::reflectionProbeChanged.Subscribe<&ProbeListener::OnProbeChanged>();
    TevraEngine::ReflectionProbe::defaultReflectionSet.Subscribe<&ProbeListener::OnDefaultReflection>();
    ::GameObject* holder = MakeGameObject("Probe");
    ASSERT_NE(AddComponent(*holder, "ReflectionProbe"), nullptr);
    EXPECT_EQ(ReflectionLogText(), "probe set event 0");

    Cubemap* sky = CreateObjectFromCode<Cubemap>(kMemTexture);
    probes->SetDefaultTexture(sky->GetInstanceID(), 1.0f);
    // Besides showing that a missing texture is not announced, this takes the cubemap out of use
    // before it is destroyed below.
    probes->SetDefaultTexture(0, 1.0f);
    EXPECT_EQ(ReflectionLogText(), "default set") << "no texture, no call";
    DestroySingleObject(sky);
}
} // namespace
