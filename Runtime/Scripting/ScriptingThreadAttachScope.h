#pragma once
// How an engine thread other than the main thread enters script code: the scope opens a
// temporary marshalling scope and, when the thread has no runtime thread yet, attaches it to the
// domain so that the collector scans its stack.
//
//   ScriptingThreadAttachScope attach(Scripting::GetDomain());
//   ScriptingInvocation(callback).Invoke();
//
// The scope that attached the thread detaches it again when it ends: a thread must not leave
// the runtime's thread list behind when it exits (the collector would stop and scan a thread
// that no longer exists). Scopes nest; inner ones only add a marshalling scope. Without a domain
// (no scripting runtime is running) nothing is attached.
#include "Runtime/Scripting/Marshalling/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingThreadAttachScope
{
public:
    explicit ScriptingThreadAttachScope(ScriptingDomainPtr domain);
    ~ScriptingThreadAttachScope();
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

    // Whether this scope attached the calling thread.
    bool AttachedThread() const { return m_Attached; }

private:
    ManagedTempMemScope m_TempMemScope;
    bool m_Attached = false;
};
