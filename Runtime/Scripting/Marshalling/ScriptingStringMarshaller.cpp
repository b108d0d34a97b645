#include "Runtime/Scripting/Marshalling/ScriptingStringMarshaller.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"

ScriptingStringMarshaller::ScriptingStringMarshaller() : m_Marshalled(false), m_String(kMemString) {}

void ScriptingStringMarshaller::Init(ScriptingStringPtr string)
{
    m_String.clear();
    m_Marshalled = false;
    m_ScriptingString = string;
}

void ScriptingStringMarshaller::EnsureMarshalled()
{
    if (m_Marshalled)
        return;
    m_Marshalled = true;
    if (m_ScriptingString != nullptr)
        m_String = Scripting::ScriptingStringToCoreString(m_ScriptingString);
}

const core::string& ScriptingStringMarshaller::GetString()
{
    EnsureMarshalled();
    return m_String;
}
