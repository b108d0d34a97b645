/*
 * Loads the XR plug-ins of one folder, keeps track of what they add and tears it down again.
 * LoadPlugins opens each library, records it and calls its load entry; meanwhile m_LoadingLibrary
 * names that library, so AddInputSubsystemInstance can tie a new instance to it. Teardown needs
 * DestroyInstances first, then Shutdown, because instances hold plain pointers into the records
 * that Shutdown deletes. Descriptors are kept until the manager itself is destroyed.
 */
#include "Modules/XR/XRSubsystemManager.h"
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include "Modules/XR/Subsystems/Input/XRInputRegistry.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Scripting/ManagedCodeManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Oskrel/ScriptingApi_Oskrel.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRSubsystemManager, true> s_Manager(kMemVR, alignof(XRSubsystemManager), "XR", "XRSubsystemManager");

typedef void (*XRPluginEntry)(PluginInterfaceTable* interfaces);

const char kLoadEntry[] = "XRSDKPluginLoad";
const char kUnloadEntry[] = "XRSDKPluginUnload";

// The plug-in's own shutdown, called once its subsystems are stopped.
class XRPluginUnloadProvider : public XRSubsystemProvider
{
public:
    explicit XRPluginUnloadProvider(XRPluginEntry entry) : m_Entry(entry) {}
    void Shutdown() override
    {
        if (m_Entry != nullptr)
            m_Entry(GetPluginInterfaceRegistry());
        // Cleared after the call, so a second Shutdown does not run the plug-in's unload entry
        // again.
        m_Entry = nullptr;
    }

private:
    XRPluginEntry m_Entry;
};

// Stopping an input subsystem disconnects its devices and frees its index in the registry.
class XRInputSubsystemInstance : public XRSubsystemInstance
{
public:
    explicit XRInputSubsystemInstance(uint32_t index) : m_Index(index) {}
    void Stop() override
    {
        // When the registry does not exist there is nothing to remove, and stopping must not
        // create it.
        if (XRInputRegistry* registry = XRInputRegistry::GetIfCreated())
            registry->RemoveSubsystem(m_Index);
    }

private:
    uint32_t m_Index;
};

