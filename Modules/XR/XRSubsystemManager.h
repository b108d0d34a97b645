#pragma once
// The XR subsystem manager: the XR plug-in libraries it loaded, and the descriptors, systems,
// lifecycle providers and subsystem instances that come with them.
//
// Plug-ins are shared libraries in the bundle's XR plug-in folder ("<bundle>/Plugins/XR"), and
// only there: LoadPlugins opens each regular "*.so" file of that folder (in name order) and calls
// its entry point
//
//   extern "C" void XRSDKPluginLoad(PluginInterfaceTable* interfaces);
//
// with the plug-in interface registry, through which it reaches the XR tables (input subsystems,
// statistics, tracing). A library may also export XRSDKPluginUnload (same signature), which the
// manager's shutdown calls once its subsystems are stopped. Libraries stay loaded. Main thread.
#include <cstddef>
#include <cstdint>
#include <map>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

// A loaded plug-in library: its handle and the unload entry (either may be null). The library is
// never closed by the record.
class XRLibrary
{
public:
    XRLibrary() = default;
    ~XRLibrary();
    XRLibrary(const XRLibrary&) = delete;
    XRLibrary& operator=(const XRLibrary&) = delete;

    void* handle = nullptr;
    void* unloadEntry = nullptr;
};

struct XRPluginLibraryRecord
{
    core::string name;        // the file name
    core::string path;        // as opened, inside the plug-in folder
    core::string loadEntry;   // the entry point called
    core::string unloadEntry; // empty when the library has none
    XRLibrary library;
    std::map<core::string, core::string> metadata;
};

class XRSubsystemDescriptorBase
{
public:
    virtual ~XRSubsystemDescriptorBase() = default;
};

class XRSubsystemSystem
{
public:
    virtual ~XRSubsystemSystem() = default;
};

class XRSubsystemProvider
{
public:
    virtual ~XRSubsystemProvider() = default;
    virtual void Shutdown() = 0;
};

class XRSubsystemInstance
{
public:
    virtual ~XRSubsystemInstance() = default;
    virtual void Stop() = 0;
    // The library of the plug-in that made the instance (null for the engine's own).
    XRLibrary* library = nullptr;
};

class XRSubsystemManager
{
public:
    XRSubsystemManager();
    ~XRSubsystemManager();
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;

    static XRSubsystemManager& Get();
    static XRSubsystemManager* GetIfCreated();

    // Loads the plug-ins of the XR plug-in folder that are not loaded yet; returns how many it
    // loaded now. A folder that does not exist holds none.
    size_t LoadPlugins();
    // The instance that stops an input subsystem a plug-in registered (index in the registry).
    void AddInputSubsystemInstance(uint32_t registryIndex);

    // Stops and destroys the instances (the script side is told first).
    void DestroyInstances();
    // Shuts the providers down and lets go of the libraries' records and the systems (the script
    // side is told last).
    void Shutdown();

    bool IsStarted() const { return m_Started; }
    const dynamic_array<XRPluginLibraryRecord*>& GetLibraries() const { return m_Libraries; }
    const dynamic_array<XRSubsystemInstance*>& GetInstances() const { return m_Instances; }

private:
    dynamic_array<XRPluginLibraryRecord*> m_Libraries;
    dynamic_array<XRSubsystemDescriptorBase*> m_Descriptors;
    dynamic_array<XRSubsystemSystem*> m_Systems;
    dynamic_array<XRSubsystemProvider*> m_Providers;
    dynamic_array<XRSubsystemInstance*> m_Instances;
    XRLibrary* m_LoadingLibrary = nullptr;
    bool m_Started = false;
};

// "<bundle>/Plugins/XR"; empty without a bundle.
core::string GetXRPluginFolder();
