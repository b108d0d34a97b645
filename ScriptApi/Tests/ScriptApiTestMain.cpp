#include "ScriptApi/Tests/ScriptApiTestMain.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TestRuntime.h"

namespace
{
std::string s_ManagedFolder;
}

const char* GetScriptApiTestManagedFolder()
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

    char folder[] = "/tmp/ScriptApiTestsXXXXXX";
    if (mkdtemp(folder) == nullptr || !osk::WriteMetadataFile(folder))
        return 1;
    s_ManagedFolder = folder;
    const bool started = InitializeScriptingRuntime(folder, folder, 1, argv);
    const int result = started ? RUN_ALL_TESTS() : 1;

    if (started)
        CleanupScriptingRuntime();
    unlink((s_ManagedFolder + "/" + osk::kMetadataFileName).c_str());
    rmdir(folder);
    TestRuntimeShutdown();
    osk::StopCollector();
    return result;
}
