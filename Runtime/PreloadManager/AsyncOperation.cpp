#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/CoreScriptMethods.h"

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
