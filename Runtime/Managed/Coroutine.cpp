/*
 * Steps script enumerators for behaviours and parks each record between steps on whatever its last
 * yielded value asks for. Create runs the first step at once; Step calls MoveNext, and
 * ProcessCoroutineCurrent reads the yielded value and takes a reference for the wait it sets up.
 * Later the delayed-call queue or an operation's completion enters through ContinueCoroutine,
 * while a coroutine that ends resumes its waiter directly from Step. A step that sets up no wait
 * adds no reference, so the caller's Release can end the record. Script code may stop the record
 * in mid-step, so m_Behaviour is tested again after MoveNext and after the getter.
 */
#include "Runtime/Managed/Coroutine.h"
#include <cmath>
#include <cstring>
#include <limits>
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ScriptBehaviour.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

namespace
{
const MemLabelId kCoroutineLabel{kMemScriptingId};

// Delayed-call modes of the continuations: a later frame's dynamic pass (after a delay), the next
// fixed pass, and the end of this frame.
constexpr int32_t kNextFrameMode = DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kWaitForNextFrame;
constexpr int32_t kFixedStepMode = DelayedCallManager::kRunFixedFrameRate;
constexpr int32_t kEndOfFrameMode = DelayedCallManager::kEndOfFrame;

int32_t s_LiveCount = 0;

// The native record behind an engine-made script object (TevraEngine.Coroutine,
// TevraEngine.AsyncOperation): its first field.
void* NativePointerOf(ScriptingObjectPtr object)
{
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object.Get()) + osk::kObjectHeaderSize);
}

// A class the runtime did not provide is null and matches nothing, so its kind of wait falls
// through to the later checks.
bool IsOfClass(ScriptingClassPtr objectClass, ScriptingClassPtr klass)
{
    return klass != nullptr && Scripting::IsSubclassOf(objectClass, klass);
}

const char* MethodNameOf(ScriptingMethodPtr method)
{
    const char* name = method != nullptr ? Scripting::GetMethodName(method) : nullptr;
    return name != nullptr ? name : "";
}

bool IsDeactivating(const ScriptBehaviour& behaviour)
{
    const GameObject* gameObject = behaviour.GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetActivationState() &
                                     (GameObject::kDeactivatingFirstPhase | GameObject::kDeactivatingSecondPhase)) != 0;
}

// An operation's completion resumes the coroutine on the main thread.
void ContinueFromOperation(Object* owner, void* record)
{
    Coroutine::ContinueCoroutine(owner, record);
}
} // namespace

Coroutine::Coroutine() : m_ListNode(this)
{
    ++s_LiveCount;
}

Coroutine::~Coroutine()
{
    --s_LiveCount;
}

int32_t Coroutine::GetLiveCount()
{
    return s_LiveCount;
}

void Coroutine::Free(Coroutine* record)
{
    TEVRA_DELETE(record, kCoroutineLabel);
}

