#pragma once
// The handles on the engine's core script classes and methods ("TevraEngine.CoreModule.dll")
// that native code uses, resolved when the scripting classes are built and freed when they are
// cleared. Readers take the record from the accessor each time: it is rebuilt with the scripting
// classes, so its address changes.
//
//   ScriptingInvocation invocation(GetCoreScriptingClasses().debugCallOverridenDebugHandler);
//
// The record is described as data: one list of (kind, namespace, class, method) entries, read
// by one loop. A required entry that is not found logs "Unable to find type [%s]%s.%s" (classes)
// or "Unable to find method %s in [%s]%s.%s" (methods); optional entries stay null silently.
#include "Runtime/Scripting/ScriptingTypes.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr object;
    ScriptingClassPtr component;
    ScriptingClassPtr scriptBehaviour;
    ScriptingClassPtr scriptableObject;
    ScriptingClassPtr requireComponent;
    ScriptingClassPtr disallowMultipleComponent;
    ScriptingClassPtr defaultExecutionOrder; // optional
    ScriptingMethodPtr debugCallOverridenDebugHandler;
    ScriptingMethodPtr stackTraceUtilityExtractStackTrace;
    ScriptingMethodPtr stackTraceUtilityExtractStringFromExceptionInternal;
    ScriptingMethodPtr stackTraceUtilitySetProjectFolder;
    ScriptingMethodPtr unhandledExceptionHandlerRegisterUECatcher;
    ScriptingClassPtr tevraException;
    ScriptingMethodPtr tevraSynchronizationContextInitializeSynchronizationContext;
};

// Builds the record on first use (and registers its create/destroy pair with the scripting
// classes callbacks). Without a scripting manager nothing is loaded: an all-null record is
// returned and nothing is built or reported.
const CoreScriptingClasses& GetCoreScriptingClasses();
bool HasCoreScriptingClasses();
void CreateCoreScriptingClasses();
void DestroyCoreScriptingClasses();
