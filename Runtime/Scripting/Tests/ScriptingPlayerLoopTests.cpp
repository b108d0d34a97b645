// The script side of the player loop: a node that names a script delegate runs its method in a
// marshalling scope of its own, and the default tree's systems carry their script classes.
#include <gtest/gtest.h>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/Invoker.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
int s_Ticks = 0;
int s_TicksInAScope = 0;

void LoopDelegate_Tick(osk::Object*)
{
    ++s_Ticks;
    s_TicksInAScope += ManagedTempMemScope::GetCurrent() != nullptr ? 1 : 0;
}

// HostLoopTests.LoopDelegate with the method Tick; the phase Update and its system
// ScriptRunBehaviourUpdate, nested as the core module names them.
void DefineLoopClasses(osk::Image& image)
{
    osk::ClassBuilder(image, "HostLoopTests", "LoopDelegate", sizeof(osk::Object))
        .Method("Tick", &osk::InstanceInvoker<&LoopDelegate_Tick>::Invoke, osk::ByVal(osk::Corlib().voidClass), {})
        .Done();
    osk::Class* update =
        osk::ClassBuilder(image, "TevraEngine.Experimental.PlayerLoop", "Update", sizeof(osk::Object)).Done();
    osk::ClassBuilder(image, "TevraEngine.Experimental.PlayerLoop", "ScriptRunBehaviourUpdate", sizeof(osk::Object))
        .NestedIn(update)
        .Done();
}
osk::ImageRegistration s_LoopClasses(managertests::kCoreModuleImage, &DefineLoopClasses, 800);

// The runtime started the player's way (the test executable starts it bare).
class ScriptingPlayerLoopTest : public LoadedManagerTest
{
protected:
    void SetUp() override
    {
        const char* const arguments[] = {"ScriptingTests", nullptr};
        CleanupScriptingRuntime();
        ASSERT_TRUE(InitializeScriptingRuntime(GetTestManagedFolder(), GetTestManagedFolder(), 1, arguments));
        LoadedManagerTest::SetUp();
    }
    void TearDown() override
    {
        ResetToDefaultLoop();
        LoadedManagerTest::TearDown();
    }
};
} // namespace

TEST_F(ScriptingPlayerLoopTest, AScriptDelegateNodeRunsItsMethodInAMarshallingScope)
{
    ScriptingClassPtr klass =
        Scripting::GetOptionalClass(managertests::kCoreModuleImage, "HostLoopTests", "LoopDelegate");
    ASSERT_NE(klass, nullptr);
    ScriptingMethodPtr tick = Scripting::FindMethodInHierarchy(klass, "Tick", Scripting::kFindMethodInstanceOnly);
    ASSERT_NE(tick, nullptr);

    dynamic_array<PlayerLoopSystem> tree(kMemTempAlloc);
    tree.resize_initialized(3);
    tree[0].numSubSystems = 2;
    tree[1].updateDelegate.AcquireStrong(Scripting::NewObject(klass));
    tree[1].updateMethod = tick;
    tree[2].updateMethod = tick; // no delegate: nothing to call
    ASSERT_TRUE(SetPlayerLoop(tree));
    tree.clear_dealloc();

    s_Ticks = s_TicksInAScope = 0;
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(s_Ticks, 2);
    EXPECT_EQ(s_TicksInAScope, 2);
    EXPECT_EQ(ManagedTempMemScope::GetCurrent(), nullptr) << "each call's scope closed after it";
}

TEST_F(ScriptingPlayerLoopTest, TheDefaultTreesSystemsCarryTheirScriptClasses)
{
    // The default tree is built here, after the start and the assemblies' load.
    const int slot = FindPlayerLoopSystemSlot("Update/ScriptRunBehaviourUpdate");
    ASSERT_GE(slot, 0);
    ScriptingClassPtr expected = Scripting::GetOptionalClass(
        managertests::kCoreModuleImage, "TevraEngine.Experimental.PlayerLoop", "Update/ScriptRunBehaviourUpdate");
    ASSERT_NE(expected, nullptr);
    bool found = false;
    for (const PlayerLoopSystem& node : GetDefaultPlayerLoop())
        found = found || node.type == expected;
    EXPECT_EQ(GetPlayerLoopSystemClass(static_cast<size_t>(slot)), expected);
    EXPECT_TRUE(found) << "the default tree's node names its class";
}
