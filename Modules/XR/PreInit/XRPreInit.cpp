/*
 * Holds the provider an XR plug-in registers before the graphics device exists and answers the
 * four pre-init queries from it, or with fixed defaults where the matching function is null.
 * Constructing the singleton puts RunXRPreInit in the callback list for device creation. That step
 * files the registration table, then loads the library named in the boot options and calls its
 * entry point, which can reach SetProvider through the table. One mutex guards the provider for
 * the setter and the queries.
 */
#include "Modules/XR/PreInit/XRPreInit.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/PluginInterface/PluginInterfaceRegistry.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<XRPreInit, true> s_PreInit(kMemVR, alignof(XRPreInit), "XR", "XRPreInit");
IXRPreInit* s_Instance = nullptr;

typedef void (*XRSDKPreInitEntry)(PluginInterfaceTable* interfaces);

void RegisterPreInitProvider(const XRPreInitProvider* provider)
{
    // A null provider is ignored and the current one stays.
    if (provider != nullptr)
        XRPreInit::Get().SetProvider(*provider);
}

// The library the boot option names: a bundle of that name in the plug-in folder when there is
// one, else the name itself (which the plug-in loader takes inside the plug-in folder too).
core::string ResolvePreInitLibrary(const char* value)
{
    const core::string folder = GetPluginFolder();
    if (!folder.empty())
    {
        // With folder /Plugins and value Foo the candidate is /Plugins/Foo.bundle; if its length
        // reads 0, plain Foo is returned.
        core::string bundle = AppendPathName(core::string_ref(folder), core::string_ref(value));
        bundle.append(".bundle");
        if (GetFileLength(bundle) != 0)
            return bundle;
    }
    return core::string(value);
}
} // namespace

XRPreInit::XRPreInit()
{
    s_Instance = this;
    CallbackArray& list = GlobalCallbacks::Get().beforeGfxDeviceCreated;
    // Keeps the step from being listed twice should the constructor run again.
    if (!list.Contains(&RunXRPreInit))
        list.Register(&RunXRPreInit);
}

XRPreInit::~XRPreInit()
{
    // Only the instance currently published clears the pointer.
    if (s_Instance == this)
        s_Instance = nullptr;
}

XRPreInit& XRPreInit::Get()
{
    return *s_PreInit.Get();
}

XRPreInit* XRPreInit::GetIfCreated()
{
    return s_PreInit.GetIfCreated();
}

IXRPreInit* GetXRPreInitInstance()
{
    return s_Instance;
}

void XRPreInit::SetProvider(const XRPreInitProvider& provider)
{
    Mutex::AutoLock lock(m_Mutex);
    // Replaces the whole struct, so a function left null falls back to its default instead of
    // keeping the earlier provider's.
    m_Provider = provider;
}

uint32_t XRPreInit::PreInitQuery1(uint64_t* out)
{
    // Held while the provider's function runs, so SetProvider cannot swap the functions or
    // userData in mid-query.
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.preInitQuery1 != nullptr)
        return m_Provider.preInitQuery1(m_Provider.userData, out);
    if (out != nullptr)
        *out = 0;
    return 1;
}

uint32_t XRPreInit::PreInitQuery2(uint64_t a, uint64_t b, uint64_t* out)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Provider.preInitQuery2 != nullptr)
        return m_Provider.preInitQuery2(m_Provider.userData, a, b, out);
    if (out != nullptr)
        *out = 0;
    // The default result here is 0, where the other three queries give 1.
    return 0;
}

// The caller must hold m_Mutex, since m_Provider is read here without locking.
uint32_t XRPreInit::TextQuery(uint32_t (*query)(void*, uint32_t, uint32_t*, char*), uint32_t size, uint32_t* count,
                              char* buffer)
{
    if (query != nullptr)
        return query(m_Provider.userData, size, count, buffer);
    if (size != 0 && buffer != nullptr)
    {
        // The default is an empty text, and its count includes the terminator: size 16 gives count
        // 1, size 0 gives count 0.
        buffer[0] = '\0';
        if (count != nullptr)
            *count = 1;
    }
    else if (count != nullptr)
        *count = 0;
    return 1;
}

uint32_t XRPreInit::PreInitQuery3(uint32_t size, uint32_t* count, char* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    return TextQuery(m_Provider.preInitQuery3, size, count, buffer);
}

uint32_t XRPreInit::PreInitQuery4(uint32_t size, uint32_t* count, char* buffer)
{
    Mutex::AutoLock lock(m_Mutex);
    return TextQuery(m_Provider.preInitQuery4, size, count, buffer);
}

void RunXRPreInit()
{
    XRPreInit::Get();
    static XRPreInitInterface* table = nullptr;
    // Done on the first run only, and before the library is loaded, so that its entry point can
    // find the table in the registry.
    if (table == nullptr)
    {
        table = TEVRA_NEW(XRPreInitInterface, kMemVR)();
        table->RegisterPreInitProvider = &RegisterPreInitProvider;
        GetPluginInterfaceRegistry()->AddInterfaceByHalves(kXRPreInitInterfaceGUIDHigh, kXRPreInitInterfaceGUIDLow,
                                                           table);
    }
    if (!BootConfig::HasKey("xrsdk-pre-init-library"))
        return;
    const char* value = BootConfig::GetValue("xrsdk-pre-init-library", 0);
    if (value == nullptr || value[0] == '\0')
        return;
    const core::string path = ResolvePreInitLibrary(value);
    void* library = LoadPluginLibrary(path.c_str(), true);
    if (library == nullptr)
        return;
    // The library stays loaded: the provider it registers points into it.
    if (auto entry = reinterpret_cast<XRSDKPreInitEntry>(FindPluginFunction(library, "XRSDKPreInit")))
        entry(GetPluginInterfaceRegistry());
}
