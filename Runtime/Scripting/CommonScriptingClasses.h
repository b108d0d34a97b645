#pragma once
// The class-library classes and methods that engine code uses (object, string, the primitive
// types, collections, attribute classes, the enumerator protocol), resolved once the assemblies
// are loaded, and the lookups with their error messages that every class table uses.
//
// Per-module class tables register an init and a cleanup function, so that they are rebuilt and
// cleared together with this table (and the script class proxies, ScriptingManagedProxy.h).
#include "Runtime/Scripting/ScriptingTypes.h"

struct CommonScriptingClasses
{
    ScriptingImagePtr coreEngineImage = nullptr; // image of TevraEngine.Object
    ScriptingClassPtr enumClass = nullptr;
    ScriptingClassPtr iEnumerator = nullptr;
    ScriptingClassPtr systemObject = nullptr;
    ScriptingClassPtr systemType = nullptr;
    ScriptingClassPtr valueType = nullptr;
    ScriptingClassPtr attribute = nullptr;
    ScriptingClassPtr fixedBufferAttribute = nullptr;
    ScriptingClassPtr intPtr = nullptr;
    ScriptingClassPtr uInt16 = nullptr;
    ScriptingClassPtr uInt32 = nullptr;
    ScriptingClassPtr uInt64 = nullptr;
    ScriptingClassPtr int16 = nullptr;
    ScriptingClassPtr int32 = nullptr;
    ScriptingClassPtr int64 = nullptr;
    ScriptingClassPtr boolean = nullptr;
    ScriptingClassPtr multicastDelegate = nullptr;
    ScriptingClassPtr attributeUsageAttribute = nullptr;
    ScriptingClassPtr hashtable = nullptr;
    ScriptingClassPtr arrayList = nullptr;
    ScriptingClassPtr dateTime = nullptr;
    ScriptingClassPtr iDictionary = nullptr;
    ScriptingClassPtr iList = nullptr;
    ScriptingClassPtr sByte = nullptr;
    ScriptingClassPtr byteClass = nullptr;
    ScriptingClassPtr charClass = nullptr;
    ScriptingClassPtr string = nullptr;
    ScriptingClassPtr floatSingle = nullptr;
    ScriptingClassPtr floatSingleArray = nullptr; // rank 1
    ScriptingClassPtr floatDouble = nullptr;
    ScriptingMethodPtr iEnumeratorMoveNext = nullptr;
    ScriptingMethodPtr iEnumeratorGetCurrent = nullptr;
    ScriptingMethodPtr iDisposableDispose = nullptr;

    // Runs the registered init callbacks, resolves the members, then the class proxies' inits.
    void Init();
    // The proxies' cleanups, the registered cleanup callbacks, then every member null.
    void Cleanup();
};

// The scripting manager's table (null while there is no manager).
CommonScriptingClasses* GetCommonScriptingClasses();

typedef void (*ScriptingClassesCallback)();
// Adds each function to its list unless it is there already.
void RegisterScriptingClassesCallbacks(ScriptingClassesCallback init, ScriptingClassesCallback cleanup);

namespace Scripting
{
// Lookups by assembly file name, namespace and class name; "/" separates nested classes
// ("ProfilerMarker/AutoScope"). A method is found by name with any parameter count, in the class
// first and then in its base classes. The Required forms log "Unable to find type [%s]%s.%s" and
// "Unable to find method %s in [%s]%s.%s" (also when the method's class is missing).
ScriptingClassPtr GetOptionalClass(const char* assemblyFile, const char* namespaze, const char* className);
ScriptingClassPtr GetRequiredClass(const char* assemblyFile, const char* namespaze, const char* className);
ScriptingMethodPtr GetOptionalMethod(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName);
ScriptingMethodPtr GetRequiredMethod(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName);
ScriptingClassPtr GetCorlibClassOrError(const char* namespaze, const char* className);
ScriptingMethodPtr GetCorlibMethodOrError(const char* namespaze, const char* className, const char* methodName);
} // namespace Scripting
