#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/CoreScriptMethods.h"
#include "Runtime/Threads/Thread.h"

namespace
{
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
        // The coroutine's owner may have been destroyed while the operation ran: then the
        // coroutine is not resumed, but what it holds is still let go.
        Object* owner = PPtrToObject(m_OwnerInstanceID);
        if (owner != nullptr)
            m_CoroutineCallback(owner, m_UserData);
        if (m_ReleaseCallback != nullptr)
            m_ReleaseCallback(m_UserData);
        m_CoroutineCallback = nullptr;
        m_ReleaseCallback = nullptr;
        m_UserData = nullptr;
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

void AsyncOperation::ReleaseFromScripts(AsyncOperation* operation)
{
    if (operation == nullptr)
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
