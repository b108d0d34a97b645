/*
 * Runs one script job call from start to end. ExecuteScriptJob checks its input, opens a context
 * on the thread, patches the job data blocks for the thread's slot, calls the compiled function or
 * the installed invoker, and closes the context. AbortCompiledJob finds the recovery buffer
 * through the thread's context word and jumps back into ExecuteScriptJob, which then closes the
 * context as after a normal return. Contexts nest, so they must be closed in the reverse order of
 * opening. The enable switch and the invoker are process-wide and accessed atomically.
 */
#include "Runtime/Jobs/ScriptJobs.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "Runtime/Jobs/JobWorkerSlots.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool s_CompiledJobsEnabled = true;
ScriptJobMethodInvoker s_MethodInvoker = nullptr;

constexpr int32_t kCompiledJobExceptionMode = 0x460100;
const char kCompiledJobExceptionNote[] =
    "\nThis exception was thrown from a job compiled with native job compilation, which has limited exception support."
    " Turn off native job compilation to see full exception messages and stack traces.";

// The three signatures differ in the number of leading job data pointers. The two call arguments
// follow, then a null and -1 that CallCompiled passes every time.
typedef void (*CompiledJob1)(void*, void*, void*, void*, int);
typedef void (*CompiledJob2)(void*, void*, void*, void*, void*, int);
typedef void (*CompiledJob3)(void*, void*, void*, void*, void*, void*, int);

// Fills the context-index fields and resolves the tagged indirections of one job data block.
void PrepareJobData(const ScriptJobItem& item, uint32_t contextWord)
{
    const ScriptJobReflectionData* reflection = item.reflection;
    char* data = static_cast<char*>(item.jobData);
    // Slot 5 is stored as 6 and slot 0 as 1, so a filled field is never 0.
    const int32_t contextIndex = static_cast<int32_t>(contextWord & kJobContextSlotMask) + 1;
    for (uint32_t i = 0; i < reflection->contextIndexFieldCount; ++i)
        memcpy(data + reflection->contextIndexFieldOffsets[i], &contextIndex, sizeof(contextIndex));
    for (uint32_t i = 0; i < reflection->referenceFieldCount; ++i)
    {
        char* field = data + reflection->referenceFieldOffsets[i];
        uint64_t value;
        memcpy(&value, field, sizeof(value));
        // An even value is no indirection and stays as it is.
        if ((value & 1) == 0)
            continue;
        // The field points (tag bit set) at a pointer and a 32-bit count that replace it.
        const char* target = reinterpret_cast<const char*>(static_cast<uintptr_t>(value & ~uint64_t(1)));
        // With 0x1001 in the field, the target is 0x1000 and 12 bytes are copied from there: the
        // pointer over the field itself and the count over the 4 bytes after it. Those 4 bytes
        // must belong to the job data too, and the target must have an even address, or the tag
        // bit would be ambiguous.
        memcpy(field, target, 8 + 4);
    }
}

// ExecuteScriptJob has limited count to 1 to 3, so the default case stands for 3.
void CallCompiled(void* function, const ScriptJobItem* items, int count, void* argument1, void* argument2)
{
    switch (count)
    {
        case 1: reinterpret_cast<CompiledJob1>(function)(items[0].jobData, argument1, argument2, nullptr, -1); break;
        case 2:
            reinterpret_cast<CompiledJob2>(function)(items[0].jobData, items[1].jobData, argument1, argument2, nullptr,
                                                     -1);
            break;
        default:
            reinterpret_cast<CompiledJob3>(function)(items[0].jobData, items[1].jobData, items[2].jobData, argument1,
                                                     argument2, nullptr, -1);
            break;
    }
}
} // namespace

void SetNativelyCompiledJobsEnabled(bool enabled)
{
    __atomic_store_n(&s_CompiledJobsEnabled, enabled, __ATOMIC_RELEASE);
}

bool AreNativelyCompiledJobsEnabled()
{
    return __atomic_load_n(&s_CompiledJobsEnabled, __ATOMIC_ACQUIRE);
}

void SetScriptJobMethodInvoker(ScriptJobMethodInvoker invoker)
{
    __atomic_store_n(&s_MethodInvoker, invoker, __ATOMIC_RELEASE);
}

void EnterJobContext(JobContextScope& scope, uint32_t kind)
{
    const uint32_t word = GetJobContextWord();
    scope.previous = word;
    // The outermost call on a thread without a slot takes one here, and LeaveJobContext gives it
    // back.
    if ((word & kJobContextHasSlot) == 0)
    {
        const int slot = AcquireJobWorkerSlot();
        // Without a free slot the call runs without a recovery point.
        scope.word = slot >= 0 ? (kind | kJobContextHasSlot | static_cast<uint32_t>(slot)) : kind;
    }
    else
    {
        // The nested call shares the slot and so the buffer, which its own setjmp would overwrite.
        // Without this copy, an abort in the outer call after the nested one returned would jump
        // into a frame that no longer exists.
        if (word & kJobContextCompiled)
            memcpy(&scope.savedRecovery, GetJobWorkerSlotRecoveryBuffer(static_cast<int>(word & kJobContextSlotMask)),
                   sizeof(jmp_buf));
        // The kind is replaced and the slot kept: compiled code in slot 5 (0x50000005) that starts
        // a script call gives 0x30000005.
        scope.word = kind | (word & kJobContextSlotMask) | kJobContextHasSlot;
    }
    SetJobContextWord(scope.word);
}

