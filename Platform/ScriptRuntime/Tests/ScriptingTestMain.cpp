#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Testing/TestManagedFolder.h"
#include "Runtime/Testing/TestRuntime.h"

namespace
{
TestManagedFolder s_ManagedFolder;
}

const char* GetTestManagedFolder()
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
    if (!s_ManagedFolder.Create("ScriptingTests"))
        return 1;
    const char* folder = s_ManagedFolder.GetPath();
    TestRuntimeStartup(argc, argv);

    osk::SetUnhandledExceptionPolicy(0);
    osk::SetCommandLineArguments(1, argv);
    osk::SetDirectories(folder, folder);
    osk::SetConfigurationData("unused_application_configuration");
    const bool started = osk::Initialize("OSKREL Root Domain") != nullptr;
    const int result = started ? RUN_ALL_TESTS() : 1;

    osk::Shutdown();
    TestRuntimeShutdown();
    osk::StopCollector();
    return result;
}
