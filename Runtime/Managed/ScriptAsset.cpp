#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Managed/ScriptAssetCache.h"
#include "Runtime/Managed/ScriptBehaviourMessages.h"
#include "Runtime/Managed/ScriptList.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr int16_t kScriptAssetVersion = 5;
} // namespace

ScriptAsset::ScriptAsset(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(label), m_Namespace(label), m_AssemblyName(label)
{
}

ScriptAsset::~ScriptAsset()
{
    // Normally released before deletion; an object deleted without that still lets go.
    ScriptAssetCache::Release(m_ScriptCache.exchange(nullptr));
}

void ScriptAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Always on the main thread: building a cache consults the attribute manager and runs the
    // cache-created callbacks, which are not made for the loading thread.
    Renew();
}

void ScriptAsset::CleanupBeforeDestroy()
{
    ScriptAssetCache::Release(m_ScriptCache.exchange(nullptr));
    Super::CleanupBeforeDestroy();
}

void ScriptAsset::Renew()
{
    ProfilerMarkerScope marker(GetScriptAssetRenewMarker());
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return;
    // The new cache is taken before the old one goes: were this script the old cache's last
    // holder, releasing first would free the class's record and build it again, reporting its
    // script errors a second time.
    // The cache is retained before it is published, so a reader never sees a record it could
    // outlive.
    ScriptAssetCache* cache = ScriptAssetCache::GetOrCreate(GetClass(), this, m_ExecutionOrder);
    ScriptAssetCache::Retain(cache);
    ScriptAssetCache* previous = m_ScriptCache.exchange(cache, std::memory_order_acq_rel);
    ScriptAssetCache::Release(previous);
}

void ScriptAsset::InitFromClass(ScriptingClassPtr klass)
{
    core::string path(GetMemoryLabel());
    ScriptingClassPtr outermost = klass;
    for (ScriptingClassPtr current = klass; current != nullptr; current = Scripting::GetDeclaringClass(current))
    {
        outermost = current;
        const char* name = Scripting::GetClassName(current);
        core::string part(name != nullptr ? name : "");
        if (!path.empty())
            part += "/";
        path.insert(0, part.c_str(), part.size());
    }
    const char* namespaze = Scripting::GetClassNamespace(outermost);
    const char* assembly = Scripting::GetClassAssemblyName(klass);
    Init(core::string(), path, core::string(namespaze != nullptr ? namespaze : ""),
         core::string(assembly != nullptr ? assembly : ""));
}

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

ScriptAsset* CreateScriptAssetForClass(ScriptingClassPtr klass)
{
    ScriptAsset* script = NewObjectUnregistered<ScriptAsset>(kMemBaseObject);
    Object::AllocateInstanceIDAndRegister(script);
    script->Reset();
    script->InitFromClass(klass);
    if (ManagedCodeManager* manager = GetManagedCodeManagerPtr())
        AddScriptToManager(manager->GetScripts(), *script);
    script->AwakeFromLoad(kAwakeFromLoadFromCode);
    return script;
}

IMPLEMENT_OBJECT_CLASS(ScriptAsset, kClassIDScriptAsset, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ScriptAsset)
