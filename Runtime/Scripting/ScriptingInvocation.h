#pragma once
// One record for every call from engine code into a script method: the arguments (at most 12),
// the method, the receiver, and what to do with an exception that escapes. It lives on the
// caller's stack and allocates nothing, except the script string made for a C-string argument.
//
//   ScriptingInvocation invocation(behaviourObject, updateMethod);
//   invocation.objectInstanceIDContextForException = behaviour->GetInstanceID();
//   ScriptingExceptionPtr exception = SCRIPTING_NULL;
//   invocation.Invoke(&exception, false);
//
// An escaped exception is logged (unless logException is cleared) and, while script exceptions
// are fatal (GetScriptExceptionsAreFatal, a shell setting), ends the process through the
// runtime's unhandled-exception handling.
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingArguments
{
public:
    static constexpr int kMaxArgs = 12;

    enum ArgumentKind : int32_t
    {
        kBoolean = 0,
        kInt = 1,
        kFloat = 2,
        kReserved = 3, // copied as 8 raw bytes; nothing adds it
        kString = 4,
        kObject = 5,
        kStruct = 6,
        kArray = 7,
        kEnum = 8,
        kInt64 = 9,
        kIntPtr = 10,
        kUInt64 = 11,
        kOutPointer = 12,
    };

    ScriptingArguments();
    // Re-adds every argument by kind, so that by-value pointers point at the copy's own slots.
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    // Each appends one argument. A 13th argument is refused with an error entry and ignored.
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* text); // made into a script string first
    void AddString(const core::string& text);
    void AddString(ScriptingStringPtr string);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* pointer); // the caller owns the bytes
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddInt64(int64_t value);
    void AddIntPtr(intptr_t value);
    void AddUInt64(uint64_t value);
    void AddOutPointer(void* location);

    bool GetBoolean(int index) const;
    int GetCount() const { return m_Count; }
    ArgumentKind GetKind(int index) const { return static_cast<ArgumentKind>(m_Kinds[index]); }
    // The pointer array handed to the runtime (12 slots, unused ones null).
    void** InPointers() { return m_Pointers; }
    // Drops surplus arguments when the method takes fewer.
    void AdjustToMethod(ScriptingMethodPtr method);
    bool MatchesMethod(ScriptingMethodPtr method) const;

protected:
    // Reset to no arguments, all pointer slots null.
    void Clear();

private:
    bool Full();
    void CopyFrom(const ScriptingArguments& other);

    union Value
    {
        uint8_t boolean;
        int32_t int32;
        float float32;
        int64_t int64;
        uint64_t uint64;
        intptr_t intptr;
    };
    Value m_Values[kMaxArgs];
    void* m_Pointers[kMaxArgs];
    int32_t m_Kinds[kMaxArgs];
    int32_t m_Count;
};

class ScriptingInvocation : public ScriptingArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method = nullptr);
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method);
    // The method of that name (any parameter count) in the object's own class; object not null.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    ScriptingInvocation(const char* assemblyFile, const char* namespaze, const char* className, const char* methodName);

    // Calls the method; see the file comment for the exception path. convertArguments selects
    // the runtime's argument-converting call (engine callers pass false).
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);
    ScriptingObjectPtr Invoke();
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr* exception = nullptr);
    // True only when nothing was raised and the method returned a boxed true.
    bool InvokeBool(ScriptingExceptionPtr* exception = nullptr);
    // A null method logs "Failed to call function because it was null" and gives false; else
    // whether the argument count matches the method.
    bool Check() const;
    // Null when Check fails, else Invoke.
    ScriptingObjectPtr CheckAndInvoke(ScriptingExceptionPtr* exception = nullptr);

    ScriptingMethodPtr method = nullptr;
    ScriptingObjectPtr object = SCRIPTING_NULL;
    void* valueReceiver = nullptr; // a value type's data, used when object is null
    int32_t objectInstanceIDContextForException = 0;
    void* reserved0 = nullptr;
    void* reserved1 = nullptr;
    bool logException = true;
};
