#pragma once
// The core script module, "TevraEngine.CoreModule.dll": the engine's own script classes that
// every other module and the game build on. Its classes are defined by one function per area
// of the module, run in a fixed order (CoreModuleImage.cpp), so that a class is defined before
// the classes that derive from it or name it.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
inline constexpr const char* kCoreModuleImageName = "TevraEngine.CoreModule.dll";

// The defined image; null before the runtime has defined its images.
osk::Image* GetCoreModuleImage();
// A class of the core module by namespace and name; null when the module has no such class.
osk::Class* GetCoreModuleClass(const char* namespaze, const char* name);
} // namespace TevraEngine
