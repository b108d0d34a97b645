#pragma once
// The core script module, "TevraEngine.CoreModule.dll": the engine's own script classes that
// every other module and the game build on. Each area of the module defines its classes in a
// part of the image of its own (osk::ImageRegistration with one of the orders below), so that a
// class is defined before the classes that derive from it or name it:
//
//   osk::ImageRegistration s_Part(TevraEngine::kCoreModuleImageName, &DefineEvents,
//                                 TevraEngine::kCoreModuleServicesPart);
//
// Declared classes (ClassDeclaration.h) are defined after these parts, or on first use.
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
inline constexpr const char* kCoreModuleImageName = "TevraEngine.CoreModule.dll";

// Orders of the module's parts: enumerations and value types, then the object classes (which
// name them in their methods), the classes deriving from those, then everything that builds on objects.
inline constexpr int kCoreModuleValueTypesPart = 100;
inline constexpr int kCoreModuleObjectsPart = 200;
// Object classes outside the core cluster (assets, scriptable objects), which derive from it.
inline constexpr int kCoreModuleAssetsPart = 250;
inline constexpr int kCoreModuleServicesPart = 300;

// The defined image; null before the runtime has defined its images.
osk::Image* GetCoreModuleImage();
// A class of the core module by namespace and name; null when the module has no such class.
osk::Class* GetCoreModuleClass(const char* namespaze, const char* name);
} // namespace TevraEngine
