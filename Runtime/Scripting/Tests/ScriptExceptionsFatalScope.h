#pragma once
// Test helper: sets whether escaped script exceptions end the process, and restores the setting.
#include "PlatformDependent/iPhonePlayer/ShellAccessors.h"

class ScriptExceptionsFatalScope
{
public:
    explicit ScriptExceptionsFatalScope(bool fatal) : m_Previous(GetScriptExceptionsAreFatal())
    {
        SetScriptExceptionsAreFatal(fatal);
    }
    ~ScriptExceptionsFatalScope() { SetScriptExceptionsAreFatal(m_Previous); }
    ScriptExceptionsFatalScope(const ScriptExceptionsFatalScope&) = delete;
    ScriptExceptionsFatalScope& operator=(const ScriptExceptionsFatalScope&) = delete;

private:
    bool m_Previous;
};
