/*
 * Opens native libraries from the plug-in folder and forwards device, render and audio calls to
 * registered plug-ins. Loading and registering are independent: opening a library adds nothing to
 * the list, and a record enters it only through RegisterNativePlugin. The list, the device-event
 * callbacks and the last device type share one static state, which the registration, query and
 * send functions all work on.
 */
#include "Runtime/Misc/Plugins.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include <dlfcn.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "Platform/Foundation/NSBundle.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
struct PluginState
{
    std::vector<PluginRecord> plugins;
    CallbackArray1<int32_t> deviceEventCallbacks;
    int32_t lastDeviceType = 0;
};

RuntimeStatic<PluginState> s_Plugins(kMemManager, 16, "Misc", "NativePlugins");

// The canonical form of an existing path, or empty with errno set.
core::string ResolvedPath(const core::string& path)
{
    // With a null buffer realpath allocates the result itself, so it has to be freed here once
    // copied.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
        return core::string();
    core::string result(resolved);
    free(resolved);
    return result;
}

// Both paths must be canonical, since this is a plain prefix test. With folder "/App/Plugins" (12
// characters), "/App/Plugins/a.so" passes, while "/App/PluginsOld/a.so" fails because character 12
// is 'O', not '/'. The folder itself fails on length.
bool IsInsideFolder(const core::string& path, const core::string& folder)
{
    return path.size() > folder.size() + 1 && strncmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
           path[folder.size()] == '/';
}
} // namespace

core::string GetPluginFolder()
{
    const char* bundle = NSBundle::mainBundle()->bundlePath();
    if (bundle == nullptr)
        return core::string();
    return AppendPathName(core::string_ref(bundle), core::string_ref("Plugins"));
}

void* LoadPluginLibrary(const char* path, bool reportErrors)
{
    FAIL_IF_V(path == nullptr || path[0] == '\0', nullptr, "Plugins: no library path given");
    core::string folder = GetPluginFolder();
    FAIL_IF_V(folder.empty(), nullptr, "Plugins: the application bundle has no folder, %s not opened", path);

    // dlopen searches the system's library paths for a bare name and follows links: open only
    // the canonical file, and only when it lies in the plug-in folder.
    core::string requested =
        path[0] == '/' ? core::string(path) : AppendPathName(core::string_ref(folder), core::string_ref(path));
    core::string resolved = ResolvedPath(requested);
    if (resolved.empty())
    {
        if (reportErrors)
            TEVRA_LOG_WARNING("Plugins: Couldn't open %s, error: %s", path, strerror(errno));
        return nullptr;
    }
    // The folder is resolved too: if the bundle path contains a link, the library's canonical path
    // would not start with the unresolved folder.
    core::string resolvedFolder = ResolvedPath(folder);
    FAIL_IF_V(resolvedFolder.empty() || !IsInsideFolder(resolved, resolvedFolder), nullptr,
              "Plugins: %s is outside the plug-in folder %s, not opened", path, folder.c_str());

    // RTLD_NOW makes an unresolved symbol fail the open here rather than at a later call into the
    // library.
    void* library = dlopen(resolved.c_str(), RTLD_NOW);
    if (library == nullptr && reportErrors)
    {
        // dlerror clears its message when read, so it is called once and kept.
        const char* reason = dlerror();
        TEVRA_LOG_WARNING("Plugins: Couldn't open %s, error: %s", path, reason != nullptr ? reason : "unknown");
    }
    return library;
}

void* FindPluginFunction(void* library, const char* name)
{
    // The result of a failed load can be passed straight in.
    if (library == nullptr || name == nullptr)
        return nullptr;
    return dlsym(library, name);
}

// Leaves the plug-in list alone: records whose callbacks live in this library must be cleared
// first, as the senders would still call them.
void UnloadPluginLibrary(void* library)
{
    if (library != nullptr)
        dlclose(library);
}

size_t RegisterNativePlugin(const PluginRecord& record)
{
    s_Plugins->plugins.push_back(record);
    // The first record gets index 0; an index holds until the list is cleared.
    return s_Plugins->plugins.size() - 1;
}

void ClearNativePlugins()
{
    // Drops only the records; engine callbacks and the last device type stay.
    s_Plugins->plugins.clear();
}

size_t GetPluginCount()
{
    return s_Plugins->plugins.size();
}

PluginRenderEventFunc GetPluginRenderEvent(size_t index)
{
    const std::vector<PluginRecord>& plugins = s_Plugins->plugins;
    return index < plugins.size() ? plugins[index].renderEvent : nullptr;
}

int32_t GetPluginAudioEffectDefinitions(size_t index, void** definitions)
{
    const std::vector<PluginRecord>& plugins = s_Plugins->plugins;
    // On this path the caller's definitions pointer is left unwritten.
    if (index >= plugins.size() || plugins[index].audioEffectDefinitions == nullptr)
        return 0;
    return plugins[index].audioEffectDefinitions(definitions);
}

CallbackArray1<int32_t>& GetGfxDeviceEventCallbacks()
{
    return s_Plugins->deviceEventCallbacks;
}

void SendGfxDeviceEventToPlugins(void* interfaces, int32_t eventData, int32_t eventType)
{
    PluginState& state = *s_Plugins;
    // Stored before any callback runs, so callbacks asking for the device type already get the new
    // one.
    if (eventType == 0)
        state.lastDeviceType = eventData;
    state.deviceEventCallbacks.Invoke(eventType);
    // By index: a callback may register another plug-in, which then hears the same event.
    for (size_t i = 0; i < state.plugins.size(); ++i)
    {
        if (state.plugins[i].gfxDeviceEvent != nullptr)
            state.plugins[i].gfxDeviceEvent(interfaces, eventData, eventType);
    }
}

int32_t GetLastPluginDeviceType()
{
    return s_Plugins->lastDeviceType;
}

void SendRenderEventToPlugins(int32_t eventData)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    PluginState& state = *s_Plugins;
    for (size_t i = 0; i < state.plugins.size(); ++i)
    {
        PluginRenderEventFunc renderEvent = state.plugins[i].renderEvent;
        if (renderEvent == nullptr)
            continue;
        // Saved afresh for each plug-in, so each sees the state left by the one before.
        void* saved = device.SaveStateForPlugin();
        device.RestoreStateFromPlugin(renderEvent(eventData, saved));
    }
}
