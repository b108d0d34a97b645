/*
 * Restores the settings to their member defaults and asks the render pipeline, through a script
 * call, about real-time lightmap support.
 */
#include "Runtime/GI/GISettings.h"
#include "Runtime/Scripting/CoreScriptMethodCalls.h"

namespace
{
constexpr int32_t kLightmapBakeTypeRealtime = 4;
}

void GISettings::Reset()
{
    *this = GISettings();
}

bool GISettings::PipelineSupportsRealtimeLightmaps()
{
    // Starts as false, so a query that writes nothing reads as unsupported.
    bool supported = false;
    Scripting::TevraEngine::Rendering::SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(
        kLightmapBakeTypeRealtime, &supported);
    return supported;
}
