// The script start-up methods of each launch stage: which lists a stage runs and in which order,
// and entries whose stored indices lead outside their tables.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/SceneManager/LoadSceneParameters.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// Records "Assembly:Namespace.Class.Method"; methods named "Missing" are not found.
class RecordingRunner : public StartupMethodRunner
{
public:
    bool Run(const core::string& assembly, const core::string& namespaze, const core::string& className,
             const core::string& methodName) override
    {
        if (methodName == "Missing")
            return false;
        calls.push_back(std::string(assembly.c_str()) + ":" + namespaze.c_str() + "." + className.c_str() + "." +
                        methodName.c_str());
        return true;
    }
    std::vector<std::string> calls;
};

class StartupMethodStagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This fixture brings the engine up itself: the tests' shared object model goes first.
        StopObjectModelForTests();
        ASSERT_TRUE(InitializeEngineNoGraphics());
        m_Manager = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        ASSERT_NE(nullptr, m_Manager);
        RuntimeInitializeOnLoadManager& manager = *m_Manager;
        manager.m_AssemblyNames = {core::string("Engine.dll"), core::string("Game.dll")};
        manager.m_NamespaceNames = {core::string(""), core::string("Mechs")};
        manager.m_ClassInfos.push_back(ClassInfo(0, 0, "Boot"));
        manager.m_ClassInfos.push_back(ClassInfo(1, 1, "Hangar"));
        // One method per list (indices 0-9), the engine's of class 0, the game's of class 1.
        const char* const names[] = {"Before", "After", "AfterAssemblies", "BeforeSplash", "Subsystems"};
        for (int list = 0; list < 5; ++list)
        {
            manager.m_ClassMethodInfos.push_back(MethodInfo(0, names[list]));
            manager.m_ClassMethodInfos.push_back(MethodInfo(1, names[list]));
        }
        RuntimeInitializeOnLoadManager::OrderList* engineLists[] = {
            &manager.m_BeforeTevraMethodExecutionOrders, &manager.m_AfterTevraMethodExecutionOrders,
            &manager.m_AfterAssembliesLoadedTevraMethodExecutionOrders,
            &manager.m_BeforeSplashScreenTevraMethodExecutionOrders,
            &manager.m_SubsystemRegistrationTevraMethodExecutionOrders};
        RuntimeInitializeOnLoadManager::OrderList* gameLists[] = {
            &manager.m_BeforeMethodExecutionOrders, &manager.m_AfterMethodExecutionOrders,
            &manager.m_AfterAssembliesLoadedMethodExecutionOrders, &manager.m_BeforeSplashScreenMethodExecutionOrders,
            &manager.m_SubsystemRegistrationMethodExecutionOrders};
        for (int list = 0; list < 5; ++list)
        {
            // The game's method is listed first in the data of no list: order comes from the lists.
            gameLists[list]->push_back(list * 2 + 1);
            engineLists[list]->push_back(list * 2);
        }
    }

    void TearDown() override { CleanupEngine(); }

    static RuntimeInitializeClassInfo ClassInfo(int assembly, int namespaze, const char* name)
    {
        RuntimeInitializeClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = namespaze;
        info.m_ClassName = name;
        return info;
    }

    static RuntimeInitializeClassMethodInfo MethodInfo(int klass, const char* name)
    {
        RuntimeInitializeClassMethodInfo info;
        info.m_ClassIndex = klass;
        info.m_MethodName = name;
        return info;
    }

    std::vector<std::string> Run(int32_t stage)
    {
        RecordingRunner runner;
        m_Manager->RunStageWith(stage, runner);
        return runner.calls;
    }

    RuntimeInitializeOnLoadManager* m_Manager = nullptr;
};