void LeaveJobContext(JobContextScope& scope)
{
    // previous tells who owns the slot. Without the bit there, this scope took it, unless the pool
    // was empty, which the check of scope.word covers.
    if ((scope.previous & kJobContextHasSlot) == 0)
    {
        if (scope.word & kJobContextHasSlot)
            ReleaseJobWorkerSlot(static_cast<int>(scope.word & kJobContextSlotMask));
        SetJobContextWord(scope.previous);
        return;
    }
    // Puts the outer call's recovery point back, so that it can abort again once this nested call
    // is over.
    if (scope.previous & kJobContextCompiled)
        memcpy(GetJobWorkerSlotRecoveryBuffer(static_cast<int>(scope.previous & kJobContextSlotMask)),
               &scope.savedRecovery, sizeof(jmp_buf));
    SetJobContextWord(scope.previous);
}

void ExecuteScriptJob(const ScriptJobItem* items, int count, int kind, void* argument1, void* argument2)
{
    FAIL_IF(items == nullptr || count < 1 || count > 3, "A script job runs for 1 to 3 job data blocks, not %d", count);
    FAIL_IF(kind < 0 || kind >= kScriptJobEntryKindCount, "Unknown script job entry kind %d", kind);
    for (int i = 0; i < count; ++i)
        FAIL_IF(items[i].jobData == nullptr || items[i].reflection == nullptr,
                "Script job data block %d has no data or reflection data", i);

    // The first block's reflection data alone selects the entry; that of the others is used just
    // for their field offsets.
    void* compiled = AreNativelyCompiledJobsEnabled() ? items[0].reflection->compiledFunctions[kind] : nullptr;
    JobContextScope scope;
    EnterJobContext(scope, compiled != nullptr ? kJobContextCompiled : kJobContextScript);
    // Must follow EnterJobContext, which settles the slot number that the blocks receive.
    for (int i = 0; i < count; ++i)
        PrepareJobData(items[i], scope.word);

    if (compiled != nullptr)
    {
        // setjmp is called in this function rather than in a helper, because its frame must still
        // be active when AbortCompiledJob jumps.
        jmp_buf* recovery = (scope.word & kJobContextHasSlot) != 0
                                ? GetJobWorkerSlotRecoveryBuffer(static_cast<int>(scope.word & kJobContextSlotMask))
                                : nullptr;
        // With no slot there is nothing to jump back to, so an abort during this call ends in the
        // fatal error.
        if (recovery == nullptr)
            CallCompiled(compiled, items, count, argument1, argument2);
        else if (setjmp(*recovery) == 0)
            CallCompiled(compiled, items, count, argument1, argument2);
        // A non-zero return: the compiled call aborted and was abandoned.
    }
    else if (ScriptJobMethodInvoker invoker = __atomic_load_n(&s_MethodInvoker, __ATOMIC_ACQUIRE))
    {
        void* data[3] = {items[0].jobData, count > 1 ? items[1].jobData : nullptr,
                         count > 2 ? items[2].jobData : nullptr};
        invoker(*items[0].reflection, data, count, argument1, argument2);
    }
    // Reached after an abort as well, so the slot and the previous context word are restored on
    // both paths.
    LeaveJobContext(scope);
}

void LogStringWithMode(const core::string& message, const char* file, int line, int column, int32_t mode,
                       int32_t instanceID, int64_t identifier, int64_t reserved)
{
    LogEntryData entry;
    entry.message = message.c_str();
    entry.secondText = "";
    entry.strippedStackTrace = "";
    entry.stackTrace = "";
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    entry.column = column;
    entry.mode = mode;
    entry.instanceID = instanceID;
    entry.identifier = identifier;
    entry.reserved = reserved;
    entry.forward = true;
    DispatchLogEntry(entry);
}

// Null arguments count as empty text, so two nulls log ": " followed by the note. The jump runs no
// destructors in the frames it skips.
void AbortCompiledJob(const char* exceptionName, const char* message)
{
    const uint32_t word = GetJobContextWord();
    {
        // Scoped, so that the text is freed before the jump.
        core::string text(kMemTempAlloc);
        text += exceptionName != nullptr ? exceptionName : "";
        text += ": ";
        text += message != nullptr ? message : "";
        text += kCompiledJobExceptionNote;
        LogStringWithMode(text, "", -1, -1, kCompiledJobExceptionMode, 0, 0, 0);
    }
    // Only the recovery point of this thread's own compiled call is a place to return to.
    jmp_buf* recovery = nullptr;
    // Having a slot is not enough. In a script call nested in a compiled one, the buffer still
    // holds the outer call's point, and jumping there would skip the nested LeaveJobContext.
    if ((word & kJobContextHasSlot) != 0 && (word & kJobContextCompiled) != 0)
        recovery = GetJobWorkerSlotRecoveryBuffer(static_cast<int>(word & kJobContextSlotMask));
    if (recovery == nullptr)
    {
        TEVRA_LOG_FATAL("AbortCompiledJob was called outside a natively compiled job on this thread; there is no "
                        "recovery point to return to");
        abort();
    }
    // The 1 makes setjmp return non-zero, which tells ExecuteScriptJob not to call the function
    // again.
    longjmp(*recovery, 1);
}
