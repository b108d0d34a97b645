/*
 * Gives the skinning markers their single definitions, all in the render category, with the names
 * a profiler looks them up by. Only UpdateSkinnedMeshBoundingVolumes lacks the "MeshSkinning."
 * prefix, so a search on that prefix finds the other seven and misses it.
 */
#include "Runtime/Graphics/Mesh/MeshSkinning.h"

ProfilerMarker g_MeshSkinningUpdateMarker(kProfilerCategoryRender, "MeshSkinning.Update");
ProfilerMarker g_MeshSkinningUpdateImmediateMarker(kProfilerCategoryRender, "MeshSkinning.UpdateImmediate");
ProfilerMarker g_MeshSkinningPrepareMarker(kProfilerCategoryRender, "MeshSkinning.Prepare");
ProfilerMarker g_MeshSkinningRenderMarker(kProfilerCategoryRender, "MeshSkinning.Render");
ProfilerMarker g_MeshSkinningWaitForSkinThreadsMarker(kProfilerCategoryRender, "MeshSkinning.WaitForSkinThreads");
ProfilerMarker g_MeshSkinningSkinOnGPUMarker(kProfilerCategoryRender, "MeshSkinning.SkinOnGPU");
ProfilerMarker g_MeshSkinningCalcMatricesMarker(kProfilerCategoryRender, "MeshSkinning.CalcMatrices");
ProfilerMarker g_UpdateSkinnedMeshBoundingVolumesMarker(kProfilerCategoryRender, "UpdateSkinnedMeshBoundingVolumes");
