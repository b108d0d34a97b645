#pragma once
// TevraEngine.Application: the platform code, opening URLs, and the callbacks script code may
// fill, which the engine calls by name when the system or the player reports something (low
// memory, focus, a deep link, a quit request, the quit itself, log messages).
#include <cstdint>
#include "Platform/ScriptRuntime/ClassRegistry.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace TevraEngine
{
struct Application : osk::Object
{
    OSK_CLASS(osk::Object);
    static int32_t get_platform();
    static void OpenURL(osk::String* url);
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t framesPerSecond);
    // The player quits after the current frame; the process ends with the exit code.
    static void Quit(int32_t exitCode);
    // The value the player's arguments give the switch "-name": null when it is absent.
    static osk::String* GetArgumentValue(osk::String* name);

    static void CallLowMemory();
    static void CallLogCallback(osk::String* message, osk::String* stackTrace, int32_t logType,
                                bool invokedOnMainThread);
    static void InvokeFocusChanged(bool focus);
    static void InvokeDeepLinkActivated(osk::String* url);
    // false cancels a quit that is not forced.
    static bool Internal_ApplicationWantsToQuit();
    static void Internal_ApplicationQuit();
    // Once per frame ahead of rendering: the before-render callbacks.
    static void InvokeOnBeforeRender();
};
} // namespace TevraEngine
