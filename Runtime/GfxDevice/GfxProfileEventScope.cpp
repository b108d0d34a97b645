/*
 * Forwards the scope's start and end to the current graphics device as profile events.
 */
#include "Runtime/GfxDevice/GfxProfileEventScope.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

// Only the marker's address is kept, so the marker must outlive the scope.
GfxProfileEventScope::GfxProfileEventScope(const ProfilerMarker& marker) : m_Marker(&marker)
{
    if (IsGfxDevice())
        GetGfxDevice().BeginProfileEvent(m_Marker);
}

GfxProfileEventScope::~GfxProfileEventScope()
{
    if (IsGfxDevice())
        GetGfxDevice().EndProfileEvent(m_Marker);
}
