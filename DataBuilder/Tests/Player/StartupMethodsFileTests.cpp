// The start-up methods manager as the player reads it from "globalgamemanagers": its tables come
// back as stored, and entries whose stored indices lead outside their tables are refused when
// their stage runs.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "DataBuilder/SerializedFileWriter.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Testing/LogCapture.h"
#include "Runtime/Testing/TemporaryFolderTest.h"

namespace
{
// Stores a hand-built manager under local ID 17, loads it back through the persistent manager and
// runs one stage against a runner that records calls instead of making them. The recorded calls
// and the captured log carry the verdict: the one entry whose indices all resolve is called, and
// the others leave a message. The fixture starts the engine before the test and stops it before
// the temporary folder goes.
class RecordingRunner : public StartupMethodRunner
{
public:
    bool Run(const core::string& assembly, const core::string& namespaze, const core::string& className,
             const core::string& methodName) override
    {
        // One string in the form assembly:namespace.class.method lets a single comparison check
        // four resolved names and the number of calls.
        calls.push_back(std::string(assembly.c_str()) + ":" + namespaze.c_str() + "." + className.c_str() + "." +
                        methodName.c_str());
        return true;
    }
    std::vector<std::string> calls;
};

class StartupMethodsFileTest : public TemporaryFolderTest
{
protected:
    void SetUp() override
    {
        TemporaryFolderTest::SetUp();
        ASSERT_TRUE(InitializeEngineNoGraphics());
    }
    void TearDown() override
    {
        // The reverse of the set-up: the engine may still have the stored file open, so it stops
        // before the folder is removed.
        CleanupEngine();
        TemporaryFolderTest::TearDown();
    }
};

TEST_F(StartupMethodsFileTest, StoredIndicesOutsideTheirTablesAreRefusedWhenTheStageRuns)
{
    const std::string path = PathOf("globalgamemanagers");
    {
        RuntimeInitializeOnLoadManager* manager = CreateObjectFromCode<RuntimeInitializeOnLoadManager>();
        ASSERT_NE(nullptr, manager);
        manager->m_AssemblyNames = {core::string("Game.dll")};
        manager->m_NamespaceNames = {core::string("Mechs")};
        RuntimeInitializeClassInfo good;
        good.m_ClassName = "Hangar";
        good.m_IsTevraClass = true;
        RuntimeInitializeClassInfo badAssembly;
        // One assembly name is stored, so index 3 resolves to nothing. The class itself is in
        // range, and the fault shows only when its method is about to run.
        badAssembly.m_AssemblyNameIndex = 3;
        badAssembly.m_ClassName = "Far";
        manager->m_ClassInfos = {good, badAssembly};
        RuntimeInitializeClassMethodInfo open;
        open.m_MethodName = "Open";
        open.m_OrderNumber = 5;
        RuntimeInitializeClassMethodInfo stray;
        stray.m_ClassIndex = 9;
        stray.m_MethodName = "Stray";
        RuntimeInitializeClassMethodInfo far;
        far.m_ClassIndex = 1;
        far.m_MethodName = "Far";
        manager->m_ClassMethodInfos = {open, stray, far};
        // The order refers to methods by position: 1 is Stray, 0 is Open, 2 is Far, and 40 lies
        // beyond the three stored. A refused entry comes before the good one, so the test also
        // shows that a refusal does not end the stage.
        manager->m_BeforeMethodExecutionOrders = {1, 0, 2, 40};

        SerializedFileWriter writer(SerializedFileWriter::Settings{});
        ASSERT_TRUE(writer.AddObject(*manager, 17));
        ASSERT_TRUE(writer.WriteToFile(path));
        // The original goes before the load, so what is checked below can only have come from the
        // file.
        DestroySingleObject(manager);
    }

    PersistentManager& persistent = GetPersistentManager();
    RuntimeInitializeOnLoadManager* loaded = DynamicObjectCast<RuntimeInitializeOnLoadManager>(
        PPtr<Object>::FromInstanceID(persistent.PathAndLocalIDToInstanceID(core::string(path.c_str()), 17)));
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(2u, loaded->m_ClassInfos.size());
    EXPECT_EQ(core::string("Hangar"), loaded->m_ClassInfos[0].m_ClassName);
    EXPECT_TRUE(loaded->m_ClassInfos[0].m_IsTevraClass);
    ASSERT_EQ(3u, loaded->m_ClassMethodInfos.size());
    EXPECT_EQ(5, loaded->m_ClassMethodInfos[0].m_OrderNumber);
    EXPECT_EQ(core::string("Far"), loaded->m_ClassMethodInfos[2].m_MethodName);

    LogCapture capture;
    RecordingRunner runner;
    loaded->RunStageWith(kRuntimeInitializeBeforeSceneLoad, runner);
    EXPECT_EQ((std::vector<std::string>{"Game.dll:Mechs.Hangar.Open"}), runner.calls);
    EXPECT_TRUE(capture.Contains("\"Stray\" names class index 9")) << capture.Text();
    EXPECT_TRUE(capture.Contains("\"Far\" names assembly 3")) << capture.Text();
    EXPECT_TRUE(capture.Contains("method index 40 is outside the 3 stored methods")) << capture.Text();
}
} // namespace
