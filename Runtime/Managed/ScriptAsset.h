#pragma once
// The asset that names a script class: its class name ("Outer/Inner" for a nested class), the
// namespace of the outermost declaring class, its assembly, an execution order and a hash of
// the class's serialized layout. Behaviours and scriptable objects refer to one through
// "m_Script"; the class itself is found by name through the scripting manager.
//
//   ScriptAsset* script = ...;
//   ScriptingClassPtr klass = script->GetClass(); // null while the class cannot be found
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Managed/TextAsset.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/Hash128.h"

class ScriptAsset : public TextAsset
{
    DECLARE_OBJECT_CLASS(ScriptAsset, TextAsset)

    ScriptAsset(MemLabelId label, ObjectCreationMode mode);
    ~ScriptAsset() override;

    // Sets the text and the three names and clears the properties hash.
    void Init(const core::string& text, const core::string& className, const core::string& namespaze,
              const core::string& assemblyName);

    // The class of (assembly, namespace, class name); null when the scripting manager knows no
    // assembly or the class is not found.
    ScriptingClassPtr GetClass() const;
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.Class", or the class name alone without a namespace.
    core::string GetScriptFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }

private:
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};
