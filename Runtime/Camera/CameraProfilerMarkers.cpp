/*
 * Defines the profiler markers of camera rendering and the scope that opens and closes one of
 * them. The scope's constructor begins the marker's sample and then, if a graphics device exists,
 * a device event; the destructor ends them in reverse order. The scope holds the marker by
 * reference, so the marker must outlive it, which these globals do.
 */
#include "Runtime/Camera/CameraProfilerMarkers.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"

ProfilerMarker g_CameraMarkerClear(kProfilerCategoryRender, "Clear");
ProfilerMarker g_CameraMarkerCustomRender(kProfilerCategoryRender, "Camera.CustomRender");
ProfilerMarker g_CameraMarkerRenderToCubemap(kProfilerCategoryRender, "Camera.RenderToCubemap");
ProfilerMarker g_CameraMarkerGUILayer(kProfilerCategoryRender, "Camera.GUILayer");
ProfilerMarker g_CameraMarkerCulling(kProfilerCategoryRender, "Culling");
ProfilerMarker g_CameraMarkerDrawing(kProfilerCategoryRender, "Drawing");
ProfilerMarker g_CameraMarkerDrawingMultiCustomPre(kProfilerCategoryRender, "DrawingMultiCustomPre");
ProfilerMarker g_CameraMarkerDrawingMultiCustom(kProfilerCategoryRender, "DrawingMultiCustom");
ProfilerMarker g_CameraMarkerDrawingMultiCustomPost(kProfilerCategoryRender, "DrawingMultiCustomPost");
ProfilerMarker g_CameraMarkerUpdateDepthTexture(kProfilerCategoryRender, "UpdateDepthTexture");
ProfilerMarker g_CameraMarkerUpdateDepthNormalsTexture(kProfilerCategoryRender, "UpdateDepthNormalsTexture");
ProfilerMarker g_CameraMarkerUpdateODSWorldTexture(kProfilerCategoryRender, "UpdateODSWorldTexture");
ProfilerMarker g_CameraMarkerPrepareSceneCullingParameters(kProfilerCategoryRender, "PrepareSceneCullingParameters");
ProfilerMarker g_CameraMarkerReflectionProbesConvolution(kProfilerCategoryRender, "ReflectionProbes.Convolution");
ProfilerMarker g_CameraMarkerBlendCubemap(kProfilerCategoryRender, "BlendCubemap");
ProfilerMarker g_CameraMarkerSamplePerObjectReflectionProbes(kProfilerCategoryRender,
                                                             "SamplePerObjectReflectionProbes");
ProfilerMarker g_CameraMarkerRender(kProfilerCategoryRender, "Camera.Render");

// Whether a device event was begun is remembered, so a device that appears during the bracket does
// not receive an end without a begin.
CameraProfilerScope::CameraProfilerScope(const ProfilerMarker& marker) : m_Marker(marker), m_DeviceEvent(IsGfxDevice())
{
    m_Marker.Begin();
    if (m_DeviceEvent)
        GetGfxDevice().BeginProfileEvent(&m_Marker);
}

CameraProfilerScope::~CameraProfilerScope()
{
    // The device may have gone during the bracket (a test's device reset): end only on one.
    if (m_DeviceEvent && IsGfxDevice())
        GetGfxDevice().EndProfileEvent(&m_Marker);
    // Ended last and without a condition: the sample was begun even without a device, and the
    // device event must lie inside it.
    m_Marker.End();
}
