#include "Runtime/Scripting/ScriptingThreadAttachScope.h"
#include "Platform/ScriptRuntime/ScriptThread.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Threads/Thread.h"

ScriptingThreadAttachScope::ScriptingThreadAttachScope(ScriptingDomainPtr domain) : m_TempMemScope(true)
{
    if (Thread::IsMainThread() || Scripting::IsThreadAttached())
        return;
    m_Attached = Scripting::AttachThread(domain) != nullptr;
}

ScriptingThreadAttachScope::~ScriptingThreadAttachScope()
{
    if (m_Attached)
        osk::DetachCurrentThread();
}
