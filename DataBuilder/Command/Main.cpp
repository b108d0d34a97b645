// The DataBuilder executable: brings the engine's runtime and object model up the way the
// player does, runs the command, and takes them down again.
#include <iostream>
#include <string>
#include <vector>
#include "DataBuilder/DataBuilderCommand.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EngineModules.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Modules/ModuleRegistry.h"
#include "Runtime/Serialize/ClassIDRemapTable.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
// Serialized files are written from engine objects and read into them: the classes, messages,
// managers and modules the objects need, in engine initialisation's order, and the read manager
// that serialized files read through.
void StartObjectModel()
{
    CreateJobSystem();
    CreateAsyncReadManager();
    RegisterEngineClasses();
    TypeManager::Get().AssignRuntimeTypeIndices();
    BuildClassIDRemapTable();
    GetMessageHandler().Initialize(TypeOf<Object>());
    GetMessageHandler().BuildSupportTable();
    GetManagerContext().InitializeTypes();
    GetModuleRegistry().InitializeModules(RegisterEngineModules);
    TypeManager::Get().CallInitCallbacks();
}

void StopObjectModel()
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
    ClearClassIDRemapTable();
    DestroyAsyncReadManager();
    StopJobSystem();
    DestroyJobSystem();
}
} // namespace

int main(int argc, char** argv)
{
    osk::StartCollector();
    Thread::SetCurrentThreadAsMainThread();
    InitializeMemory();
    RunStartupCallbacks();
    StartObjectModel();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int result = RunDataBuilder(arguments, std::cout, std::cerr);
    std::cout.flush();
    StopObjectModel();
    RunShutdownCallbacks();
    return result;
}
