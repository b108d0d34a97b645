#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr int16_t kScriptAssetVersion = 5;
}

ScriptAsset::ScriptAsset(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(label), m_Namespace(label), m_AssemblyName(label)
{
}

ScriptAsset::~ScriptAsset() = default;

void ScriptAsset::Init(const core::string& text, const core::string& className, const core::string& namespaze,
                       const core::string& assemblyName)
{
    SetScript(text);
    m_ClassName = className;
    m_Namespace = namespaze;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = Hash128();
}

ScriptingClassPtr ScriptAsset::GetClass() const
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return nullptr;
    return Scripting::GetOptionalClass(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
}

core::string ScriptAsset::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    core::string name(m_Namespace);
    name += ".";
    name += m_ClassName;
    return name;
}

// Every transfer carries all five fields, the assembly name last, so that whatever one writer
// produces every reader takes back; the safe reader keeps the assembly name as it is when
// the stored data has none.
template <class TransferFunction>
void ScriptAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kScriptAssetVersion); })
        transfer.SetVersion(kScriptAssetVersion);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
}

IMPLEMENT_OBJECT_CLASS(ScriptAsset, kClassIDScriptAsset, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ScriptAsset)