// Resolves both enumerator methods once, refuses what cannot run, then links the record and takes
// its first step before returning. The initial reference belongs to Create itself and keeps the
// record alive during that step.
bool Coroutine::Create(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                       Coroutine** record)
{
    *record = nullptr;
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    ScriptingMethodPtr moveNext = nullptr;
    ScriptingMethodPtr current = nullptr;
    if (enumerator != SCRIPTING_NULL && common != nullptr)
    {
        moveNext = Scripting::GetVirtualMethod(enumerator, common->iEnumeratorMoveNext);
        current = Scripting::GetVirtualMethod(enumerator, common->iEnumeratorGetCurrent);
    }
    const int32_t instanceID = behaviour.GetInstanceID();
    if (moveNext == nullptr || current == nullptr)
    {
        if (method != nullptr)
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeLog, instanceID, "Coroutine '%s' couldn't be started!",
                                    MethodNameOf(method));
        else
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeLog, instanceID, "Coroutine couldn't be started!");
        return false;
    }
    if (IsDeactivating(behaviour))
    {
        if (method != nullptr)
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "Coroutine '%s' couldn't be started because the game object '%s' is being "
                                   "deactivated!",
                                   MethodNameOf(method), behaviour.GetName());
        else
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "Coroutine couldn't be started because the game object '%s' is being deactivated!",
                                   behaviour.GetName());
        return false;
    }

    Coroutine* created = TEVRA_NEW(Coroutine, kCoroutineLabel)();
    created->m_Enumerator.AcquireStrong(enumerator);
    created->m_Method = method;
    created->m_MoveNext = moveNext;
    created->m_Current = current;
    created->m_Behaviour = &behaviour;
    created->m_RefCount = 1;
    // Linked before the first step, so script code in that step already finds the coroutine in its
    // behaviour's list.
    behaviour.GetCoroutineList().push_front(created->m_ListNode);

    bool threw = false;
    if (!Run(created, &threw))
        return !threw; // everything let go of the record during its first step
    // Read before Release, which may free the record. If the first step yielded null, the count is
    // 2, Create's own reference and the queued call's, and 1 remains after Release; if the
    // enumerator ended, the count is 1, Release ends the record and *record stays null.
    const int32_t count = created->m_RefCount;
    Release(created);
    if (count > 1)
    {
        *record = created;
        return true;
    }
    return !threw;
}

bool Coroutine::Run(Coroutine* record, bool* threw)
{
    for (;;)
    {
        bool again = false;
        const bool held = Step(record, threw, again);
        if (!again)
            return held;
    }
}

bool Coroutine::Step(Coroutine* record, bool* threw, bool& again)
{
    // The step holds a reference of its own, since the script code in MoveNext may stop this
    // coroutine or cancel the call that resumed it.
    ++record->m_RefCount;
    ScriptBehaviour* behaviour = record->m_Behaviour;
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    uint8_t moved = 0;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    if (core.setupCoroutineInvokeMoveNext != nullptr)
    {
        ScriptingInvocation invocation(core.setupCoroutineInvokeMoveNext);
        invocation.objectInstanceIDContextForException = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
        invocation.AddObject(record->m_Enumerator.Resolve());
        // The script side writes through this address, so moved must outlive Invoke. It stays 0
        // when the method is missing, and the coroutine then ends.
        invocation.AddIntPtr(reinterpret_cast<intptr_t>(&moved));
        invocation.Invoke(&exception);
    }
    else
        TEVRA_LOG_ERROR("Coroutines cannot be stepped: TevraEngine.SetupCoroutine.InvokeMoveNext is missing");

    // A count of 1 is the step's own reference, so the caller's has gone meanwhile and this
    // Release ends the record. It must not be touched after that, hence the copy.
    const int32_t count = record->m_RefCount;
    Release(record);
    if (count == 1)
        return false;
    const bool raised = exception != SCRIPTING_NULL;
    if (threw != nullptr)
        *threw = raised;
    if (raised)
        return true; // the coroutine is over: nothing queues it again
    if (moved != 0)
    {
        // A null behaviour means the coroutine was stopped during its own step: the yielded value
        // is then ignored and nothing is queued.
        if (record->m_Behaviour != nullptr)
            again = record->ProcessCoroutineCurrent();
        return true;
    }

    // The enumerator ended: a coroutine waiting for this one resumes now, in this call stack.
    ++record->m_RefCount;
    if (Coroutine* waiter = record->m_Waiter)
    {
        // Both links are cut before the waiter runs, because it may wait on something else at once
        // and Release follows these links.
        waiter->m_Awaited = nullptr;
        record->m_Waiter = nullptr;
        if (waiter->m_Behaviour != nullptr)
        {
            // Marked as finished before the waiter runs, so that a waiter yielding this same
            // coroutine again continues at once rather than waiting for it.
            record->m_Finished = 1;
            Run(waiter, nullptr);
        }
        Release(waiter);
    }
    const bool stillHeld = record->m_RefCount != 1;
    Release(record);
    return stillHeld;
}

