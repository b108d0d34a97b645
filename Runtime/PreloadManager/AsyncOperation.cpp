#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// The operations whose references script objects hold. Looked up by address only, so that a
// release of an operation that is gone already is recognised without touching it.
Mutex s_ScriptHeldMutex;
dynamic_array<AsyncOperation*> s_ScriptHeld(kMemDynamicArray);

bool TakeScriptHold(AsyncOperation* operation)
{
    Mutex::AutoLock lock(s_ScriptHeldMutex);
    for (size_t i = 0; i < s_ScriptHeld.size(); ++i)
    {
        if (s_ScriptHeld[i] == operation)
        {
            s_ScriptHeld[i] = s_ScriptHeld.back();
            s_ScriptHeld.pop_back();
            return true;
        }
    }
    return false;
}

// Releases queued by other threads, newest first. A lock-free stack: the finaliser thread pushes
// without allocating or blocking, and the main thread takes the whole stack at once.
std::atomic<AsyncOperation*> s_PendingScriptReleases{nullptr};

void FinishScriptRelease(AsyncOperation* operation)
{
    operation->ReleaseScriptObject();
    operation->Release();
}
} // namespace

AsyncOperation::AsyncOperation(MemLabelId label) : ThreadSharedObject<AsyncOperation>(label) {}

AsyncOperation::~AsyncOperation()
{
    ReleaseScriptObject();
}

int AsyncOperation::GetPriority() const
{
    return 0;
}

void AsyncOperation::SetPriority(int) {}

bool AsyncOperation::GetAllowSceneActivation() const
{
    return true;
}

void AsyncOperation::SetAllowSceneActivation(bool) {}

void AsyncOperation::InvokeCompletion()
{
    if (m_CoroutineCallback != nullptr)
    {
        // The callbacks are taken off the operation before they run: the release may end the
        // coroutine, whose clean-up clears this operation's callback, which must not release it
        // a second time.
        const CoroutineCallback callback = m_CoroutineCallback;
        const ReleaseCallback release = m_ReleaseCallback;
        void* const userData = m_UserData;
        m_CoroutineCallback = nullptr;
        m_ReleaseCallback = nullptr;
        m_UserData = nullptr;
        // The coroutine's owner may have been destroyed while the operation ran: then the
        // coroutine is not resumed, but what it holds is still let go.
        Object* owner = PPtrToObject(m_OwnerInstanceID);
        if (owner != nullptr)
            callback(owner, userData);
        if (release != nullptr)
            release(userData);
    }
    if (m_ScriptObject.HasTarget())
    {
        ScriptingObjectPtr object = m_ScriptObject.Resolve();
        if (object != nullptr)
            InvokeAsyncOperationCompletionEvent(object);
        ReleaseScriptObject();
    }
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData,
                                          ReleaseCallback releaseCallback)
{
    m_CoroutineCallback = callback;
    m_OwnerInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    m_UserData = userData;
    m_ReleaseCallback = releaseCallback;
}

void AsyncOperation::ClearCoroutineCallback()
{
    if (m_CoroutineCallback == nullptr)
        return;
    if (m_ReleaseCallback != nullptr)
        m_ReleaseCallback(m_UserData);
    m_CoroutineCallback = nullptr;
    m_ReleaseCallback = nullptr;
    m_UserData = nullptr;
}

void AsyncOperation::SetOwner(Object* owner)
{
    m_OwnerInstanceID = owner != nullptr ? owner->GetInstanceID() : 0;
}

void AsyncOperation::SetScriptObject(ScriptingObjectPtr object)
{
    m_ScriptObject.AcquireStrong(object);
}

void AsyncOperation::ReleaseScriptObject()
{
    if (m_ScriptObject.HasTarget())
        m_ScriptObject.ReleaseAndClear();
}

void AsyncOperation::HoldForScripts(AsyncOperation* operation)
{
    if (operation == nullptr)
        return;
    Mutex::AutoLock lock(s_ScriptHeldMutex);
    s_ScriptHeld.push_back(operation);
}

void AsyncOperation::ReleaseFromScripts(AsyncOperation* operation)
{
    if (operation == nullptr || !TakeScriptHold(operation))
        return;
    if (Thread::IsMainThread())
    {
        FinishScriptRelease(operation);
        return;
    }
    AsyncOperation* head = s_PendingScriptReleases.load(std::memory_order_relaxed);
    do
        operation->m_NextPendingRelease = head;
    while (!s_PendingScriptReleases.compare_exchange_weak(head, operation, std::memory_order_release,
                                                          std::memory_order_relaxed));
}

int AsyncOperation::ProcessPendingScriptReleases()
{
    AsyncOperation* operation = s_PendingScriptReleases.exchange(nullptr, std::memory_order_acquire);
    int count = 0;
    while (operation != nullptr)
    {
        AsyncOperation* next = operation->m_NextPendingRelease;
        operation->m_NextPendingRelease = nullptr;
        FinishScriptRelease(operation);
        operation = next;
        ++count;
    }
    return count;
}

int AsyncOperation::ReleaseScriptHeldOperations()
{
    dynamic_array<AsyncOperation*> held(kMemDynamicArray);
    {
        Mutex::AutoLock lock(s_ScriptHeldMutex);
        held.swap(s_ScriptHeld);
    }
    for (AsyncOperation* operation : held)
        FinishScriptRelease(operation);
    return static_cast<int>(held.size()) + ProcessPendingScriptReleases();
}
