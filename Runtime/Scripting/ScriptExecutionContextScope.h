#pragma once
// Code the engine runs on behalf of loading (awake calls) must not see the execution context of
// whoever triggered the load: a synchronization context set on the thread would make script
// awaits started there post their continuations to it. The scope saves the thread's execution
// context and, when a synchronization context is set, clears both of its values; leaving the
// scope restores them (a context set inside the scope is dropped).
//
//   {
//       ScriptExecutionContextScope scope;
//       object->AwakeFromLoad(mode);
//   }
#include <cstdint>

class ScriptExecutionContextScope
{
public:
    ScriptExecutionContextScope();
    ~ScriptExecutionContextScope();
    ScriptExecutionContextScope(const ScriptExecutionContextScope&) = delete;
    ScriptExecutionContextScope& operator=(const ScriptExecutionContextScope&) = delete;

private:
    uint32_t m_SynchronizationContext;
    uint32_t m_ExecutionContext;
};
