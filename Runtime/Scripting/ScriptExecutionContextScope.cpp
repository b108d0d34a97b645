#include "Runtime/Scripting/ScriptExecutionContextScope.h"
#include "Platform/ScriptRuntime/GCHandles.h"
#include "Platform/ScriptRuntime/ScriptThread.h"

ScriptExecutionContextScope::ScriptExecutionContextScope()
{
    osk::ExecutionContext& context = osk::CurrentExecutionContext();
    m_SynchronizationContext = context.synchronizationContext;
    m_ExecutionContext = context.executionContext;
    if (context.synchronizationContext != osk::kNoHandle)
        context = osk::ExecutionContext{};
}

ScriptExecutionContextScope::~ScriptExecutionContextScope()
{
    osk::ExecutionContext& context = osk::CurrentExecutionContext();
    // The saved handles were taken out of the slots, never freed; a handle set inside the scope
    // belongs to no one once the saved one is back.
    if (context.synchronizationContext != m_SynchronizationContext)
        osk::FreeHandle(context.synchronizationContext);
    if (context.executionContext != m_ExecutionContext)
        osk::FreeHandle(context.executionContext);
    context.synchronizationContext = m_SynchronizationContext;
    context.executionContext = m_ExecutionContext;
}
