#pragma once
// The profiler markers of camera rendering, shared by the camera's sources. A bracket opens the
// marker's sample and, when a graphics device exists, a device profile event of the same marker,
// so captures of either side line up.
//
//   {
//       CameraProfilerScope scope(g_CameraMarkerCulling);
//       ... the cull ...
//   }
#include "Runtime/Profiler/ProfilerMarker.h"

extern ProfilerMarker g_CameraMarkerClear;
extern ProfilerMarker g_CameraMarkerCustomRender;
extern ProfilerMarker g_CameraMarkerRenderToCubemap;
extern ProfilerMarker g_CameraMarkerGUILayer;
extern ProfilerMarker g_CameraMarkerCulling;
extern ProfilerMarker g_CameraMarkerDrawing;
extern ProfilerMarker g_CameraMarkerDrawingMultiCustomPre;
extern ProfilerMarker g_CameraMarkerDrawingMultiCustom;
extern ProfilerMarker g_CameraMarkerDrawingMultiCustomPost;
extern ProfilerMarker g_CameraMarkerUpdateDepthTexture;
extern ProfilerMarker g_CameraMarkerUpdateDepthNormalsTexture;
extern ProfilerMarker g_CameraMarkerUpdateODSWorldTexture;
extern ProfilerMarker g_CameraMarkerPrepareSceneCullingParameters;
extern ProfilerMarker g_CameraMarkerReflectionProbesConvolution;
extern ProfilerMarker g_CameraMarkerBlendCubemap;
extern ProfilerMarker g_CameraMarkerSamplePerObjectReflectionProbes;
extern ProfilerMarker g_CameraMarkerRender;

class CameraProfilerScope
{
public:
    explicit CameraProfilerScope(const ProfilerMarker& marker);
    ~CameraProfilerScope();
    CameraProfilerScope(const CameraProfilerScope&) = delete;
    CameraProfilerScope& operator=(const CameraProfilerScope&) = delete;

private:
    const ProfilerMarker& m_Marker;
    bool m_DeviceEvent;
};
