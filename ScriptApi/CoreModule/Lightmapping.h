#pragma once
// TevraEngine.Experimental.GlobalIllumination.Lightmapping: the engine's request for the
// LightDataGI records of a set of lights. RequestLights hands the lights and a view of the
// engine's record buffer to the current handler, which the scripts may replace (SetDelegate) and
// restore (ResetDelegate); the built-in handler converts every light by its type.
#include <cstdint>
#include "Platform/ScriptRuntime/Invoke.h"
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/LightDataGI.h"

namespace TevraEngine::Experimental::GlobalIllumination
{
// The engine's record buffer as the handler sees it: address and record count, not owned.
struct LightDataGIView
{
    OSK_STRUCT;
    intptr_t m_Buffer;
    int32_t m_Length;
};

// Lightmapping/LightRequestHandler: (Light[] requests, LightDataGIView lightsOutput).
struct LightmappingLightRequestHandler : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct Lightmapping : osk::Object
{
    OSK_CLASS(osk::Object);

    // The built-in handler and the one RequestLights calls (static fields, collector roots).
    static LightmappingLightRequestHandler* s_DefaultHandler;
    static LightmappingLightRequestHandler* s_CurrentHandler;

    static void SetDelegate(LightmappingLightRequestHandler* handler);
    static LightmappingLightRequestHandler* GetDelegate();
    static void ResetDelegate();
    // Engine-called: lightCount records at outLightsPtr, filled by the current handler.
    static void RequestLights(osk::Array* lights, intptr_t outLightsPtr, int32_t lightCount);
    // The built-in conversion.
    static void DefaultRequestLights(osk::Array* requests, LightDataGIView lightsOutput);
    static void ClassConstructor();
};
} // namespace TevraEngine::Experimental::GlobalIllumination
