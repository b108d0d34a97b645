#include "ScriptApi/Tests/ScriptApiTestMain.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TestManagedFolder.h"
#include "Runtime/Testing/TestRuntime.h"

namespace
{
TestManagedFolder s_ManagedFolder;
}

const char* GetScriptApiTestManagedFolder()
{
    return s_ManagedFolder.GetPath();
}

int main(int argc, char** argv)
{
    // Before anything else and before any thread: incremental mode, so that every test also
    // exercises the write barrier.
    osk::CollectorOptions options;
    options.incremental = true;
    if (!osk::StartCollector(options))
        return 1;
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Before the runtime starts its threads: the folder is handed to death-test children through
    // the environment.
    if (!s_ManagedFolder.Create("ScriptApiTests"))
        return 1;
    const char* folder = s_ManagedFolder.GetPath();
    TestRuntimeStartup(argc, argv);

    const bool started = InitializeScriptingRuntime(folder, folder, 1, argv);
    const int result = started ? RUN_ALL_TESTS() : 1;

    if (started)
        CleanupScriptingRuntime();
    TestRuntimeShutdown();
    osk::StopCollector();
    return result;
}
