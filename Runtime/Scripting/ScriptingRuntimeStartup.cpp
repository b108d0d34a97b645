#include "Runtime/Scripting/ScriptingRuntimeStartup.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ComponentScriptingSupport.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingNativeRelease.h"
#include "Runtime/Scripting/ScriptingPlayerLoop.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/Scripting/ScriptingStartupMethods.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptLiveness_Oskrel.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

size_t g_ScriptingClassUserDataOffset = 0;

namespace
{
// The spare time of a frame, handed to the runtime's incremental collection.
bool CollectInSpareFrameTime(uint64_t nanoseconds)
{
    const uint64_t kMaximum = static_cast<uint64_t>(INT64_MAX);
    return Scripting::CollectIncremental(static_cast<int64_t>(nanoseconds < kMaximum ? nanoseconds : kMaximum));
}
} // namespace

bool InitializeScriptingRuntime(const char* runtimeFolder, const char* configurationFolder, int32_t argc,
                                const char* const* argv)
{
    if (osk::IsInitialized())
        return true;
    RegisterAllInternalCalls();
    osk::SetUnhandledExceptionPolicy(0);
    osk::SetCommandLineArguments(argc, argv);
    osk::SetDirectories(runtimeFolder, configurationFolder);
    osk::SetDebuggerAgentOptions("");
    FAIL_IF_V(osk::Initialize("OSKREL Root Domain") == nullptr, false, "The scripting runtime did not start on \"%s\"",
              runtimeFolder != nullptr ? runtimeFolder : "");
    osk::SetConfigurationData("unused_application_configuration");
    StartScriptingProfiler();
    g_ScriptingClassUserDataOffset = Scripting::GetClassUserDataOffset();
    InstallScriptingStartupMethodRunner();
    ManagedAttributeManager::Create();
    InstallComponentScriptingSupport();
    // The frames' spare time goes to the collection when it runs in steps.
    if (Scripting::GCIsIncremental())
        TimeManager::SetIncrementalCollector(&CollectInSpareFrameTime);
    SetSceneLoadGarbageCollector(&Scripting::GCCollect);
    InstallScriptLiveness();
    InstallPlayerLoopScripting();
    return true;
}

void CleanupScriptingRuntime()
{
    RemovePlayerLoopScripting();
    RemoveScriptLiveness();
    SetSceneLoadGarbageCollector(nullptr);
    TimeManager::SetIncrementalCollector(nullptr);
    RemoveComponentScriptingSupport();
    ManagedAttributeManager::Destroy();
    RemoveScriptingStartupMethodRunner();
    SetStackTraceCallback(nullptr);
    // Script objects no longer reached (curves, gradients) give back their engine memory in their
    // finalisers; the runtime's end finalises what the scripts' static fields held, then every
    // object left, which a stray word on a stack may still seem to reach.
    osk::Collect();
    osk::WaitForPendingFinalizers();
    osk::Shutdown();
    // No cached type tree may describe a script class that no longer exists.
    GlobalCallbacks::Get().flushSerializationCaches.Invoke(nullptr);
    // Records whose script finalisers ran during the shutdown are freed here, on the main thread.
    RunPendingNativeReleases();
    // Scripts run no more: what their live operation objects still hold is let go.
    AsyncOperation::ReleaseScriptHeldOperations();
    CleanupScriptingProfiler();
}
