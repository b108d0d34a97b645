// Starting and stopping the scripting runtime as the player does, the start-up methods run
// through it, and the collection marker of its profiler hook.
#include <gtest/gtest.h>
#include <vector>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Scripting/ScriptingStartupMethods.h"
#include "Runtime/Scripting/Tests/LoadedManagerFixture.h"
#include "Runtime/Testing/LogCapture.h"

using namespace managertests;

namespace
{
// Ends with a null pointer that is not counted: the argument count passed along with it is 1.
const char* const kArguments[] = {"ScriptingTests", nullptr};

bool Start(const char* folder)
{
    return InitializeScriptingRuntime(folder, folder, 1, kArguments);
}

// Stops the runtime the test executable started, and leaves one running afterwards whatever
// the test did.
class ScriptingStartupTest : public LoadedManagerTest
{
protected:
    // Each test begins with the object model up and no scripting runtime. The base SetUp is not
    // called, so a test that needs m_Manager makes it itself, after Start.
    void SetUp() override
    {
        StartObjectModelForTests();
        CleanupScriptingRuntime();
    }
    // The base cleans up first, while a runtime the test left running is still there. The stop
    // before the final start matters: Start on a running runtime returns true and keeps the old
    // one, so later tests would inherit this test's runtime.
    void TearDown() override
    {
        LoadedManagerTest::TearDown();
        CleanupScriptingRuntime();
        ASSERT_TRUE(Start(GetTestManagedFolder()));
    }
};

// A start-up method list of one stage: TevraEngine.StartupProbe.Boot.
RuntimeInitializeOnLoadManager* MakeStartupMethods()
{
    // The lists describe one method between them: one assembly, one namespace, one class whose
    // method count of 1 matches the single method entry. That entry has index 0, the value pushed
    // as the stage's execution order.
    auto* methods = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
    methods->m_AssemblyNames.push_back(core::string(kEngineImage));
    methods->m_NamespaceNames.push_back(core::string("TevraEngine"));
    RuntimeInitializeClassInfo klass;
    klass.m_ClassName = "StartupProbe";
    klass.m_NumOfMethods = 1;
    klass.m_IsTevraClass = true;
    methods->m_ClassInfos.push_back(klass);
    RuntimeInitializeClassMethodInfo method;
    method.m_MethodName = "Boot";
    methods->m_ClassMethodInfos.push_back(method);
    methods->m_SubsystemRegistrationTevraMethodExecutionOrders.push_back(0);
    return methods;
}
} // namespace

TEST_F(ScriptingStartupTest, StartsAndStopsRepeatedlyWithoutLeakingHandles)
{
    // Taken while no runtime runs. Every cycle must come back to this number after the stop, so a
    // handle that the start or the manager made and nobody released shows up in the very cycle
    // that lost it.
    const uint32_t handlesBefore = ScriptingGCHandle::GetLiveHandleCount();
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ASSERT_TRUE(Start(GetTestManagedFolder())) << cycle;
        EXPECT_EQ("OSKREL Root Domain", osk::GetRootDomain()->name);
        EXPECT_TRUE(IsScriptingProfilerStarted());
        // The engine keeps its own copy of the offset, which has to agree with the runtime's after
        // every restart, not just the first.
        EXPECT_EQ(osk::GetClassUserDataOffset(), g_ScriptingClassUserDataOffset);
        m_Manager = MakeManager();
        EXPECT_NE(nullptr, Scripting::GetClassFromName(kEngineImage, "TevraEngine", "Object")) << cycle;
        EXPECT_NE(nullptr, GetCommonScriptingClasses()->string) << cycle;
        // The manager goes before the runtime it looks classes up in. The member is cleared so
        // that TearDown does not find a pointer to a destroyed object.
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
        CleanupScriptingRuntime();
        EXPECT_FALSE(osk::IsInitialized());
        EXPECT_FALSE(IsScriptingProfilerStarted());
        EXPECT_EQ(handlesBefore, ScriptingGCHandle::GetLiveHandleCount()) << cycle;
    }
}

TEST_F(ScriptingStartupTest, AFolderWithoutMetadataIsRefusedAndARunningRuntimeKept)
{
    LogCapture capture;
    EXPECT_FALSE(Start("/nonexistent/Data/Managed"));
    EXPECT_TRUE(capture.Contains("The scripting runtime did not start on \"/nonexistent/Data/Managed\""))
        << capture.Text();
    EXPECT_FALSE(osk::IsInitialized());
    EXPECT_FALSE(IsScriptingProfilerStarted());
    // This path normally exists, so the refusal here depends on what the folder contains rather
    // than on the path.
    EXPECT_FALSE(Start("/tmp"));
    EXPECT_TRUE(capture.Contains("is missing")) << capture.Text();

    ASSERT_TRUE(Start(GetTestManagedFolder()));
    // The domain's address identifies the running instance. The second start is given a bad folder
    // on purpose: it still returns true, and the unchanged address shows that nothing was
    // restarted.
    osk::Domain* domain = osk::GetRootDomain();
    EXPECT_TRUE(Start("/nonexistent/Data/Managed")) << "a second start reports the running runtime";
    EXPECT_EQ(domain, osk::GetRootDomain());
}

