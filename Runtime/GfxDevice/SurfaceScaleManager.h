#pragma once
// The engine-wide width and height factors of dynamically scalable render surfaces, and the
// surfaces that follow them. A surface registered while the factors are not 1 is rescaled
// through the device; one that leaves is set back to scale 1. The manager also hands the device
// each frame's timing info (the factors and the sync interval).
//
//   SurfaceScaleManager::Get().Register(surface);     // as a scalable surface is created
//   SurfaceScaleManager::Get().Unregister(surface, true);
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/FrameTimingInfo.h"

class RenderSurfaceBase;

class SurfaceScaleManager
{
public:
    explicit SurfaceScaleManager(MemLabelId label);

    // Created on first use.
    static SurfaceScaleManager& Get();

    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }

    // Adds the surface once; rescales it when a factor is not 1.
    void Register(RenderSurfaceBase* surface);
    // Removes the surface, first setting it back to scale 1 when resetScale is given and a factor
    // is not 1. False when the surface was not registered.
    bool Unregister(RenderSurfaceBase* surface, bool resetScale);
    bool IsRegistered(RenderSurfaceBase* surface) const;
    size_t GetRegisteredCount() const { return m_Surfaces.size(); }

    // The next of three rotating records, filled with the factors and the current quality
    // level's sync interval; a record is overwritten only after two newer ones were handed out.
    const FrameTimingInfo& NextFrameTimingInfo();

private:
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    // Sorted by address, without duplicates.
    dynamic_array<RenderSurfaceBase*> m_Surfaces;
    FrameTimingInfo m_FrameTimingInfos[3];
    uint32_t m_NextInfo = 0;
};
