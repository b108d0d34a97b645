#pragma once
// Coroutine: one running coroutine of a script behaviour. A script enumerator is stepped once
// when it starts and again whenever what it yielded says: the next frame (null or anything
// unknown), a number of seconds on the game clock (WaitForSeconds), the next fixed step
// (WaitForFixedUpdate), the end of the frame (WaitForEndOfFrame), the end of another coroutine
// (a yielded enumerator or Coroutine object) or the completion of an asynchronous operation.
//
//   Coroutine* record = nullptr;
//   if (Coroutine::Create(behaviour, enumerator, method, &record) && record != nullptr)
//       return Coroutine::WrapForScripts(record);      // the TevraEngine.Coroutine object
//
// A record is reference counted: one reference for each pending continuation (a queued delayed
// call, an operation's callback, or the registration as waiter of another coroutine) and one
// for the length of each step. It sits in its behaviour's coroutine list, newest first, from its
// creation until it is stopped or its last reference goes; then it frees itself, unless a script
// Coroutine object still names it (that object's finalizer frees it). Main thread only.
#include <cstdint>
#include "Runtime/GameCode/IntrusiveList.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AsyncOperation;
class Object;
class ScriptBehaviour;

class Coroutine
{
public:
    // Starts a coroutine of the behaviour on the enumerator and runs its first step. False when
    // it could not start (logged) or its first step threw. *record is null when the coroutine
    // already ended, else the waiting record.
    static bool Create(ScriptBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                       Coroutine** record);
    // One step (and the steps that follow at once). True when the caller's reference is still to be released; false when the record
    // is already gone. *threw (when given) tells whether the step raised.
    static bool Run(Coroutine* record, bool* threw);
    // The delayed-call continuation: steps the record when the object is its behaviour.
    static int ContinueCoroutine(Object* object, void* record);
    // Drops one reference (the clean-up of every continuation); the last one ends the record.
    static void Release(void* record);
    // From the script Coroutine object's finalizer: forgets the script object, and frees the
    // record when it has ended.
    static void CleanupCoroutineGC(Coroutine* record);
    // The TevraEngine.Coroutine script object of the record (null for null), made on first use.
    static ScriptingObjectPtr WrapForScripts(Coroutine* record);
    // Takes the record out of its behaviour and cancels what would resume it.
    static void Stop(Coroutine* record);

    // Predicates over queued continuations (the record is the call's user data), for cancelling.
    static bool IsRecordOrNestedIn(void* record, void* target);
    static bool HasMethodNamed(void* record, void* name);
    static bool IsOnEnumerator(void* record, void* enumerator);

    ListNode<Coroutine>& GetListNode() { return m_ListNode; }
    ScriptBehaviour* GetBehaviour() const { return m_Behaviour; }
    ScriptingMethodPtr GetMethod() const { return m_Method; }
    ScriptingObjectPtr GetEnumerator() const { return m_Enumerator.Resolve(); }
    int32_t GetRefCount() const { return m_RefCount; }
    bool IsFinished() const { return m_Finished != 0; }
    Coroutine* GetWaiter() const { return m_Waiter; }
    Coroutine* GetAwaited() const { return m_Awaited; }
    bool IsNested() const { return m_Nested != 0; }
    bool HasWrapper() const { return m_WrapperHandle != 0; }

    // Live records (made and not freed): a leak check for tests.
    static int32_t GetLiveCount();

    // Made by Create and freed by the record itself (or its script object's finalizer) only.
    Coroutine();
    ~Coroutine();
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

private:
    // Run's body: one step; again is set when the coroutine is to step once more at once.
    static bool Step(Coroutine* record, bool* threw, bool& again);
    // Reads what the step yielded and arranges the resumption; true when the coroutine is to step
    // again at once (it waited on a coroutine that had already finished), which the caller does
    // in a loop so that many such waits in a row do not deepen the stack.
    bool ProcessCoroutineCurrent();
    // Queues ContinueCoroutine on the behaviour for a reference the caller has already taken.
    void QueueContinuation(int32_t mode, float delay);
    // Cancels the behaviour's queued continuations of this record and of the nested coroutines it
    // waits on.
    static void CancelContinuations(ScriptBehaviour& behaviour, Coroutine* target);
    static void Free(Coroutine* record);

    ListNode<Coroutine> m_ListNode;
    ScriptingGCHandle m_Enumerator;
    // The runtime's strong handle on the script object (0 for none). Once it is freed the object's
    // finalizer may free this record on its own thread at any moment: the handle is let go of as
    // the last touch of the record.
    uint32_t m_WrapperHandle = 0;
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    ScriptBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    uint8_t m_Finished = 0;
    Coroutine* m_Waiter = nullptr;
    Coroutine* m_Awaited = nullptr;
    AsyncOperation* m_AsyncOperation = nullptr;
    uint8_t m_Nested = 0;
};
