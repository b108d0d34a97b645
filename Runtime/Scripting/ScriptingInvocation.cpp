/*
 * Builds argument lists for script methods and runs the methods, turning a thrown script exception
 * into a null result plus an exception pointer. Each argument takes one slot with a kind and a
 * pointer: a plain value is stored in the slot and pointed at there, while objects, structs and
 * out locations are pointed at where they are. The other call methods go through the Invoke
 * overload that takes an exception pointer, adding a check or an unboxing. Arguments have to be
 * added in parameter order before the call.
 */
#include "Runtime/Scripting/ScriptingInvocation.h"
#include <cstdlib>
#include <cstring>
#include "Platform/ScriptRuntime/ClassLibrary.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

ScriptingArguments::ScriptingArguments()
{
    Clear();
}

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    // CopyFrom appends at m_Count, so the list must be empty first.
    Clear();
    CopyFrom(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    // Without this test, Clear would wipe the source of a self-assignment.
    if (this != &other)
    {
        Clear();
        CopyFrom(other);
    }
    return *this;
}

void ScriptingArguments::Clear()
{
    memset(m_Values, 0, sizeof(m_Values));
    memset(m_Pointers, 0, sizeof(m_Pointers));
    memset(m_Kinds, 0, sizeof(m_Kinds));
    m_Count = 0;
}

// Adds each argument anew instead of copying the arrays: a copied m_Pointers entry of a plain
// value would still point into the other list's m_Values. Pointer kinds share their target, so the
// memory behind a struct or out pointer has to outlive both lists.
void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    for (int i = 0; i < other.m_Count; ++i)
    {
        switch (other.m_Kinds[i])
        {
            case kBoolean: AddBoolean(other.m_Values[i].boolean == 1); break;
            case kInt: AddInt(other.m_Values[i].int32); break;
            case kFloat: AddFloat(other.m_Values[i].float32); break;
            case kString: AddString(ScriptingStringPtr(static_cast<osk::String*>(other.m_Pointers[i]))); break;
            case kObject: AddObject(ScriptingObjectPtr(static_cast<osk::Object*>(other.m_Pointers[i]))); break;
            case kStruct: AddStruct(other.m_Pointers[i]); break;
            case kArray: AddArray(ScriptingArrayPtr(static_cast<osk::Array*>(other.m_Pointers[i]))); break;
            case kEnum: AddEnum(other.m_Values[i].int32); break;
            case kInt64: AddInt64(other.m_Values[i].int64); break;
            case kIntPtr: AddIntPtr(other.m_Values[i].intptr); break;
            case kUInt64: AddUInt64(other.m_Values[i].uint64); break;
            case kOutPointer: AddOutPointer(other.m_Pointers[i]); break;
            default:
                // Raw 8 bytes: the copy points at its own slot.
                m_Values[m_Count] = other.m_Values[i];
                m_Pointers[m_Count] = &m_Values[m_Count];
                m_Kinds[m_Count] = other.m_Kinds[i];
                ++m_Count;
                break;
        }
    }
}

// The Add methods ask this before they write a slot, which keeps m_Count from passing kMaxArgs.
bool ScriptingArguments::Full()
{
    FAIL_IF_V(m_Count >= kMaxArgs, true, "Too many arguments for a script call: at most %d fit, the rest are ignored",
              kMaxArgs);
    return false;
}

// The whole 8 bytes are zeroed before a narrower member is written, since a slot given up by
// AdjustToMethod keeps its old value: after an int64 of -1, AddBoolean(true) would otherwise leave
// set bytes beside the 1. The return leaves the Add method that uses the macro.
#define TEVRA_ADD_VALUE_ARGUMENT(kind, member, value) \
    do \
    { \
        if (Full()) \
            return; \
        m_Values[m_Count].int64 = 0; \
        m_Values[m_Count].member = (value); \
        m_Pointers[m_Count] = &m_Values[m_Count]; \
        m_Kinds[m_Count] = (kind); \
        ++m_Count; \
    } while (0)

#define TEVRA_ADD_POINTER_ARGUMENT(kind, pointer) \
    do \
    { \
        if (Full()) \
            return; \
        m_Pointers[m_Count] = (pointer); \
        m_Kinds[m_Count] = (kind); \
        ++m_Count; \
    } while (0)

void ScriptingArguments::AddBoolean(bool value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kBoolean, boolean, value ? 1 : 0);
}

void ScriptingArguments::AddInt(int32_t value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kInt, int32, value);
}

void ScriptingArguments::AddFloat(float value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kFloat, float32, value);
}

void ScriptingArguments::AddString(const char* text)
{
    // Tested here as well as in the overload that stores the string, so that no script string is
    // made for an argument that will not fit. Null text becomes an empty string.
    if (Full())
        return;
    AddString(Scripting::NewStringUtf8(text != nullptr ? text : ""));
}

void ScriptingArguments::AddString(const core::string& text)
{
    if (Full())
        return;
    AddString(Scripting::NewStringUtf8WithLength(text.c_str(), static_cast<int32_t>(text.size())));
}

void ScriptingArguments::AddString(ScriptingStringPtr string)
{
    TEVRA_ADD_POINTER_ARGUMENT(kString, string.Get());
}

