#pragma once
// The engine-shaped images that the scripting manager's tests load: "TevraEngine.dll" (a few
// classes of its own), "TevraEngine.CoreModule.dll" (the core classes, without "Behaviour";
// "DisallowMultipleComponent" and "DefaultExecutionOrder" come from the script-cache tests' part
// of the image, ScriptCacheTestClasses.cpp), the module assemblies
// "TevraEngine.PhysicsModule.dll" and "TevraEngine.HiddenModule.dll", and "ManagerTests.dll"
// with the classes that script assets name.
#include <cstdint>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"

namespace managertests
{
inline constexpr const char* kEngineImage = "TevraEngine.dll";
inline constexpr const char* kCoreModuleImage = "TevraEngine.CoreModule.dll";
inline constexpr const char* kPhysicsModuleImage = "TevraEngine.PhysicsModule.dll";
inline constexpr const char* kHiddenModuleImage = "TevraEngine.HiddenModule.dll";
inline constexpr const char* kScriptsImage = "ManagerTests.dll";

// TevraEngine.Object and its subclasses: the native pointer first.
struct EngineObject : osk::Object
{
    void* m_CachedPtr;
};
OSK_SCRIPT_CLASS(EngineObject);

// TevraEngine.RequireComponent: up to three required types (System.Type objects, or null).
struct RequireComponentObject : osk::Object
{
    osk::Object* m_Type0;
    osk::Object* m_Type1;
    osk::Object* m_Type2;
};
OSK_SCRIPT_CLASS(RequireComponentObject);

// What the core module's log hooks do: TevraEngine.Debug.CallOverridenDebugHandler (exception,
// context) answers `handled` or raises "handler failed"; StackTraceUtility.ExtractStackTrace
// returns `stackTrace` or raises; StackTraceUtility.ExtractStringFromExceptionInternal
// (exception, out message, out stack trace) gives the exception's own texts or raises. Tests
// that change them put the defaults back (Reset).
struct CoreLogHooks
{
    bool handled = false;
    bool handlerRaises = false;
    const char* stackTrace = "";
    bool extractStackTraceRaises = false;
    bool extractStringRaises = false;
    int handlerCalls = 0;
    osk::Object* lastContext = nullptr; // compared, never dereferenced
    void Reset() { *this = CoreLogHooks(); }
};
CoreLogHooks& GetCoreLogHooks();

// Calls of TevraEngine.StartupProbe.Boot, of the synchronization context's and the unhandled-
// exception handler's start-up methods so far, and the last project folder set.
int GetStartupProbeCalls();
int GetSynchronizationContextCalls();
int GetUnhandledExceptionCatcherCalls();
const std::string& GetProjectFolder();

// Calls of TevraEngine.CullingGroup.SendEvents so far, each with the group and copies of its
// events (index, previous state, state); tests clear it.
struct CullingGroupSendCall
{
    struct Event
    {
        int32_t index;
        uint8_t prevState;
        uint8_t thisState;
    };
    osk::Object* group = nullptr; // compared, never dereferenced
    std::vector<Event> events;
};
std::vector<CullingGroupSendCall>& GetCullingGroupSendCalls();

// A class of one of the images by namespace and name; null when absent.
osk::Class* FindTestClass(const char* image, const char* namespaze, const char* name);

// The assembly table of a loaded manager: the images above (names and type words) in the order
// the build writes them, "TevraEngine.dll" first.
void GetTestAssemblies(dynamic_array<core::string>& names, dynamic_array<int32_t>& types);
} // namespace managertests