TEST_F(ScriptingStartupTest, StartUpMethodsRunThroughTheRuntimeOnlyWhileItRuns)
{
    ASSERT_TRUE(Start(GetTestManagedFolder()));
    m_Manager = MakeManager();
    RuntimeInitializeOnLoadManager* methods = MakeStartupMethods();
    // RunStage is static and is passed no list, so the methods have to be registered in the
    // manager context before the stage runs.
    ASSERT_TRUE(SetManagerInContext(ManagerContext::kRuntimeInitializeOnLoadManager, methods));

    // The probe's counter is not reset between tests, so the checks compare against its value at
    // this point.
    const int before = GetStartupProbeCalls();
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeSubsystemRegistration);
    EXPECT_EQ(before + 1, GetStartupProbeCalls());

    StartupMethodRunner& runner = GetScriptingStartupMethodRunner();
    EXPECT_TRUE(runner.Run(core::string(kEngineImage), core::string("TevraEngine"), core::string("StartupProbe"),
                           core::string("Boot")));
    EXPECT_EQ(before + 2, GetStartupProbeCalls());
    // The three refusals fail on different parts of the name: the method, then the class, then the
    // assembly. None of them may call the probe, which the last count of before + 2 also covers.
    EXPECT_FALSE(runner.Run(core::string(kEngineImage), core::string("TevraEngine"), core::string("StartupProbe"),
                            core::string("Missing")));
    EXPECT_FALSE(runner.Run(core::string(kEngineImage), core::string("TevraEngine"), core::string("Missing"),
                            core::string("Boot")));
    EXPECT_FALSE(runner.Run(core::string("Nowhere.dll"), core::string("TevraEngine"), core::string("StartupProbe"),
                            core::string("Boot")));

    // Only the manager and the runtime go away here. The method list stays alive until the end of
    // the test, so the stage below still has a method to run and what it lacks is the runtime.
    DestroySingleObject(m_Manager);
    m_Manager = nullptr;
    CleanupScriptingRuntime();
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeSubsystemRegistration);
    EXPECT_EQ(before + 2, GetStartupProbeCalls()) << "no runner without the runtime";
    DestroySingleObject(methods);
}

namespace
{
// Derives from the callback node, so one object is both what the profiler links in and the user
// data that its function receives.
struct MarkerEvents : ProfilerMarkerCallback
{
    std::vector<uint32_t> events;
};

// The cast is valid because userData is set to the address of the MarkerEvents itself. Only the
// event type is kept, as the test compares nothing but the order of begins and ends.
void RecordMarkerEvent(const ProfilerMarker*, uint32_t eventType, uint32_t, const void*, void* userData)
{
    static_cast<MarkerEvents*>(userData)->events.push_back(eventType);
}
} // namespace

TEST_F(ScriptingStartupTest, CollectionEventsBeginAndEndTheCollectionMarker)
{
    ProfilerManager* profiler = GetProfilerManager();
    ASSERT_NE(nullptr, profiler);
    ProfilerMarker* marker = profiler->FindMarker("GC.Collect");
    // Looking the marker up by name must give the very object that the hook uses; otherwise the
    // callback added below would listen to a different marker.
    ASSERT_EQ(&GetCollectionProfilerMarker(), marker);
    EXPECT_EQ(kProfilerCategoryGC, marker->GetCategory());
    EXPECT_EQ(kProfilerMarkerFlagDefault, marker->GetFlags());

    MarkerEvents record;
    record.function = &RecordMarkerEvent;
    record.userData = &record;
    record.next = nullptr;
    profiler->AddMarkerCallback(&record, marker);
    ScriptingProfilerCollectionEvent(kScriptingCollectionBegin);
    EXPECT_TRUE(record.events.empty()) << "no profiler state before the runtime starts";
    ASSERT_TRUE(Start(GetTestManagedFolder()));
    // Traced through: the first end has no open begin and is dropped, the begin is recorded, 7 is
    // neither event and is ignored, the next end closes the begin, and the last end is dropped
    // again. Five calls leave two events.
    for (int32_t event :
         {kScriptingCollectionEnd, kScriptingCollectionBegin, 7, kScriptingCollectionEnd, kScriptingCollectionEnd})
        ScriptingProfilerCollectionEvent(event);
    // The profiler holds a pointer to this local object, so it has to be unlinked before the
    // function returns.
    profiler->RemoveMarkerCallback(&record, marker);
    EXPECT_EQ((std::vector<uint32_t>{kProfilerMarkerEventBegin, kProfilerMarkerEventEnd}), record.events)
        << "an end without a begin is dropped";
}
