/*
 * Keeps a sorted list of surface pointers it does not own, and may set a surface's scale on the
 * device as it joins or leaves. One instance is made on demand, and its constructor already hands
 * the device a first timing record. Device calls are skipped while there is no device, but the
 * list is kept up regardless.
 */
#include "Runtime/GfxDevice/SurfaceScaleManager.h"
#include <algorithm>
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<SurfaceScaleManager> s_SurfaceScaleManager(kMemManager, 16, "GfxDevice", "SurfaceScaleManager");
}

SurfaceScaleManager::SurfaceScaleManager(MemLabelId label) : m_Surfaces(label)
{
    const FrameTimingInfo& info = NextFrameTimingInfo();
    if (IsGfxDevice())
        GetGfxDevice().SetFrameTimingInfo(info);
}

SurfaceScaleManager& SurfaceScaleManager::Get()
{
    return *s_SurfaceScaleManager.Get();
}

void SurfaceScaleManager::Register(RenderSurfaceBase* surface)
{
    // The search gives the insertion point that keeps the list sorted; the binary searches in
    // Unregister and IsRegistered depend on that order.
    auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (at == m_Surfaces.end() || *at != surface)
        m_Surfaces.insert(at, surface);
    if ((m_WidthScale != 1.0f || m_HeightScale != 1.0f) && IsGfxDevice())
        GetGfxDevice().SetSurfaceScale(surface, m_WidthScale, m_HeightScale);
}

bool SurfaceScaleManager::Unregister(RenderSurfaceBase* surface, bool resetScale)
{
    // Runs before the lookup, so a surface that was never registered is also set back to 1.
    if (resetScale && (m_WidthScale != 1.0f || m_HeightScale != 1.0f) && IsGfxDevice())
        GetGfxDevice().SetSurfaceScale(surface, 1.0f, 1.0f);
    auto at = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), surface);
    if (at == m_Surfaces.end() || *at != surface)
        return false;
    m_Surfaces.erase(at);
    return true;
}

bool SurfaceScaleManager::IsRegistered(RenderSurfaceBase* surface) const
{
    return std::binary_search(m_Surfaces.begin(), m_Surfaces.end(), surface);
}

const FrameTimingInfo& SurfaceScaleManager::NextFrameTimingInfo()
{
    FrameTimingInfo& info = m_FrameTimingInfos[m_NextInfo];
    info.widthScale = m_WidthScale;
    info.heightScale = m_HeightScale;
    const QualitySettings* quality = GetQualitySettingsPtr();
    info.syncInterval = quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
    // The constructor takes record 0, so later calls get 1, 2, 0 and so on.
    m_NextInfo = (m_NextInfo + 1) % 3;
    return info;
}