// The script side's static clean-up methods; skipped when the scripts do not have them.
void CallScriptCleanup(const char* className, const char* methodName)
{
    if (GetManagedCodeManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr method = Scripting::GetMethodFromName("TevraEngine.XRModule.dll", "TevraEngine", className, methodName);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    // Received but not examined: teardown goes on whether or not the script method threw.
    ScriptingExceptionPtr exception = SCRIPTING_NULL;
    invocation.Invoke(&exception);
}

// The names of the regular "*.so" files of the folder, in order; links and other entries are
// left out, so that nothing outside the folder is reached through it.
std::vector<std::string> ListPluginFiles(const core::string& folder)
{
    std::vector<std::string> names;
    DIR* directory = opendir(folder.c_str());
    // A folder that cannot be opened counts as one without plug-ins.
    if (directory == nullptr)
        return names;
    // Belongs to the directory stream, and closedir closes it, so it must not be closed
    // separately.
    const int descriptor = dirfd(directory);
    while (dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        // The leading-dot test also drops "." and "..". The length test must precede compare: for
        // "ab", size() - 3 would wrap round to a huge position and compare would throw. The
        // shortest accepted form is "a.so".
        if (name.empty() || name[0] == '.' || name.size() < 4 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        struct stat info;
        // Looks the name up relative to the open directory. With AT_SYMLINK_NOFOLLOW a link is
        // reported as a link, so S_ISREG refuses it even when its target is a regular file.
        if (fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        names.push_back(name);
    }
    closedir(directory);
    // readdir promises no order; sorting gives the same load order on each run. The order is by
    // byte, so "B.so" comes before "a.so".
    std::sort(names.begin(), names.end());
    return names;
}
} // namespace

// Only forgets the pointers. Deleting a record therefore does not unload its library.
XRLibrary::~XRLibrary()
{
    handle = nullptr;
    unloadEntry = nullptr;
}

core::string GetXRPluginFolder()
{
    const core::string plugins = GetPluginFolder();
    // An empty result means there is no folder, and LoadPlugins stops on it.
    if (plugins.empty())
        return plugins;
    return AppendPathName(core::string_ref(plugins), core::string_ref("XR"));
}

XRSubsystemManager::XRSubsystemManager()
    : m_Libraries(kMemVR), m_Descriptors(kMemVR), m_Systems(kMemVR), m_Providers(kMemVR), m_Instances(kMemVR)
{
}

XRSubsystemManager::~XRSubsystemManager()
{
    // Repeats the module's cleanup order. If that has already run, the lists are empty and only
    // the script clean-up calls are made again. Descriptors go last, after the instances and
    // providers.
    DestroyInstances();
    Shutdown();
    for (XRSubsystemDescriptorBase* descriptor : m_Descriptors)
        TEVRA_DELETE(descriptor, kMemVR);
    m_Descriptors.clear();
}

XRSubsystemManager& XRSubsystemManager::Get()
{
    return *s_Manager.Get();
}

XRSubsystemManager* XRSubsystemManager::GetIfCreated()
{
    return s_Manager.GetIfCreated();
}

size_t XRSubsystemManager::LoadPlugins()
{
    const core::string folder = GetXRPluginFolder();
    if (folder.empty())
        return 0;
    size_t loaded = 0;
    for (const std::string& name : ListPluginFiles(folder))
    {
        // Makes a repeated call load only what is new: with "a.so" recorded and "b.so" added to
        // the folder, the second call loads "b.so" and returns 1.
        const bool known = std::any_of(m_Libraries.begin(), m_Libraries.end(), [&](const XRPluginLibraryRecord* record) {
            return name == record->name.c_str();
        });
        if (known)
            continue;
        // Opened by its place in the plug-in folder, which the loader checks stays inside it.
        const core::string path = AppendPathName(core::string_ref(folder), core::string_ref(name.c_str()));
        void* handle = LoadPluginLibrary(path.c_str(), true);
        // One library that fails to open does not keep the others from loading.
        if (handle == nullptr)
            continue;
        XRPluginEntry load = reinterpret_cast<XRPluginEntry>(FindPluginFunction(handle, kLoadEntry));
        if (load == nullptr)
        {
            TEVRA_LOG_WARNING("XR: %s has no entry point %s and was not loaded", path.c_str(), kLoadEntry);
            UnloadPluginLibrary(handle);
            continue;
        }
        // Optional, unlike the load entry: without it the plug-in is still loaded but gets no
        // unload provider.
        void* unload = FindPluginFunction(handle, kUnloadEntry);
        XRPluginLibraryRecord* record = TEVRA_NEW(XRPluginLibraryRecord, kMemVR)();
        record->name = name.c_str();
        record->path = path;
        record->loadEntry = kLoadEntry;
        record->unloadEntry = unload != nullptr ? kUnloadEntry : "";
        record->library.handle = handle;
        record->library.unloadEntry = unload;
        m_Libraries.push_back(record);
        if (unload != nullptr)
            m_Providers.push_back(TEVRA_NEW(XRPluginUnloadProvider, kMemVR)(reinterpret_cast<XRPluginEntry>(unload)));
        // Points into a separately allocated record, so it stays valid when m_Libraries grows. It
        // is set only around the load call; an instance added at another time gets a null library.
        m_LoadingLibrary = &record->library;
        load(GetPluginInterfaceRegistry());
        m_LoadingLibrary = nullptr;
        // Counts load entries that were called; they return nothing, so a plug-in cannot report
        // failure here.
        ++loaded;
    }
    // Once set, it stays set when a later call finds nothing new; Shutdown resets it.
    m_Started = m_Started || loaded != 0;
    return loaded;
}

void XRSubsystemManager::AddInputSubsystemInstance(uint32_t registryIndex)
{
    // The manager owns the instance until DestroyInstances deletes it.
    XRSubsystemInstance* instance = TEVRA_NEW(XRInputSubsystemInstance, kMemVR)(registryIndex);
    instance->library = m_LoadingLibrary;
    m_Instances.push_back(instance);
}

void XRSubsystemManager::DestroyInstances()
{
    CallScriptCleanup("Internal_SubsystemInstances", "Internal_ClearManagedInstances");
    // A pass of its own, so that all instances are stopped before the first one is deleted.
    for (XRSubsystemInstance* instance : m_Instances)
        instance->Stop();
    for (XRSubsystemInstance* instance : m_Instances)
    {
        // Writes into the library record, which must therefore still exist. Several instances may
        // share one library; clearing its handle again changes nothing.
        if (instance->library != nullptr)
            instance->library->handle = nullptr;
        TEVRA_DELETE(instance, kMemVR);
    }
    m_Instances.clear();
}

void XRSubsystemManager::Shutdown()
{
    m_Started = false;
    // Calls the unload entries in the order the plug-ins were loaded, while their library records
    // still exist.
    for (XRSubsystemProvider* provider : m_Providers)
        provider->Shutdown();
    for (XRPluginLibraryRecord* record : m_Libraries)
        TEVRA_DELETE(record, kMemVR);
    // With the names forgotten, a later LoadPlugins takes the same files again.
    m_Libraries.clear();
    for (XRSubsystemSystem* system : m_Systems)
        TEVRA_DELETE(system, kMemVR);
    m_Systems.clear();
    for (XRSubsystemProvider* provider : m_Providers)
        TEVRA_DELETE(provider, kMemVR);
    m_Providers.clear();
    CallScriptCleanup("Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors");
}
