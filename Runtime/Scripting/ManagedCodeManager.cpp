#include "Runtime/Scripting/ManagedCodeManager.h"
#define XXH_INLINE_ALL
#include <xxhash.h>
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Managed/ScriptAsset.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
constexpr int16_t kManagedCodeManagerVersion = 3;
constexpr uint32_t kAssemblyNameSeed = 0x8f37154b;

// "Folder/TevraEngine.CoreModule.dll" -> "TevraEngine.CoreModule".
core::string WithoutFolderAndExtension(const core::string& name)
{
    const size_t slash = name.find_last_of('/');
    const size_t start = slash == core::string::npos ? 0 : slash + 1;
    size_t end = name.find_last_of('.');
    if (end == core::string::npos || end < start)
        end = name.size();
    return core::string(name.c_str() + start, end - start, kMemString);
}
} // namespace

uint32_t ManagedCodeManager::AssemblyNameHash::operator()(const core::string& name) const
{
    return XXH32(name.data(), name.size(), kAssemblyNameSeed);
}

ManagedCodeManager::ManagedCodeManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode), m_Scripts(label), m_AssemblyMap(label)
{
    // The context is written on the main thread; a manager made by the loading thread is put in
    // its slot by the loader, or when it wakes.
    if (mode != kCreateObjectFromLoadingThread)
        SetManagerInContext(ManagerContext::kManagedCodeManager, this);
}

ManagedCodeManager::~ManagedCodeManager()
{
    m_BeingDestroyed = true;
    SetStackTraceCallback(nullptr);
    m_CommonScriptingClasses.Cleanup();
}

void ManagedCodeManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types)
{
    m_AssemblyNames = names;
    m_AssemblyTypes = types;
}

void ManagedCodeManager::AddAssemblyName(const core::string& name, int index)
{
    // A key already present keeps its first index.
    if (m_AssemblyMap.find(name) == m_AssemblyMap.end())
        m_AssemblyMap.insert(name, index);
}

int ManagedCodeManager::FindAssemblyIndex(const char* assemblyFile) const
{
    if (assemblyFile == nullptr)
        return -1;
    auto it = m_AssemblyMap.find(core::string(assemblyFile, kMemTempAlloc));
    return it != m_AssemblyMap.end() ? it->second : -1;
}

void ManagedCodeManager::LoadAssemblies()
{
    m_AssemblyImages.clear();
    m_AssemblyImages.resize_initialized(m_AssemblyNames.size(), nullptr, true);
    m_AssemblyMap.clear();
    osk::Domain* domain = osk::GetRootDomain();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const core::string& name = m_AssemblyNames[i];
        if (name.empty())
            continue;
        ScriptingImagePtr image = osk::OpenAssembly(domain, name.c_str());
        m_AssemblyImages[i] = image;
        if (image == nullptr)
            continue;
        AddAssemblyName(name, static_cast<int>(i));
        AddAssemblyName(WithoutFolderAndExtension(name), static_cast<int>(i));
    }

    // The script side's start-up: the main thread's synchronization context, then its handler of
    // unhandled exceptions. The first is the core class record's entry, looked up here without
    // building the record, which is built (and reports what is missing) right after loading.
    if (ScriptingMethodPtr initialize =
            Scripting::GetOptionalMethod("TevraEngine.CoreModule.dll", "TevraEngine", "TevraSynchronizationContext",
                                         "InitializeSynchronizationContext"))
        ScriptingInvocation(initialize).Invoke();
    if (ScriptingMethodPtr registerCatcher = Scripting::GetOptionalMethod(
            "TevraEngine.dll", "TevraEngine", "UnhandledExceptionHandler", "RegisterUECatcher"))
        ScriptingInvocation(registerCatcher).Invoke();
}

void ManagedCodeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Without a running runtime, or without an assembly to load (a manager made from code before
    // its table is filled), there is nothing to find.
    if (!osk::IsInitialized() || m_AssemblyNames.empty())
        return;
    // Lookups made while the classes are built go through the manager of slot 5.
    if (GetManagerFromContext(ManagerContext::kManagedCodeManager) != this)
        SetManagerInContext(ManagerContext::kManagedCodeManager, this);
    LoadAssemblies();
    m_CommonScriptingClasses.Cleanup();
    m_CommonScriptingClasses.Init();
    // Stack traces name files relative to the project folder.
    if (ScriptingMethodPtr setProjectFolder = GetCoreScriptingClasses().stackTraceUtilitySetProjectFolder)
    {
        core::string folder = GetCurrentDirectory();
        if (!folder.empty())
            folder += "/";
        ScriptingInvocation invocation(setProjectFolder);
        invocation.AddString(folder);
        invocation.Invoke();
    }
    RebuildNativeTypeTables();
    SetStackTraceCallback(&Scripting::LogStackTraceCallback);
    GlobalCallbacks::Get().scriptingAssembliesLoaded.Invoke();
}

template <class TransferFunction>
void ManagedCodeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (requires { transfer.SetVersion(kManagedCodeManagerVersion); })
        transfer.SetVersion(kManagedCodeManagerVersion);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Align();
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
    transfer.Align();
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
    {
        // Stored lists may be unsorted or repeat an entry, and remapping can make two entries
        // equal: lookups rely on a sorted list without duplicates.
        SortAndDeduplicateScripts(m_Scripts);
    }
    if constexpr (TransferFunction::IsReading())
    {
        // A table with fewer type words than names gives the missing assemblies the word 0:
        // they are loaded, but not searched through the first assembly.
        if (m_AssemblyTypes.size() < m_AssemblyNames.size())
            m_AssemblyTypes.resize_initialized(m_AssemblyNames.size(), 0, true);
    }
}

IMPLEMENT_OBJECT_CLASS(ManagedCodeManager, kClassIDManagedCodeManager, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(ManagedCodeManager)

ManagedCodeManager* GetManagedCodeManagerPtr()
{
    return static_cast<ManagedCodeManager*>(GetManagerFromContext(ManagerContext::kManagedCodeManager));
}

ManagedCodeManager& GetManagedCodeManager()
{
    return *GetManagedCodeManagerPtr();
}
