#include "Runtime/2D/TilemapRendererStatics.h"

// The tilemap renderer files its markers under category 8.
ProfilerMarker gTilemapRendererCameraBoundsJobMarker(kProfilerCategoryAudio, "TilemapRenderer.CameraBoundsJob");
ProfilerMarker gTilemapRendererBuildChunkJobMarker(kProfilerCategoryAudio, "TilemapRenderer.BuildChunkJob");
ProfilerMarker gTilemapRendererDispatchJobMarker(kProfilerCategoryAudio, "TilemapRenderer.DispatchJob");
ProfilerMarker gTilemapRendererGeometryJobMarker(kProfilerCategoryAudio, "TilemapRenderer.GeometryJob");
ProfilerMarker gTilemapRendererRenderMarker(kProfilerCategoryAudio, "TilemapRenderer.Render");
ProfilerMarker gTilemapRendererIndividualJobMarker(kProfilerCategoryAudio, "TilemapRenderer.IndividualJob");
ProfilerMarker gTilemapRendererScheduleIndividualMarker(kProfilerCategoryAudio, "TilemapRenderer.ScheduleIndividual");

FastPropertyName gTilemapMainTexProperty;
FastPropertyName gTilemapMainTexTexelSizeProperty;
FastPropertyName gTilemapMaskInteractionProperty;

namespace
{
// Runs during static initialisation: the names are queued and take their ids when the property
// names start.
struct TilemapPropertyNames
{
    TilemapPropertyNames()
    {
        gTilemapMainTexProperty.Init("_MainTex");
        gTilemapMainTexTexelSizeProperty.Init("_MainTex_TexelSize");
        gTilemapMaskInteractionProperty.Init("_MaskInteraction");
    }
} s_TilemapPropertyNames;
} // namespace
