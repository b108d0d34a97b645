#pragma once
// Running job structures written in script code: the call wrapper that runs a job's entry
// function for one to three job data blocks, the per-thread job context it opens and closes,
// and the abort routine with which natively compiled job code gives up after an exception.
//
// A job's entry is either a natively compiled function registered for it or the script method
// itself, which the scripting host invokes. A compiled call runs under a recovery point
// (setjmp) in the thread's worker slot; AbortCompiledJob logs the exception and jumps back to
// it, abandoning the compiled call. Compiled code must therefore hold nothing that needs
// cleaning up when it may abort.
#include <csetjmp>
#include <cstdint>
#include "Runtime/Core/CoreString.h"

// Entry kinds of a job structure.
enum ScriptJobEntryKind : int
{
    kScriptJobExecute = 0,
    kScriptJobExecuteParallelFor = 1,
    kScriptJobExecuteParallelForTransform = 2,
    kScriptJobExecuteBatch = 3,
    kScriptJobEntryKindCount = 4,
};

// Per job type, built by the scripting side.
struct ScriptJobReflectionData
{
    void* compiledFunctions[kScriptJobEntryKindCount]; // null: no compiled entry for that kind
    void* scriptClass;
    void* scriptMethod;                       // the method to invoke, or
    int32_t scriptMethodIndex;                // its index (-1: none)
    const uint32_t* contextIndexFieldOffsets; // int fields that receive the slot number + 1
    uint32_t contextIndexFieldCount;
    const uint32_t* referenceFieldOffsets; // 8-byte fields that may hold a tagged indirection
    uint32_t referenceFieldCount;
};

struct ScriptJobItem
{
    void* jobData;
    const ScriptJobReflectionData* reflection;
};

// Lives on the caller's stack between EnterJobContext and LeaveJobContext.
struct JobContextScope
{
    uint32_t word;
    uint32_t previous;
    jmp_buf savedRecovery; // an outer compiled call's recovery point, kept while a nested call runs
};

// Runs the entry of `kind` for 1 to 3 job data blocks with two call arguments.
void ExecuteScriptJob(const ScriptJobItem* items, int count, int kind, void* argument1, void* argument2);

// kind: kJobContextCompiled or kJobContextScript. A thread without a worker slot takes one for
// the scope; a thread that holds one keeps it (and a nested scope saves the outer compiled
// call's recovery point).
void EnterJobContext(JobContextScope& scope, uint32_t kind);
void LeaveJobContext(JobContextScope& scope);

// Called by natively compiled job code on an exception: logs "<name>: <message>" with a note
// and jumps back to the wrapper that started the compiled call. Outside a compiled call there is
// nowhere to return to: that is a fatal error.
[[noreturn]] void AbortCompiledJob(const char* exceptionName, const char* message);

// Logs a message through the log dispatch with every field given.
void LogStringWithMode(const core::string& message, const char* file, int line, int column, int32_t mode,
                       int32_t instanceID, int64_t identifier, int64_t reserved);

// Whether compiled entries are used (otherwise every job runs through the scripting host).
void SetNativelyCompiledJobsEnabled(bool enabled);
bool AreNativelyCompiledJobsEnabled();

// How the scripting host invokes a job's script method: with the job data blocks, the two call
// arguments, a null reference and -1. Installed by the scripting host; without one, script
// entries do nothing.
typedef void (*ScriptJobMethodInvoker)(const ScriptJobReflectionData& reflection, void* const* jobData, int count,
                                       void* argument1, void* argument2);
void SetScriptJobMethodInvoker(ScriptJobMethodInvoker invoker);
