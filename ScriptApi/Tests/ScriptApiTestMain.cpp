#include "ScriptApi/Tests/ScriptApiTestMain.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/Testing/TestManagedFolder.h"
#include "Runtime/Testing/TestRuntime.h"
#include "ScriptApi/CoreModule/BindingFrame.h"

namespace
{
TestManagedFolder s_ManagedFolder;

// Every test of this executable shares one process: a test that leaves another body registered
// under one of the build's internal-call names would change what later tests call. After each
// test the build's bodies must be in place; a test that left others is named, the build's
// bodies are put back for the tests after it, and the run fails.
class InternalCallGuard : public testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const testing::TestInfo& test) override
    {
        std::string replaced;
        for (const InternalCallEntry& entry : GetInternalCallList())
        {
            if (osk::FindInternalCall(entry.name) != entry.function)
                replaced += std::string(" ") + entry.name;
        }
        if (replaced.empty())
            return;
        fprintf(stderr, "%s.%s left other bodies registered under:%s\n", test.test_suite_name(), test.name(),
                replaced.c_str());
        m_Failed = true;
        RegisterAllInternalCalls();
        TevraEngine::InternalCallDeclaration::ForgetAllResolutions();
    }
    bool Failed() const { return m_Failed; }

private:
    bool m_Failed = false;
};
} // namespace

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
    InternalCallGuard* guard = new InternalCallGuard();
    testing::UnitTest::GetInstance()->listeners().Append(guard); // owned by the listener list
    int result = started ? RUN_ALL_TESTS() : 1;
    if (guard->Failed())
        result = 1;

    if (started)
        CleanupScriptingRuntime();
    TestRuntimeShutdown();
    osk::StopCollector();
    return result;
}
