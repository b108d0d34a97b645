#pragma once
// The scripting runtime as the engine starts, asks and stops it. The launch starts it on the
// bundle's "Data/Managed" folder before the engine initialises; engine code that runs script
// methods by name (the start-up methods of each launch stage) looks them up here.
//
// Until the runtime's host loads assemblies, this is its stand-in: start-up succeeds when the
// folder exists, class lookups find nothing and invocations do nothing.
//
//   if (!InitializeScriptingRuntime(managedFolder))
//       return Fail("OSKREL initialization failed");
//   ScriptingClassPtr klass = FindScriptingClass("Game.dll", "Mechs", "Boot");
//   ScriptingMethodPtr method = FindScriptingMethod(klass, "Start", -1);
//   InvokeScriptingStaticMethod(method);
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// False (logged) when the folder does not exist or is not a folder. A second call does nothing
// and reports whether the first succeeded.
bool InitializeScriptingRuntime(const core::string& managedFolder);
bool IsScriptingRuntimeInitialized();
// The folder the runtime started on (empty when it is not running).
const core::string& GetScriptingRuntimeFolder();
void ShutdownScriptingRuntime();

// The class of that assembly file, namespace and name; null when not found.
ScriptingClassPtr FindScriptingClass(const char* assemblyName, const char* namespaze, const char* className);
// The class's method of that name; parameterCount -1 accepts any count. Null when not found.
ScriptingMethodPtr FindScriptingMethod(ScriptingClassPtr klass, const char* methodName, int32_t parameterCount);
// Calls a static method without arguments; an escaping script exception is logged. False when
// nothing was called.
bool InvokeScriptingStaticMethod(ScriptingMethodPtr method);
