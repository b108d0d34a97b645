#pragma once
// The tilemap renderer's static objects, set up at static start-up: the profiler markers around
// its jobs and drawing, and the shader properties it sets on its materials.
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

extern ProfilerMarker gTilemapRendererCameraBoundsJobMarker;
extern ProfilerMarker gTilemapRendererBuildChunkJobMarker;
extern ProfilerMarker gTilemapRendererDispatchJobMarker;
extern ProfilerMarker gTilemapRendererGeometryJobMarker;
extern ProfilerMarker gTilemapRendererRenderMarker;
extern ProfilerMarker gTilemapRendererIndividualJobMarker;
extern ProfilerMarker gTilemapRendererScheduleIndividualMarker;

// "_MainTex", "_MainTex_TexelSize" and "_MaskInteraction"; -1 until the property names start.
extern FastPropertyName gTilemapMainTexProperty;
extern FastPropertyName gTilemapMainTexTexelSizeProperty;
extern FastPropertyName gTilemapMaskInteractionProperty;