// Each branch that waits takes a reference and hands it to the queue, the operation or the awaited
// coroutine. It is taken first because QueueContinuation may release it right away. Returning
// false without one lets the caller's Release end this coroutine.
bool Coroutine::ProcessCoroutineCurrent()
{
    ScriptBehaviour& behaviour = *m_Behaviour;
    const int32_t instanceID = behaviour.GetInstanceID();
    ScriptingObjectPtr enumerator = m_Enumerator.Resolve();
    ScriptingInvocation getter(m_Current);
    getter.objectInstanceIDContextForException = instanceID;
    // A struct enumerator is boxed, but its getter expects the address of the data inside the box,
    // so the object is unboxed for it.
    ScriptingClassPtr getterClass = Scripting::GetMethodClass(m_Current);
    if (getterClass != nullptr && Scripting::IsValueType(getterClass))
        getter.valueReceiver = Scripting::UnboxObject(enumerator);
    else
        getter.object = enumerator;
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    ScriptingObjectPtr value = getter.Invoke(&exception);
    // Script code ran: it may have stopped this coroutine or destroyed its behaviour.
    if (exception != SCRIPTING_NULL || m_Behaviour == nullptr)
        return false;
    if (value == SCRIPTING_NULL)
    {
        ++m_RefCount;
        QueueContinuation(kNextFrameMode, 0.0f);
        return false;
    }

    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    const CommonScriptingClasses* common = GetCommonScriptingClasses();
    ScriptingClassPtr valueClass = Scripting::GetObjectClass(value);
    if (IsOfClass(valueClass, core.waitForSeconds))
    {
        ++m_RefCount;
        float seconds =
            *reinterpret_cast<const float*>(reinterpret_cast<const char*>(value.Get()) + osk::kObjectHeaderSize);
        if (std::isnan(seconds))
        {
            TEVRA_LOG_ERROR_OBJECT(instanceID,
                                   "float.NaN has been passed into WaitForSeconds which will result in an infinite "
                                   "wait time.");
            // Never due, yet still queued, so that stopping finds it; the queue cannot order NaN.
            seconds = std::numeric_limits<float>::infinity();
        }
        QueueContinuation(kNextFrameMode, seconds);
        return false;
    }
    if (IsOfClass(valueClass, core.waitForFixedUpdate))
    {
        ++m_RefCount;
        QueueContinuation(kFixedStepMode, 0.0f);
        return false;
    }
    if (IsOfClass(valueClass, core.waitForEndOfFrame))
    {
        ++m_RefCount;
        QueueContinuation(kEndOfFrameMode, -1.0f);
        return false;
    }
    if (common != nullptr && IsOfClass(valueClass, common->iEnumerator))
    {
        ++m_RefCount;
        Coroutine* nested = nullptr;
        if (!Create(behaviour, value, nullptr, &nested))
        {
            // This coroutine is not resumed: the reference taken for the wait goes with it.
            Release(this);
            return false;
        }
        // A nested record that comes back is still waiting, and the reference taken above now
        // stands for the waiter link. A nested enumerator that ended in its first step gives null,
        // and this coroutine goes on in a later frame, not at once.
        if (nested != nullptr)
        {
            // Only the nested one is marked: the mark says a coroutine runs inside its waiter,
            // and this one may go on alone, and be waited on, once the nested one ends.
            nested->m_Nested = 1;
            nested->m_Waiter = this;
            m_Awaited = nested;
        }
        else
            QueueContinuation(kNextFrameMode, 0.0f);
        return false;
    }
    if (IsOfClass(valueClass, core.coroutine))
    {
        Coroutine* awaited = static_cast<Coroutine*>(NativePointerOf(value));
        if (awaited != nullptr)
        {
            if (awaited->m_Finished)
                return true; // continue at once, in the caller's loop
            if (awaited == this)
            {
                // Waiting for itself it could never resume, and the wait would hold its own
                // record for ever: it ends here instead.
                DebugStringToFileFormat(__FILE__, __LINE__, kLogModeError, instanceID,
                                        "A coroutine cannot wait for itself; it ends.");
                return false;
            }
            if (awaited->m_Waiter == nullptr)
            {
                ++m_RefCount;
                awaited->m_Waiter = this;
                m_Awaited = awaited;
                return false;
            }
            DebugStringToFileFormat(__FILE__, __LINE__, kLogModeLog, instanceID,
                                    "Another coroutine is already waiting for this coroutine!\nCurrently only one "
                                    "coroutine can wait for another coroutine!");
            return false;
        }
    }
    if (IsOfClass(valueClass, core.asyncOperation))
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(NativePointerOf(value));
        // A null or finished operation is not registered and falls through to the one-frame wait
        // below.
        if (operation != nullptr && !operation->IsDone())
        {
            ++m_RefCount;
            if (operation->HasCoroutineCallback())
            {
                TEVRA_LOG_ERROR_OBJECT(instanceID,
                                       "This asynchronous operation is already being yielded from another coroutine. "
                                       "An asynchronous operation can only be yielded once.");
                QueueContinuation(kNextFrameMode, 0.0f);
                return false;
            }
            operation->SetCoroutineCallback(&ContinueFromOperation, &behaviour, this, &Coroutine::Release);
            // An earlier operation stays referenced after its completion, so it is let go of here
            // when a new one replaces it.
            if (m_AsyncOperation != nullptr)
                m_AsyncOperation->Release();
            m_AsyncOperation = operation;
            operation->Retain();
            return false;
        }
    }
    ++m_RefCount;
    QueueContinuation(kNextFrameMode, 0.0f);
    return false;
}

