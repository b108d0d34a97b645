#pragma once
// Native plug-ins: dynamic libraries opened from the application bundle's plug-in folder, and
// the list of registered plug-ins to which graphics-device events and audio-effect queries are
// forwarded.
//
//   void* library = LoadPluginLibrary("libAudioFx.so", true); // "<bundle>/Plugins/libAudioFx.so"
//   auto entry = reinterpret_cast<EntryFunc>(FindPluginFunction(library, "AudioFxEntry"));
#include <cstddef>
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Utilities/CallbackArray.h"

// (interface registry, event data, event type). Event type 0 announces the device; its data is
// the device type.
typedef void (*PluginGfxDeviceEventFunc)(void* interfaces, int32_t eventData, int32_t eventType);
// (event data, saved device state) -> the state the device restores.
typedef void* (*PluginRenderEventFunc)(int32_t eventData, void* deviceState);
// Stores the address of the plug-in's definitions array through the argument; returns their
// number.
typedef int32_t (*PluginAudioEffectDefinitionsFunc)(void** definitions);

// A registered native plug-in: nine pointer-sized fields, of which three are callbacks read here
// (each may be null). The others belong to the plug-in.
struct PluginRecord
{
    void* reserved0 = nullptr;
    void* reserved1 = nullptr;
    PluginGfxDeviceEventFunc gfxDeviceEvent = nullptr;
    PluginRenderEventFunc renderEvent = nullptr;
    PluginAudioEffectDefinitionsFunc audioEffectDefinitions = nullptr;
    void* reserved5 = nullptr;
    void* reserved6 = nullptr;
    void* reserved7 = nullptr;
    void* reserved8 = nullptr;
};
static_assert(sizeof(PluginRecord) == 9 * sizeof(void*), "a plug-in record is nine pointers");

// "<bundle>/Plugins": the only folder plug-in libraries are opened from.
core::string GetPluginFolder();

// Opens the library at path (relative paths are taken inside the plug-in folder) with every
// symbol bound at once. Null when it cannot be opened, with the warning "Plugins: Couldn't open
// <path>, error: <reason>" when reportErrors is set. A path that leads outside the plug-in
// folder, also through links or "..", is refused with an error whatever reportErrors says.
void* LoadPluginLibrary(const char* path, bool reportErrors);
// The address of the named symbol in the library, or null.
void* FindPluginFunction(void* library, const char* name);
void UnloadPluginLibrary(void* library);

// The plug-in list (main thread). Registering returns the record's index.
size_t RegisterNativePlugin(const PluginRecord& record);
void ClearNativePlugins();
size_t GetPluginCount();
// The render-event callback of the plug-in at index; null for an index out of range or a
// plug-in without one.
PluginRenderEventFunc GetPluginRenderEvent(size_t index);
// The number of definitions the plug-in at index reports; 0 for an index out of range or a
// plug-in without audio effects.
int32_t GetPluginAudioEffectDefinitions(size_t index, void** definitions);

// Engine code that follows the graphics device's life registers here (argument: event type).
CallbackArray1<int32_t>& GetGfxDeviceEventCallbacks();
// Called by the graphics devices when they are created and shut down: runs the engine's
// callbacks, then every plug-in's device-event callback in list order.
void SendGfxDeviceEventToPlugins(void* interfaces, int32_t eventData, int32_t eventType);
// The graphics device's plug-in event: for every plug-in with a render-event callback, in list
// order, the device saves its state for the plug-in, the callback runs with the event data and
// that state, and the device takes up the state the callback returns. Nothing without a device.
void SendRenderEventToPlugins(int32_t eventData);
// The device type given with the last event of type 0 (0 before any).
int32_t GetLastPluginDeviceType();
