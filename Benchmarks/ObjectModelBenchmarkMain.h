#pragma once
// The main of a benchmark program that needs the object model: memory, start-up callbacks, the
// job system, engine and linked classes, messages, manager types and modules, brought up the
// way engine initialisation does it, and torn down after the benchmarks ran.
//
//   int main(int argc, char** argv) { return RunObjectModelBenchmarks(argc, argv); }
#include <benchmark/benchmark.h>
#include "Benchmarks/BenchmarkMain.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

inline void StartBenchmarkObjectModel()
{
    CreateJobSystem();
    RegisterEngineClasses();
    for (const ClassCodeRegistration* code = GetFirstClassCodeRegistration(); code != nullptr; code = code->next)
    {
        if (!IsEngineClassID(code->classID))
            RegisterLinkedClass(*code, "Benchmarks");
    }
    TypeManager::Get().AssignRuntimeTypeIndices();
    GetMessageHandler().Initialize(TypeOf<Object>());
    GetMessageHandler().BuildSupportTable();
    GetManagerContext().InitializeTypes();
    GetModuleRegistry().InitializeModules(RegisterEngineModules);
    TypeManager::Get().CallInitCallbacks();
}

inline void StopBenchmarkObjectModel()
{
    TypeManager::Get().CallCleanupCallbacks();
    {
        ObjectTableLock lock;
        dynamic_array<Object*> remaining(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<Object>(), remaining, false);
        for (Object* object : remaining)
            DestroySingleObjectUnlocked(object);
    }
    GetManagerContext().ClearManagers();
    GetMessageHandler().Cleanup();
    StopJobSystem();
    DestroyJobSystem();
}

inline int RunObjectModelBenchmarks(int argc, char** argv)
{
    osk::StartCollector();
    return RunRuntimeBenchmarks(
        argc, argv,
        []
        {
            StartBenchmarkObjectModel();
            return true;
        },
        [] { StopBenchmarkObjectModel(); });
}