TEST_F(StartupMethodStagesTest, EachStageRunsItsEngineListThenItsGameList)
{
    const struct
    {
        int32_t stage;
        const char* method;
    } cases[] = {
        {kRuntimeInitializeAfterSceneLoad, "After"},
        {kRuntimeInitializeBeforeSceneLoad, "Before"},
        {kRuntimeInitializeAfterAssembliesLoaded, "AfterAssemblies"},
        {kRuntimeInitializeBeforeSplashScreen, "BeforeSplash"},
        {kRuntimeInitializeSubsystemRegistration, "Subsystems"},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> expected = {std::string("Engine.dll:.Boot.") + c.method,
                                                   std::string("Game.dll:Mechs.Hangar.") + c.method};
        EXPECT_EQ(expected, Run(c.stage)) << "stage " << c.stage;
        EXPECT_EQ(expected, Run(c.stage)) << "nothing is remembered: stage " << c.stage << " runs again";
    }
    for (int32_t stage : {-1, 5, 1000})
        EXPECT_TRUE(Run(stage).empty()) << "stage " << stage;
}

TEST_F(StartupMethodStagesTest, AMethodThatIsNotFoundIsSkippedAndTheRestRun)
{
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(1, "Missing"));
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(1, "Late"));
    m_Manager->m_BeforeMethodExecutionOrders = {10, 11, 1};
    LogCapture capture;
    EXPECT_EQ((std::vector<std::string>{"Engine.dll:.Boot.Before", "Game.dll:Mechs.Hangar.Late",
                                        "Game.dll:Mechs.Hangar.Before"}),
              Run(kRuntimeInitializeBeforeSceneLoad));
    EXPECT_EQ("", capture.Text()) << "a missing method is skipped without a message";
}

// Stored indices come from a file: each one that leads outside its table skips its entry with
// an error instead of reading past the table.
TEST_F(StartupMethodStagesTest, EntriesWithIndicesOutsideTheirTablesAreRefused)
{
    m_Manager->m_ClassInfos.push_back(ClassInfo(7, 0, "BadAssembly"));
    m_Manager->m_ClassInfos.push_back(ClassInfo(0, -1, "BadNamespace"));
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(2, "A"));  // 10
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(3, "B"));  // 11
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(99, "C")); // 12
    m_Manager->m_ClassMethodInfos.push_back(MethodInfo(-4, "D")); // 13
    m_Manager->m_AfterMethodExecutionOrders = {10, 3, 11, 12, 13, 14, -1, 2147483647};

    LogCapture capture;
    EXPECT_EQ((std::vector<std::string>{"Engine.dll:.Boot.After", "Game.dll:Mechs.Hangar.After"}),
              Run(kRuntimeInitializeAfterSceneLoad));
    EXPECT_TRUE(capture.Contains("\"BadAssembly\" names assembly 7")) << capture.Text();
    EXPECT_TRUE(capture.Contains("\"BadNamespace\" names assembly 0 or namespace -1")) << capture.Text();
    EXPECT_TRUE(capture.Contains("\"C\" names class index 99")) << capture.Text();
    EXPECT_TRUE(capture.Contains("\"D\" names class index -4")) << capture.Text();
    EXPECT_TRUE(capture.Contains("method index 14 is outside the 14 stored methods")) << capture.Text();
    EXPECT_TRUE(capture.Contains("method index -1 is outside")) << capture.Text();
    EXPECT_TRUE(capture.Contains("method index 2147483647 is outside")) << capture.Text();
}

TEST_F(StartupMethodStagesTest, WithoutAManagerInItsSlotAStageDoesNothing)
{
    LogCapture capture;
    RuntimeInitializeOnLoadManager::RunStage(kRuntimeInitializeBeforeSceneLoad);
    EXPECT_EQ("", capture.Text());
}
} // namespace

namespace
{
// The stages as the launch events run them, through the manager in slot 16.
class StartupStageEventsTest : public StartupMethodStagesTest
{
protected:
    void SetUp() override
    {
        StartupMethodStagesTest::SetUp();
        GetManagerContext().m_Managers[ManagerContext::kRuntimeInitializeOnLoadManager] = m_Manager;
        RuntimeInitializeOnLoadManager::SetMethodRunner(&m_Runner);
    }
    void TearDown() override
    {
        RuntimeInitializeOnLoadManager::SetMethodRunner(nullptr);
        StartupMethodStagesTest::TearDown();
    }

