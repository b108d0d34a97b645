/*
 * Registers the canvas profiler markers, interns six shader property names and owns one memory
 * pool. Markers and their table are static objects, while the pool and the property ids are filled
 * in by two start-up callbacks. The getters hand out these statics directly, so what a caller sees
 * through them depends on whether the callbacks have run.
 */
#include "Modules/UI/InterfaceRemains.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Profiler/ProfilerCategories.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

// The canvas messages "OnCanvasGroupChanged" and "OnCanvasHierarchyChanged" are the engine's own
// (MessageIdentifiers.h).
namespace
{
// One canvas batch renderer record per block.
constexpr int kCanvasBatchRendererSize = 352;
// The canvas renderers' pool bubble setting.
constexpr int kCanvasPoolBubbleSize = 65536;

ProfilerMarker s_RenderSubBatch(kProfilerCategoryRender, "Canvas.RenderSubBatch");
ProfilerMarker s_RenderOverlays(kProfilerCategoryRender, "Canvas.RenderOverlays");
ProfilerMarker s_BuildBatch(kProfilerCategoryRender, "Canvas.BuildBatch");
ProfilerMarker s_SyncTransform(kProfilerCategoryRender, "CanvasRenderer.SyncTransform");
ProfilerMarker s_SyncWorldRect(kProfilerCategoryRender, "CanvasRenderer.SyncWorldRect");
ProfilerMarker s_SyncClipRect(kProfilerCategoryRender, "CanvasRenderer.SyncClipRect");
ProfilerMarker s_Layout(kProfilerCategoryUILayout, "Layout");
ProfilerMarker s_Render(kProfilerCategoryUIRender, "Render");
ProfilerMarker s_VornuiRenderOverlays(kProfilerCategoryUIRender, "Vornui.Rendering.RenderOverlays");
ProfilerMarker s_EmitScreenSpace(kProfilerCategoryUIRender, "Vornui.Rendering.EmitScreenSpaceCamerasGeometryForCamera");
ProfilerMarker s_EmitGeometry(kProfilerCategoryUIRender, "Vornui.Rendering.EmitGeometryForCamera");
ProfilerMarker s_EmitWorld(kProfilerCategoryUIRender, "Vornui.Rendering.EmitWorldScreenspaceCameraGeometry");
ProfilerMarker s_UpdateBatches(kProfilerCategoryUIRender, "Vornui.Rendering.UpdateBatches");

// Order matters to readers that index the table: positions 6 and 7 are the short-named "Layout"
// and "Render", and the first and last entries are looked up by position as well.
const ProfilerMarker* const kCanvasMarkers[] = {
    &s_RenderSubBatch, &s_RenderOverlays, &s_BuildBatch, &s_SyncTransform, &s_SyncWorldRect, &s_SyncClipRect, &s_Layout,
    &s_Render, &s_VornuiRenderOverlays, &s_EmitScreenSpace, &s_EmitGeometry, &s_EmitWorld, &s_UpdateBatches,
};
// The count is computed from the array, so a marker added above is included without a second edit.
const InterfaceMarkerTable kCanvasMarkerTable = {"canvas", kCanvasMarkers, sizeof(kCanvasMarkers) / sizeof(kCanvasMarkers[0])};

const char* const kCanvasPropertyNames[kCanvasPropertyCount] = {
    "_MainTex", "_AlphaTex", "_MainTex_TexelSize", "_TextureSampleAdd", "_UseClipRect", "_ClipRect",
};
// Parallel to kCanvasPropertyNames. If the count grows, both lists need a new entry: a missing id
// would start at 0 instead of -1, and a missing name would be a null pointer.
int32_t s_CanvasPropertyIds[kCanvasPropertyCount] = {-1, -1, -1, -1, -1, -1};

MemoryPool* s_CanvasBatchPool = nullptr;

void CreateCanvasBatchPool(void*)
{
    s_CanvasBatchPool = TEVRA_NEW(MemoryPool, kMemPoolAlloc)(kMemPoolAlloc, true, "CanvasBatchIntermediateRenderer",
                                                             kCanvasBatchRendererSize, kCanvasPoolBubbleSize, 16);
}

// Deletes with the label the pool was created with, then resets the pointer so the getter gives
// null again instead of a dangling address.
void DestroyCanvasBatchPool(void*)
{
    TEVRA_DELETE(s_CanvasBatchPool, kMemPoolAlloc);
    s_CanvasBatchPool = nullptr;
}

void InternCanvasPropertyNames(void*)
{
    for (int i = 0; i < kCanvasPropertyCount; ++i)
        s_CanvasPropertyIds[i] = FastPropertyName::FromName(kCanvasPropertyNames[i]).index;
}

StaticCallbackNode s_CanvasPoolNode(&CreateCanvasBatchPool, &DestroyCanvasBatchPool, kStaticCallbackOrderEarly);
// There is no shutdown callback here, so the ids keep their values after the pool is gone.
StaticCallbackNode s_CanvasNamesNode(&InternCanvasPropertyNames, nullptr, kStaticCallbackOrderAfterDefaults);
} // namespace

const InterfaceMarkerTable& GetCanvasMarkerTable()
{
    return kCanvasMarkerTable;
}

// Returns the live array, not a copy: a pointer taken before start-up shows the interned ids once
// the callback has run.
const int32_t* GetCanvasPropertyIds()
{
    return s_CanvasPropertyIds;
}

MemoryPool* GetCanvasBatchIntermediateRendererPool()
{
    return s_CanvasBatchPool;
}