// Consumes one reference on every path: the queued call carries it and drops it through Release,
// or it is released here when nothing can be queued.
void Coroutine::QueueContinuation(int32_t mode, float delay)
{
    if (m_Behaviour == nullptr)
    {
        // Stopped meanwhile (by script code the wait ran): nothing resumes it.
        Release(this);
        return;
    }
    DelayedCallManager* delayed = GetDelayedCallManagerPtr();
    if (delayed == nullptr)
    {
        TEVRA_LOG_ERROR_OBJECT(m_Behaviour->GetInstanceID(),
                               "A coroutine cannot wait without a DelayedCallManager; it ends");
        Release(this);
        return;
    }
    delayed->CallDelayed(&Coroutine::ContinueCoroutine, m_Behaviour->GetInstanceID(), delay, this, 0.0f,
                         &Coroutine::Release, mode);
}

int Coroutine::ContinueCoroutine(Object* object, void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    // Stop clears m_Behaviour, so a continuation that still arrives for a stopped coroutine fails
    // this test and takes no step.
    if (object == nullptr || object != record->m_Behaviour)
    {
        TEVRA_LOG_ERROR_OBJECT(object != nullptr ? object->GetInstanceID() : 0, "Coroutine continue failure");
        return 1;
    }
    return Run(record, nullptr) ? 1 : 0;
}

void Coroutine::Release(void* userData)
{
    Coroutine* record = static_cast<Coroutine*>(userData);
    if (--record->m_RefCount > 0)
        return;
    record->m_Finished = 1;
    // Step clears this link before it resumes a waiter, so a waiter found here belongs to a
    // coroutine that ended early, for instance by an exception. It is not resumed and loses only
    // the reference it held for the wait, which ends it in turn if that was the last.
    if (Coroutine* waiter = record->m_Waiter)
    {
        record->m_Waiter = nullptr;
        waiter->m_Awaited = nullptr;
        Release(waiter);
    }
    if (Coroutine* awaited = record->m_Awaited)
    {
        record->m_Awaited = nullptr;
        awaited->m_Waiter = nullptr;
    }
    record->m_ListNode.RemoveFromList();
    if (AsyncOperation* operation = record->m_AsyncOperation)
    {
        record->m_AsyncOperation = nullptr;
        operation->ClearCoroutineCallback();
        operation->Release();
    }
    record->m_Enumerator.ReleaseAndClear();
    // Without a script object the record is freed now. Otherwise freeing the strong handle leaves
    // that to the object's finalizer, through CleanupCoroutineGC.
    if (record->m_WrapperHandle == 0)
    {
        Free(record);
        return;
    }
    const uint32_t wrapper = record->m_WrapperHandle;
    record->m_WrapperHandle = 0;
    osk::FreeHandle(wrapper);
}

