#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Containers/HashMap.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Handle values and the objects they name, until the scripting runtime keeps them.
struct HandleTable
{
    explicit HandleTable(MemLabelId label) : targets(label) {}
    Mutex mutex;
    core::hash_map<int64_t, ScriptingObjectPtr> targets;
    int64_t nextHandle = 1;
};
RuntimeStatic<HandleTable> s_Handles(kMemScripting, 16, "Scripting", "GCHandles");
} // namespace

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind)
{
    ReleaseAndClear();
    if (object == nullptr || kind == kGCHandleNone)
        return;
    HandleTable& table = *s_Handles;
    Mutex::AutoLock lock(table.mutex);
    m_Handle = table.nextHandle++;
    table.targets.insert(m_Handle, object);
    m_Kind = kind;
    m_Cached = kind == kGCHandleStrong ? object : nullptr;
}

void ScriptingGCHandle::ReleaseAndClear()
{
    if (m_Handle != kInvalidHandle)
    {
        HandleTable& table = *s_Handles;
        Mutex::AutoLock lock(table.mutex);
        table.targets.erase(m_Handle);
    }
    m_Handle = kInvalidHandle;
    m_Kind = kGCHandleNone;
    m_Cached = nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Kind == kGCHandleStrong)
        return m_Cached;
    return ResolveTarget(m_Handle);
}

ScriptingObjectPtr ScriptingGCHandle::ResolveTarget(int64_t handle)
{
    if (handle == kInvalidHandle || !s_Handles.IsCreated())
        return nullptr;
    HandleTable& table = *s_Handles;
    Mutex::AutoLock lock(table.mutex);
    auto found = table.targets.find(handle);
    return found != table.targets.end() ? found->second : nullptr;
}

uint32_t ScriptingGCHandle::GetLiveHandleCount()
{
    if (!s_Handles.IsCreated())
        return 0;
    HandleTable& table = *s_Handles;
    Mutex::AutoLock lock(table.mutex);
    return static_cast<uint32_t>(table.targets.size());
}