    // The method names run, engine and game methods alike, one entry per call.
    std::vector<std::string> Methods()
    {
        std::vector<std::string> methods;
        for (const std::string& call : m_Runner.calls)
            methods.push_back(call.substr(call.rfind('.') + 1));
        m_Runner.calls.clear();
        return methods;
    }

    RecordingRunner m_Runner;
};

TEST_F(StartupStageEventsTest, LaunchEventsRunTheirStagesInOrder)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterPlayerGraphicsInit.Invoke();
    EXPECT_EQ((std::vector<std::string>{"Subsystems", "Subsystems", "AfterAssemblies", "AfterAssemblies"}), Methods());
    callbacks.beforeFirstSceneLoad.Invoke();
    EXPECT_EQ((std::vector<std::string>{"BeforeSplash", "BeforeSplash"}), Methods());

    AwakeFromLoadQueue objects(kMemTempAlloc);
    const struct
    {
        int32_t loadMode;
        std::vector<std::string> beforeAwake;
        std::vector<std::string> afterAwake;
    } loads[] = {
        {kLoadSceneFirstScene, {"Before", "Before"}, {"After", "After"}},
        {4,
         {"Subsystems", "Subsystems", "AfterAssemblies", "AfterAssemblies", "BeforeSplash", "BeforeSplash", "Before",
          "Before"},
         {"After", "After"}},
        {kLoadSceneSingle, {}, {}},
        {kLoadSceneAdditive, {}, {}},
    };
    for (const auto& load : loads)
    {
        callbacks.sceneLoadedBeforeAwake.Invoke(1, objects, load.loadMode);
        EXPECT_EQ(load.beforeAwake, Methods()) << "mode " << load.loadMode;
        callbacks.sceneLoaded.Invoke(1, objects, load.loadMode);
        EXPECT_EQ(load.afterAwake, Methods()) << "mode " << load.loadMode;
    }
}

// Game methods of the BeforeSceneLoad stage may touch loaded transforms: their hierarchies are
// built before the stage runs, and only when the stage has game methods.
TEST_F(StartupStageEventsTest, AGameMethodBeforeTheSceneLoadBuildsTheLoadedTransformsHierarchies)
{
    const struct
    {
        bool gameMethods;
        int32_t loadMode;
        bool built;
    } cases[] = {
        {false, kLoadSceneFirstScene, false},
        {true, kLoadSceneFirstScene, true},
        {true, 4, true},
        {true, kLoadSceneAdditive, false},
    };
    int32_t instanceID = 1000400;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.gameMethods << " mode " << c.loadMode);
        if (!c.gameMethods)
            m_Manager->m_BeforeMethodExecutionOrders.clear();
        else if (m_Manager->m_BeforeMethodExecutionOrders.empty())
            m_Manager->m_BeforeMethodExecutionOrders.push_back(1);
        Transform* transform = static_cast<Transform*>(Object::CreateByType(
            TypeOf<Object>(), TypeOf<Transform>(), instanceID += 2, kMemBaseObject, kCreateObjectFromLoadingThread));
        ASSERT_NE(nullptr, transform);
        AwakeFromLoadQueue objects(kMemTempAlloc);
        objects.Add(*transform);
        objects.RegisterObjectInstanceIDs();
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(1, objects, c.loadMode);
        EXPECT_EQ(c.built, transform->GetTransformHierarchy() != nullptr);
        Methods();
        DestroySingleObject(transform);
    }
}

// The listeners leave with the engine: a second engine hears each event once.
TEST_F(StartupStageEventsTest, CleanupRemovesTheListeners)
{
    CleanupEngine();
    StartupMethodStagesTest::SetUp();
    GetManagerContext().m_Managers[ManagerContext::kRuntimeInitializeOnLoadManager] = m_Manager;
    GlobalCallbacks::Get().beforeFirstSceneLoad.Invoke();
    EXPECT_EQ((std::vector<std::string>{"BeforeSplash", "BeforeSplash"}), Methods());
}
} // namespace
