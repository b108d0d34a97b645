#pragma once
// The scripting runtime for fuzz targets that read script fields: started on a temporary managed
// folder made from `folderPattern` (a mkdtemp pattern the target keeps for the process), with the
// engine's internal calls registered (a curve field's constructor makes its engine curve through
// one) and a code manager that loads the engine's two images and the target's own script image.
#include <cstdint>
#include <cstdlib>
#include "Platform/ScriptRuntime/MetadataFile.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"

inline bool FuzzStartScriptRuntime(char* folderPattern, const char* scriptImage)
{
    if (mkdtemp(folderPattern) == nullptr || !osk::WriteMetadataFile(folderPattern))
        return false;
    RegisterAllInternalCalls();
    osk::SetUnhandledExceptionPolicy(0);
    osk::SetDirectories(folderPattern, folderPattern);
    if (osk::Initialize("OSKREL Root Domain") == nullptr)
        return false;

    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    for (const char* name : {"TevraEngine.dll", TevraEngine::kCoreModuleImageName})
    {
        names.push_back(core::string(name));
        types.push_back(2);
    }
    names.push_back(core::string(scriptImage));
    types.push_back(0);
    ManagedCodeManager* manager = CreateObjectFromCode<ManagedCodeManager>();
    manager->SetAssemblies(names, types);
    manager->AwakeFromLoad(kAwakeFromLoadFromCode);
    return true;
}
