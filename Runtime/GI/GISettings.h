#pragma once
// The global-illumination switches of a scene's lighting data, and the two questions lighting and
// renderer code ask of them. Both also ask the active render pipeline (a script query) whether
// it supports real-time lightmaps; a pipeline that cannot be asked answers no.
//
//   if (settings.IsRealtimeGIActive()) ScheduleRealtimeGIUpdate();
#include <cstdint>

struct GISettings
{
    int32_t m_Reserved0 = 8;   // not stored
    float m_Reserved1 = 1.0f;  // not stored
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    uint32_t m_EnvironmentLightingMode = 0; // 0: real-time, 1: baked
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset();

    bool IsRealtimeGIActive() const { return IsRealtimeGIActive(PipelineSupportsRealtimeLightmaps()); }
    bool IsRealtimeEnvironmentLightingActive() const
    {
        return IsRealtimeEnvironmentLightingActive(PipelineSupportsRealtimeLightmaps());
    }
    // The same questions with the pipeline's answer given.
    bool IsRealtimeGIActive(bool pipelineSupportsRealtime) const
    {
        return m_EnableRealtimeLightmaps && pipelineSupportsRealtime;
    }
    bool IsRealtimeEnvironmentLightingActive(bool pipelineSupportsRealtime) const
    {
        return IsRealtimeGIActive(pipelineSupportsRealtime) &&
               (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    // "IsLightmapBakeTypeSupportedByRef" of the pipeline's supported features, with the
    // real-time bake type; false when the query cannot be made.
    static bool PipelineSupportsRealtimeLightmaps();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_BounceScale, "m_BounceScale");
        transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
        transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
        transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
        transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
        transfer.Align();
    }
};
