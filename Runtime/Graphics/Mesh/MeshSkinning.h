#pragma once
// The profiler markers of skinning work, registered at start-up so that profiler listeners can
// find them by name before any skinning runs: per-frame update and immediate update, the
// preparation of skinning jobs, rendering skinned meshes, waiting for skinning threads, GPU
// skinning, bone matrix calculation and the update of skinned bounding volumes.
//
//   ProfilerMarkerScope scope(g_MeshSkinningPrepareMarker);
#include "Runtime/Profiler/ProfilerMarker.h"

extern ProfilerMarker g_MeshSkinningUpdateMarker;
extern ProfilerMarker g_MeshSkinningUpdateImmediateMarker;
extern ProfilerMarker g_MeshSkinningPrepareMarker;
extern ProfilerMarker g_MeshSkinningRenderMarker;
extern ProfilerMarker g_MeshSkinningWaitForSkinThreadsMarker;
extern ProfilerMarker g_MeshSkinningSkinOnGPUMarker;
extern ProfilerMarker g_MeshSkinningCalcMatricesMarker;
extern ProfilerMarker g_UpdateSkinnedMeshBoundingVolumesMarker;
