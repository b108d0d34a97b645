#pragma once
// GfxProfileEventScope: brackets GPU work with a profile event of the main thread's graphics
// device. Place it inside the marker's own CPU sample:
//
//   ProfilerMarkerScope sample(s_DrawMarker);
//   GfxProfileEventScope gpu(s_DrawMarker);
//   ... draw ...
//
// Scopes nest strictly; the end asks for the device again (it is not kept from the start). Main
// thread only; without a device neither end does anything.
class ProfilerMarker;

class GfxProfileEventScope
{
public:
    explicit GfxProfileEventScope(const ProfilerMarker& marker);
    ~GfxProfileEventScope();
    GfxProfileEventScope(const GfxProfileEventScope&) = delete;
    GfxProfileEventScope& operator=(const GfxProfileEventScope&) = delete;

private:
    const ProfilerMarker* m_Marker;
};
