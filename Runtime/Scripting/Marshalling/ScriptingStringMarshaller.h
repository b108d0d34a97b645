#pragma once
// How an internal-call body receives a script string: the reference is kept, and the UTF-16 text
// is converted to UTF-8 only when the body first needs it, at most once.
//
//   ScriptingStringMarshaller name;
//   name.Init(nameArgument);
//   const char* text = name.IsNull() ? nullptr : name.GetUtf8();   // optional text
//   core::string required = name.GetString();                      // null gives ""
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingStringMarshaller
{
public:
    ScriptingStringMarshaller();

    // Empties the engine string, clears the converted flag and keeps the reference.
    void Init(ScriptingStringPtr string);
    // Converts once; a null reference leaves the engine string empty.
    void EnsureMarshalled();

    bool IsNull() const { return m_ScriptingString == nullptr; }
    bool IsMarshalled() const { return m_Marshalled; }
    // The text (converted on first use); "" for a null reference.
    const core::string& GetString();
    const char* GetUtf8() { return GetString().c_str(); }
    // Null for a null reference, else the text: the optional-text form.
    const char* GetUtf8OrNull() { return IsNull() ? nullptr : GetUtf8(); }

private:
    bool m_Marshalled;
    core::string m_String;
    ScriptingStringPtr m_ScriptingString;
};
