#include "Runtime/Scripting/CommonScriptingClasses.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/CallbackArray.h"

namespace
{
// The per-module class tables that are rebuilt and cleared with the common table.
CallbackArray s_InitCallbacks;
CallbackArray s_CleanupCallbacks;

// The members, in the order they are resolved. A class entry names its namespace and class; a
// method entry also the method.
struct MemberEntry
{
    const char* namespaze;
    const char* className;
    const char* methodName; // null for a class
    ScriptingClassPtr CommonScriptingClasses::*klass;
    ScriptingMethodPtr CommonScriptingClasses::*method;
};

typedef CommonScriptingClasses C;
const MemberEntry kMembers[] = {
    {"System.Collections", "IEnumerator", nullptr, &C::iEnumerator, nullptr},
    {"System", "Object", nullptr, &C::systemObject, nullptr},
    {"System", "Type", nullptr, &C::systemType, nullptr},
    {"System", "ValueType", nullptr, &C::valueType, nullptr},
    {"System", "Attribute", nullptr, &C::attribute, nullptr},
    {"System", "String", nullptr, &C::string, nullptr},
    {"System", "Int32", nullptr, &C::int32, nullptr},
    {"System", "Single", nullptr, &C::floatSingle, nullptr},
    {"System", "Double", nullptr, &C::floatDouble, nullptr},
    {"System", "SByte", nullptr, &C::sByte, nullptr},
    {"System", "Byte", nullptr, &C::byteClass, nullptr},
    {"System", "Char", nullptr, &C::charClass, nullptr},
    {"System", "IntPtr", nullptr, &C::intPtr, nullptr},
    {"System", "UInt16", nullptr, &C::uInt16, nullptr},
    {"System", "UInt32", nullptr, &C::uInt32, nullptr},
    {"System", "UInt64", nullptr, &C::uInt64, nullptr},
    {"System", "Int16", nullptr, &C::int16, nullptr},
    {"System", "Int64", nullptr, &C::int64, nullptr},
    {"System", "Boolean", nullptr, &C::boolean, nullptr},
    {"System", "MulticastDelegate", nullptr, &C::multicastDelegate, nullptr},
    {"System", "AttributeUsageAttribute", nullptr, &C::attributeUsageAttribute, nullptr},
    {"System.Collections", "Hashtable", nullptr, &C::hashtable, nullptr},
    {"System.Collections", "ArrayList", nullptr, &C::arrayList, nullptr},
    {"System.Collections", "IList", nullptr, &C::iList, nullptr},
    {"System.Collections", "IDictionary", nullptr, &C::iDictionary, nullptr},
    {"System", "DateTime", nullptr, &C::dateTime, nullptr},
    {"System.Runtime.CompilerServices", "FixedBufferAttribute", nullptr, &C::fixedBufferAttribute, nullptr},
    {"System.Collections", "IEnumerator", "MoveNext", nullptr, &C::iEnumeratorMoveNext},
    {"System.Collections", "IEnumerator", "get_Current", nullptr, &C::iEnumeratorGetCurrent},
    {"System", "IDisposable", "Dispose", nullptr, &C::iDisposableDispose},
    {"System", "Enum", nullptr, &C::enumClass, nullptr},
};

void AddUnlessPresent(CallbackArray& callbacks, ScriptingClassesCallback function)
{
    if (function != nullptr && !callbacks.Contains(function))
        callbacks.Register(function);
}

// "Outer/Inner" names a nested class: the first part is looked up by name, each further part
// among the nested classes of the one before.
ScriptingClassPtr FindNestedClass(const char* assemblyFile, const char* namespaze, const char* path)
{
    const size_t length = strlen(path);
    char* parts = static_cast<char*>(TEVRA_MALLOC(kMemTempAlloc, length + 1));
    memcpy(parts, path, length + 1);
    char* save = nullptr;
    char* part = strtok_r(parts, "/", &save);
    ScriptingClassPtr current = part != nullptr ? Scripting::GetClassFromName(assemblyFile, namespaze, part) : nullptr;
    while (current != nullptr && (part = strtok_r(nullptr, "/", &save)) != nullptr)
    {
        Scripting::TempAllocVector<ScriptingClassPtr> nested;
        Scripting::GetNestedTypes(current, nested);
        ScriptingClassPtr match = nullptr;
        for (ScriptingClassPtr inner : nested)
        {
            if (strcmp(Scripting::GetClassName(inner), part) == 0)
            {
                match = inner;
                break;
            }
        }
        current = match;
    }
    TEVRA_FREE(kMemTempAlloc, parts);
    return current;
}
} // namespace

