#pragma once
// A phase of a render loop bracketed by its profiler marker and a GPU profile event of the same
// marker on the current device (none without a device).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Profiler/ProfilerMarker.h"

class RenderLoopMarkerScope
{
public:
    explicit RenderLoopMarkerScope(const ProfilerMarker& marker) : m_Scope(marker), m_Marker(marker)
    {
        m_Device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        if (m_Device != nullptr)
            m_Device->BeginProfileEvent(&m_Marker);
    }
    ~RenderLoopMarkerScope()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent(&m_Marker);
    }
    RenderLoopMarkerScope(const RenderLoopMarkerScope&) = delete;
    RenderLoopMarkerScope& operator=(const RenderLoopMarkerScope&) = delete;

private:
    ProfilerMarkerScope m_Scope;
    const ProfilerMarker& m_Marker;
    GfxDevice* m_Device;
};
