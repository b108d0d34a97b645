#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Platform/ScriptRuntime/GCHandles.h"

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    ReleaseAndClear();
    m_Kind = kind;
    if (object == nullptr || kind == kGCHandleNone)
        return;
    if (kind == kGCHandleWeak)
    {
        m_Handle = osk::NewWeakHandle(object.Get());
        return;
    }
    m_Handle = osk::NewStrongHandle(object.Get());
    m_Cached = object;
}

void ScriptingGCHandle::Release()
{
    if (m_Handle == kInvalidHandle)
        return;
    osk::FreeHandle(static_cast<uint32_t>(m_Handle));
    // The runtime reuses handle numbers: a number kept after the free would release whichever
    // handle gets it next, and a cached object no handle holds may be collected at any time.
    m_Handle = kInvalidHandle;
    m_Cached = nullptr;
}

void ScriptingGCHandle::ReleaseAndClear()
{
    Release();
    m_Handle = kInvalidHandle;
    m_Kind = kGCHandleNone;
    m_Cached = nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Kind == kGCHandleStrong && m_Cached != nullptr)
        return m_Cached;
    return ResolveTarget(m_Handle);
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(int64_t handle)
{
    if (handle == kInvalidHandle || handle <= 0 || handle > UINT32_MAX)
        return nullptr;
    return osk::GetHandleTarget(static_cast<uint32_t>(handle));
}

uint32_t ScriptingGCHandle::GetLiveHandleCount()
{
    return osk::GetLiveHandleCount();
}