void CommonScriptingClasses::Init()
{
    s_InitCallbacks.Invoke();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    coreEngineImage = core.object != nullptr ? Scripting::GetClassImage(core.object) : nullptr;
    for (const MemberEntry& entry : kMembers)
    {
        if (entry.methodName != nullptr)
            this->*entry.method = Scripting::GetCorlibMethodOrError(entry.namespaze, entry.className, entry.methodName);
        else
            this->*entry.klass = Scripting::GetCorlibClassOrError(entry.namespaze, entry.className);
    }
    floatSingleArray = floatSingle != nullptr ? Scripting::GetArrayClass(floatSingle, 1) : nullptr;
    LookupScriptingManagedProxies(GetScriptingManagedProxyList());
}

void CommonScriptingClasses::Cleanup()
{
    ResetScriptingManagedProxies(GetScriptingManagedProxyList());
    s_CleanupCallbacks.Invoke();
    *this = CommonScriptingClasses();
}

CommonScriptingClasses* GetCommonScriptingClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

void RegisterScriptingClassesCallbacks(ScriptingClassesCallback init, ScriptingClassesCallback cleanup)
{
    AddUnlessPresent(s_InitCallbacks, init);
    AddUnlessPresent(s_CleanupCallbacks, cleanup);
}

namespace Scripting
{
ScriptingClassPtr GetOptionalClass(const char* assemblyFile, const char* namespaze, const char* className)
{
    if (className == nullptr)
        return nullptr;
    if (strchr(className, '/') == nullptr)
        return GetClassFromName(assemblyFile, namespaze, className);
    return FindNestedClass(assemblyFile, namespaze, className);
}

ScriptingClassPtr GetRequiredClass(const char* assemblyFile, const char* namespaze, const char* className)
{
    ScriptingClassPtr klass = GetOptionalClass(assemblyFile, namespaze, className);
    if (klass == nullptr)
        TEVRA_LOG_ERROR("Unable to find type [%s]%s.%s", assemblyFile, namespaze, className);
    return klass;
}

ScriptingMethodPtr GetOptionalMethod(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName)
{
    // The class's own methods first, then each base class's in turn.
    for (ScriptingClassPtr klass = GetOptionalClass(assemblyFile, namespaze, className); klass != nullptr;
         klass = GetParentClass(klass))
    {
        if (ScriptingMethodPtr method = GetMethodByNameOrNull(klass, methodName))
            return method;
    }
    return nullptr;
}

ScriptingMethodPtr GetRequiredMethod(const char* assemblyFile, const char* namespaze, const char* className,
                                     const char* methodName)
{
    ScriptingMethodPtr method = GetOptionalMethod(assemblyFile, namespaze, className, methodName);
    if (method == nullptr)
        TEVRA_LOG_ERROR("Unable to find method %s in [%s]%s.%s", methodName, assemblyFile, namespaze, className);
    return method;
}

ScriptingClassPtr GetCorlibClassOrError(const char* namespaze, const char* className)
{
    ScriptingClassPtr klass = GetClassFromImage(GetCorlibImage(), namespaze, className);
    if (klass == nullptr)
        TEVRA_LOG_ERROR("Unable to find corlib type %s.%s", namespaze, className);
    return klass;
}

ScriptingMethodPtr GetCorlibMethodOrError(const char* namespaze, const char* className, const char* methodName)
{
    ScriptingMethodPtr method =
        GetMethodByNameOrNull(GetClassFromImage(GetCorlibImage(), namespaze, className), methodName);
    if (method == nullptr)
        TEVRA_LOG_ERROR("Unable to find method %s in corlib %s.%s", methodName, namespaze, className);
    return method;
}
} // namespace Scripting
