#pragma once
// The managed code manager of a benchmark program that runs script behaviours: it loads the one
// script image the program defines (a module image). The image holds only what behaviours need,
// so the manager's complaints about the engine classes it lacks are kept out of the output.
#include <cstdarg>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/ManagedCodeManager.h"

inline int QuietBenchmarkConsole(int, const char*, va_list)
{
    return 0;
}

inline ManagedCodeManager* CreateBenchmarkManagedCode(const char* image)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    names.push_back(core::string(image));
    types.push_back(2);
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(&QuietBenchmarkConsole);
    ManagedCodeManager* manager = CreateObjectFromCode<ManagedCodeManager>();
    manager->SetAssemblies(names, types);
    manager->AwakeFromLoad(kAwakeFromLoadFromFile);
    SetConsolePrintHook(previousHook);
    return manager;
}
