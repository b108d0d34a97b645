#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/Threads/Thread.h"

// The runtime is reached directly: loading (below the scripting host) attaches its thread too.
ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain) : m_TempMemScope(true)
{
    if (domain == nullptr || Thread::IsMainThread() || osk::CurrentThread() != nullptr)
        return;
    m_Attached = osk::AttachCurrentThread(domain) != nullptr;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Attached)
        osk::DetachCurrentThread();
}