void ScriptingArguments::AddObject(ScriptingObjectPtr object)
{
    TEVRA_ADD_POINTER_ARGUMENT(kObject, object.Get());
}

void ScriptingArguments::AddStruct(void* pointer)
{
    TEVRA_ADD_POINTER_ARGUMENT(kStruct, pointer);
}

void ScriptingArguments::AddArray(ScriptingArrayPtr array)
{
    TEVRA_ADD_POINTER_ARGUMENT(kArray, array.Get());
}

void ScriptingArguments::AddEnum(int32_t value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kEnum, int32, value);
}

void ScriptingArguments::AddInt64(int64_t value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kInt64, int64, value);
}

void ScriptingArguments::AddIntPtr(intptr_t value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kIntPtr, intptr, value);
}

void ScriptingArguments::AddUInt64(uint64_t value)
{
    TEVRA_ADD_VALUE_ARGUMENT(kUInt64, uint64, value);
}

void ScriptingArguments::AddOutPointer(void* location)
{
    TEVRA_ADD_POINTER_ARGUMENT(kOutPointer, location);
}

#undef TEVRA_ADD_VALUE_ARGUMENT
#undef TEVRA_ADD_POINTER_ARGUMENT

// An index outside the added arguments gives false.
bool ScriptingArguments::GetBoolean(int index) const
{
    return index >= 0 && index < m_Count && m_Values[index].boolean == 1;
}

// Drops surplus arguments from the end: with three arguments and one parameter, m_Count goes to 2,
// then 1. A list that is too short stays as it is, so MatchesMethod can still be false afterwards.
void ScriptingArguments::AdjustToMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    const int32_t parameterCount = Scripting::GetMethodParameterCount(method);
    while (m_Count > parameterCount && m_Count > 0)
    {
        --m_Count;
        m_Pointers[m_Count] = nullptr;
    }
}

// Compares the counts alone; the kinds are not held against the parameter types.
bool ScriptingArguments::MatchesMethod(ScriptingMethodPtr method) const
{
    return method != nullptr && m_Count == Scripting::GetMethodParameterCount(method);
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr method_) : method(method_) {}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object_, ScriptingMethodPtr method_)
    : method(method_), object(object_)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object_, const char* methodName) : object(object_)
{
    if (object_ == nullptr)
    {
        TEVRA_LOG_ERROR("Failed to find the script method %s: the object is null",
                        methodName != nullptr ? methodName : "");
        return;
    }
    method = Scripting::GetMethodByName(Scripting::GetObjectClass(object_), methodName, -1);
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : method(Scripting::GetMethodByName(klass, methodName, -1))
{
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyFile, const char* namespaze, const char* className,
                                         const char* methodName)
    : method(Scripting::GetMethodFromName(assemblyFile, namespaze, className, methodName))
{
}

// The exception object is dropped, but logging and the fatal setting still apply, as they sit in
// the overload.
ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    return Invoke(&exception, false);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingExceptionPtr local = SCRIPTING_NULL;
    // The code below reads *exception to see whether the method threw, so a caller's null is
    // replaced by a local.
    if (exception == nullptr)
        exception = &local;
    *exception = SCRIPTING_NULL;
    FAIL_IF_V(method == nullptr, SCRIPTING_NULL, "Failed to call function because it was null");

    // A set object wins over valueReceiver, which is used only when the object is null.
    void* receiver = object != nullptr ? static_cast<void*>(object.Get()) : valueReceiver;
    ScriptingObjectPtr result =
        Scripting::InvokeMethod(method, receiver, InPointers(), exception, convertArguments, GetCount());
    if (*exception == nullptr)
        return result;

    if (logException)
        Scripting::LogException(*exception, objectInstanceIDContextForException, nullptr, true);
    if (!GetScriptExceptionsAreFatal())
        return SCRIPTING_NULL;
    // Reached only when script exceptions are fatal: the handler gets the exception, and abort
    // ends the process should the handler return.
    osk::HandleUnhandledException(exception->Get());
    abort();
}

ScriptingObjectPtr ScriptingInvocation::InvokeObject(ScriptingExceptionPtr* exception)
{
    return Invoke(exception, false);
}

bool ScriptingInvocation::InvokeBool(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = SCRIPTING_NULL;
    if (exception == nullptr)
        exception = &local;
    ScriptingObjectPtr result = Invoke(exception, false);
    // False covers a thrown exception, a null result and a result of another class: a boxed int of
    // 1 is not a boolean and gives false.
    if (*exception != nullptr || result == nullptr || Scripting::GetObjectClass(result) != osk::Corlib().boolean)
        return false;
    const void* value = Scripting::UnboxObject(result);
    return value != nullptr && *static_cast<const uint8_t*>(value) == 1;
}

bool ScriptingInvocation::Check() const
{
    FAIL_IF_V(method == nullptr, false, "Failed to call function because it was null");
    return MatchesMethod(method);
}

ScriptingObjectPtr ScriptingInvocation::CheckAndInvoke(ScriptingExceptionPtr* exception)
{
    // One argument for a method with two parameters never reaches the runtime: Check fails and
    // null comes back.
    if (!Check())
        return SCRIPTING_NULL;
    ScriptingExceptionPtr local = SCRIPTING_NULL;
    return Invoke(exception != nullptr ? exception : &local, false);
}
