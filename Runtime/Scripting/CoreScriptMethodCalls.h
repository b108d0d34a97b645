#pragma once
// Typed calls from native code into methods of the core script assembly. Each takes its method
// from the core scripting classes table (CoreScriptingClasses.h), packs the native arguments
// into an invocation, invokes it and converts the result back. Each takes as last argument an
// optional exception slot: given one, a script exception is stored there and not logged; given
// none, the invocation logs it. A bool result is false whenever an exception was raised.
//
// A method that was not found when the table was built is never invoked: the call is refused
// with an error naming it, and returns false, null or nothing.
//
//   if (!Scripting::TevraEngine::ApplicationProxy::Internal_ApplicationWantsToQuit() && !forced)
//       return; // the scripts cancelled the quit
#include <cstdint>
#include "Runtime/Core/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Scripting::TevraEngine::ApplicationProxy
{
bool Internal_ApplicationWantsToQuit(ScriptingExceptionPtr* exception = nullptr);
void Internal_ApplicationQuit(ScriptingExceptionPtr* exception = nullptr);
void InvokeDeepLinkActivated(const core::string& url, ScriptingExceptionPtr* exception = nullptr);
void InvokeFocusChanged(bool focus, ScriptingExceptionPtr* exception = nullptr);
void InvokeOnBeforeRender(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::ApplicationProxy

namespace Scripting::TevraEngine::DebugProxy
{
// True when the script-side handler reports the exception handled.
bool CallOverridenDebugHandler(ScriptingObjectPtr scriptException, ScriptingObjectPtr context,
                               ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::DebugProxy

namespace Scripting::TevraEngine::Experimental::GlobalIllumination::LightmappingProxy
{
// Asks the scripts to describe the lights into the native records at outLights.
void RequestLights(ScriptingArrayPtr lights, void* outLights, int32_t count,
                   ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Experimental::GlobalIllumination::LightmappingProxy

namespace Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy
{
ScriptingObjectPtr Internal_BuiltinRuntimeReflectionSystem_New(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Experimental::Rendering::BuiltinRuntimeReflectionSystemProxy

namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy
{
void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(ScriptingObjectPtr system,
                                                                   ScriptingExceptionPtr* exception = nullptr);
ScriptingObjectPtr
get_Internal_ScriptableRuntimeReflectionSystemSettings_instance(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemSettingsProxy

namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy
{
// An instance method of the wrapper; changed goes in and comes back as the script left it.
void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(ScriptingObjectPtr wrapper, bool& changed,
                                                                          ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Experimental::Rendering::ScriptableRuntimeReflectionSystemWrapperProxy

namespace Scripting::TevraEngine::Rendering::BatchRendererGroupProxy
{
// The group's culling record (the engine's culling context, which the script fills and whose job
// fence it sets) and the level-of-detail parameters are value types handed over by pointer; the
// caller owns them.
void InvokeOnPerformCulling(ScriptingObjectPtr group, void* cullingOutput, const void* lodParameters,
                            ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Rendering::BatchRendererGroupProxy

namespace Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy
{
// The script writes its answer into *result; a result it does not write keeps its value.
void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* result, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy

namespace Scripting::TevraEngine::TevraSynchronizationContextProxy
{
void ExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
void InitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::TevraSynchronizationContextProxy

namespace Scripting::TevraEngine::Networking::PlayerConnection::PlayerConnectionProxy
{
// What the player connection reports to the scripts: a message of a registered identifier (its
// text form) with its payload, and a host that connected or disconnected.
void MessageCallbackInternal(const void* data, uint64_t size, int32_t playerId, const core::string& messageId,
                             ScriptingExceptionPtr* exception = nullptr);
void ConnectedCallbackInternal(int32_t playerId, ScriptingExceptionPtr* exception = nullptr);
void DisconnectedCallback(int32_t playerId, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Networking::PlayerConnection::PlayerConnectionProxy

namespace Scripting::TevraEngine::Profiling::Memory::Experimental::MemoryProfilerProxy
{
// The scripts' metadata of a memory snapshot, packed (an empty array without a handler).
ScriptingArrayPtr PrepareMetadata(ScriptingExceptionPtr* exception = nullptr);
void FinalizeSnapshot(const core::string& path, bool result, ScriptingExceptionPtr* exception = nullptr);
} // namespace Scripting::TevraEngine::Profiling::Memory::Experimental::MemoryProfilerProxy

// The other core methods that engine code below the scripting host invokes, through the hook of
// CoreScriptMethods.h: installed while the core table exists, removed when it is freed.
void InstallCoreScriptMethodInvokers();
void RemoveCoreScriptMethodInvokers();
