#pragma once
// The managed code manager of a benchmark program that runs script behaviours: it loads the one
// script image the program defines (a module image). The image holds only what behaviours need,
// so the manager's complaints about the engine classes it lacks are kept out of the output.
#include <cstdarg>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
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

// The script side of an engine object: the pointer to the native object.
struct BenchmarkEngineObject : osk::Object
{
    void* m_CachedPtr;
};
OSK_SCRIPT_CLASS(BenchmarkEngineObject);

// Defines the engine classes a behaviour stands on in the program's image ("TevraEngine"
// Object, Component, ScriptBehaviour, GameObject, Transform); returns ScriptBehaviour, the parent
// of the program's behaviour classes.
inline osk::Class* DefineBenchmarkEngineClasses(osk::Image& image)
{
    const osk::CorlibClasses& c = osk::Corlib();
    const uint32_t size = sizeof(BenchmarkEngineObject);
    osk::Class* object =
        osk::ClassBuilder(image, "TevraEngine", "Object", size)
            .Field("m_CachedPtr", osk::ByVal(c.intptr), osk::OffsetOf(&BenchmarkEngineObject::m_CachedPtr))
            .Done();
    osk::Class* component = osk::ClassBuilder(image, "TevraEngine", "Component", size).Parent(object).Done();
    osk::Class* behaviour = osk::ClassBuilder(image, "TevraEngine", "ScriptBehaviour", size).Parent(component).Done();
    osk::ClassBuilder(image, "TevraEngine", "GameObject", size).Parent(object).Done();
    osk::ClassBuilder(image, "TevraEngine", "Transform", size).Parent(component).Done();
    return behaviour;
}
