#include "Platform/ScriptRuntime/Tests/ScriptingTestMain.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Testing/TestRuntime.h"

namespace
{
std::string s_ManagedFolder;
}

const char* GetTestManagedFolder()
{
    return s_ManagedFolder.c_str();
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
    TestRuntimeStartup(argc, argv);

    char folder[] = "/tmp/ScriptingTestsXXXXXX";
    if (mkdtemp(folder) == nullptr || !osk::WriteMetadataFile(folder))
        return 1;
    s_ManagedFolder = folder;
    osk::SetUnhandledExceptionPolicy(0);
    osk::SetCommandLineArguments(1, argv);
    osk::SetDirectories(folder, folder);
    osk::SetConfigurationData("unused_application_configuration");
    const bool started = osk::Initialize("OSKREL Root Domain") != nullptr;
    const int result = started ? RUN_ALL_TESTS() : 1;

    osk::Shutdown();
    unlink((s_ManagedFolder + "/" + osk::kMetadataFileName).c_str());
    rmdir(folder);
    TestRuntimeShutdown();
    osk::StopCollector();
    return result;
}