void Coroutine::CleanupCoroutineGC(Coroutine* record)
{
    if (record == nullptr)
        return;
    // Still running: only the script object goes. The handle field is cleared so that
    // WrapForScripts makes a new object if asked later.
    if (record->m_RefCount > 0)
    {
        const uint32_t wrapper = record->m_WrapperHandle;
        record->m_WrapperHandle = 0;
        if (wrapper != 0)
            osk::FreeHandle(wrapper);
        return;
    }
    if (record->m_ListNode.IsInList())
        TEVRA_LOG_ERROR("coroutine->IsInList()");
    Free(record);
}

ScriptingObjectPtr Coroutine::WrapForScripts(Coroutine* record)
{
    if (record == nullptr)
        return SCRIPTING_NULL;
    // The same object is returned as long as the handle lives, so scripts see one coroutine as one
    // object.
    if (record->m_WrapperHandle != 0)
        return osk::GetHandleTarget(record->m_WrapperHandle);
    ScriptingObjectPtr wrapper = Scripting::NewObject(GetCoreScriptingClasses().coroutine);
    if (wrapper == SCRIPTING_NULL)
        return SCRIPTING_NULL;
    *reinterpret_cast<Coroutine**>(reinterpret_cast<char*>(wrapper.Get()) + osk::kObjectHeaderSize) = record;
    record->m_WrapperHandle = osk::NewStrongHandle(wrapper.Get());
    return wrapper;
}

void Coroutine::CancelContinuations(ScriptBehaviour& behaviour, Coroutine* target)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(behaviour.GetInstanceID(), &Coroutine::ContinueCoroutine,
                                   &Coroutine::IsRecordOrNestedIn, target);
}

void Coroutine::Stop(Coroutine* record)
{
    record->m_ListNode.RemoveFromList();
    ScriptBehaviour* behaviour = record->m_Behaviour;
    // Cleared before any cancelling, since a cancelled call drops its reference and may free the
    // record. A step in progress takes the null as the sign to queue nothing more.
    record->m_Behaviour = nullptr;
    if (behaviour == nullptr)
        return;
    if (record->m_Awaited != nullptr)
    {
        // Nested coroutines form a chain in which any queued call belongs to the innermost one.
        // With A waiting on nested B and B on nested C, C is the target; when cancelling drops C's
        // last reference, its Release releases B, and B's releases A. An awaited coroutine that is
        // not nested is not followed, so it keeps running.
        Coroutine* deepest = record;
        while (deepest->m_Awaited != nullptr && deepest->m_Awaited->m_Nested)
            deepest = deepest->m_Awaited;
        CancelContinuations(*behaviour, deepest);
    }
    else if (record->m_AsyncOperation != nullptr)
    {
        // Its completion now only lets go of the record.
        record->m_AsyncOperation->SetOwner(nullptr);
        // The operation may have completed earlier and still be stored, so a call queued since
        // then is cancelled too.
        CancelContinuations(*behaviour, record);
    }
}

bool Coroutine::IsRecordOrNestedIn(void* userData, void* target)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    return record == target || (record->m_Nested && record->m_Waiter == target);
}

bool Coroutine::HasMethodNamed(void* userData, void* name)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    // Nested coroutines are created with a null method, so no name matches them.
    return record->m_Method != nullptr && name != nullptr &&
           std::strcmp(MethodNameOf(record->m_Method), static_cast<const char*>(name)) == 0;
}

bool Coroutine::IsOnEnumerator(void* userData, void* enumerator)
{
    const Coroutine* record = static_cast<const Coroutine*>(userData);
    if (record->m_Enumerator.Resolve().Get() == enumerator)
        return true;
    // A call queued by a nested coroutine also answers to its direct waiter's enumerator, so a
    // search for the outer enumerator finds it.
    return record->m_Nested && record->m_Waiter != nullptr &&
           record->m_Waiter->m_Enumerator.Resolve().Get() == enumerator;
}
