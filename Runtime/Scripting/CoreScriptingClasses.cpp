#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr const char* kCoreModuleAssembly = "TevraEngine.CoreModule.dll";

CoreScriptingClasses* s_CoreScriptingClasses = nullptr;

// One entry per member: a class (method null) or a method of a class. Required entries that are
// not found log the lookup's error; optional ones stay null without a word.
struct CoreEntry
{
    const char* namespaze;
    const char* className;
    const char* methodName;
    bool optional;
    ScriptingClassPtr CoreScriptingClasses::*klass;
    ScriptingMethodPtr CoreScriptingClasses::*method;
};

typedef CoreScriptingClasses C;
const CoreEntry kEntries[] = {
    {"TevraEngine", "Object", nullptr, false, &C::object, nullptr},
    {"TevraEngine", "Component", nullptr, false, &C::component, nullptr},
    {"TevraEngine", "ScriptBehaviour", nullptr, false, &C::scriptBehaviour, nullptr},
    {"TevraEngine", "ScriptableObject", nullptr, false, &C::scriptableObject, nullptr},
    {"TevraEngine", "RequireComponent", nullptr, false, &C::requireComponent, nullptr},
    {"TevraEngine", "DisallowMultipleComponent", nullptr, false, &C::disallowMultipleComponent, nullptr},
    {"TevraEngine", "DefaultExecutionOrder", nullptr, true, &C::defaultExecutionOrder, nullptr},
    {"TevraEngine", "Debug", "CallOverridenDebugHandler", false, nullptr, &C::debugCallOverridenDebugHandler},
    {"TevraEngine", "StackTraceUtility", "ExtractStackTrace", false, nullptr, &C::stackTraceUtilityExtractStackTrace},
    {"TevraEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal", false, nullptr,
     &C::stackTraceUtilityExtractStringFromExceptionInternal},
    {"TevraEngine", "StackTraceUtility", "SetProjectFolder", false, nullptr, &C::stackTraceUtilitySetProjectFolder},
    {"TevraEngine", "UnhandledExceptionHandler", "RegisterUECatcher", false, nullptr,
     &C::unhandledExceptionHandlerRegisterUECatcher},
    {"TevraEngine", "TevraException", nullptr, false, &C::tevraException, nullptr},
    {"TevraEngine", "TevraSynchronizationContext", "InitializeSynchronizationContext", false, nullptr,
     &C::tevraSynchronizationContextInitializeSynchronizationContext},
};

void Resolve(CoreScriptingClasses& record)
{
    for (const CoreEntry& entry : kEntries)
    {
        if (entry.methodName == nullptr)
        {
            record.*entry.klass =
                entry.optional ? Scripting::GetOptionalClass(kCoreModuleAssembly, entry.namespaze, entry.className)
                               : Scripting::GetClassOrError(kCoreModuleAssembly, entry.namespaze, entry.className);
        }
        else
        {
            record.*entry.method = entry.optional ? Scripting::GetOptionalMethod(kCoreModuleAssembly, entry.namespaze,
                                                                                 entry.className, entry.methodName)
                                                  : Scripting::GetMethodOrError(kCoreModuleAssembly, entry.namespaze,
                                                                                entry.className, entry.methodName);
        }
    }
}
} // namespace

const CoreScriptingClasses& GetCoreScriptingClasses()
{
    if (s_CoreScriptingClasses == nullptr)
    {
        // Before the scripting manager exists no assembly is loaded: nothing can be found, so
        // nothing is built (or reported) until then.
        static const CoreScriptingClasses s_Unloaded = {};
        if (GetScriptingManagerPtr() == nullptr)
            return s_Unloaded;
        CreateCoreScriptingClasses();
    }
    return *s_CoreScriptingClasses;
}

bool HasCoreScriptingClasses()
{
    return s_CoreScriptingClasses != nullptr;
}

void CreateCoreScriptingClasses()
{
    // Rebuilt and cleared from now on together with the common scripting classes.
    RegisterScriptingClassesCallbacks(&CreateCoreScriptingClasses, &DestroyCoreScriptingClasses);
    DestroyCoreScriptingClasses();
    CoreScriptingClasses* record = TEVRA_NEW(CoreScriptingClasses, kMemScriptingNativeRuntime)();
    Resolve(*record);
    s_CoreScriptingClasses = record;
}

void DestroyCoreScriptingClasses()
{
    TEVRA_DELETE(s_CoreScriptingClasses, kMemScriptingNativeRuntime);
    s_CoreScriptingClasses = nullptr;
}
