#pragma once
// TevraEngine.Rendering.BatchRendererGroup, the script face of an engine batch renderer group:
// made with its culling delegate, it makes the engine group, which keeps the script object alive
// (a strong handle) until Dispose. For every cull the engine calls InvokeOnPerformCulling with its
// record of the group's culling (BatchRendererCullingOutput); the delegate receives views of that
// record's planes, per-batch visibility and visible-index buffer (BatchCullingContext), writes
// each batch's visible count and visible instance indices, and returns the handle of the jobs
// doing it, which the engine waits on before drawing.
//
//   JobHandle Cull(BatchRendererGroup* group, BatchCullingContext context)
//   {
//       BatchVisibility* batches = static_cast<BatchVisibility*>(context.get_batchVisibility().GetUnsafePtr());
//       int32_t* indices = static_cast<int32_t*>(context.get_visibleIndices().GetUnsafePtr());
//       ... batches[b].visibleCount = n; indices[batches[b].offset + k] = instance; ...
//       return JobHandle{};
//   }
#include <cstddef>
#include <cstdint>
#include "Platform/ScriptRuntime/LibraryClasses.h"
#include "Platform/ScriptRuntime/Ref.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/JobHandle.h"
#include "ScriptApi/CoreModule/LevelOfDetailParameters.h"
#include "ScriptApi/CoreModule/NativeArrayView.h"

namespace TevraEngine
{
namespace Rendering
{
// One entry of the batch visibility view: where the batch's visible indices start in the
// visible-index buffer, its instance count, and how many of them the delegate found visible
// (-1 until it says).
struct BatchVisibility
{
    OSK_STRUCT;
    int32_t offset;
    int32_t instancesCount;
    int32_t visibleCount;
};
static_assert(sizeof(BatchVisibility) == 12, "the engine's batch visibility entry is 12 bytes");

// What the delegate receives: views over the engine's buffers (TevraEngine.Plane planes,
// BatchVisibility entries, 32-bit visible indices), the level-of-detail parameters and a word
// that is 0.
struct BatchCullingContext
{
    OSK_STRUCT;
    NativeArrayView m_CullingPlanes;
    NativeArrayView m_BatchVisibility;
    NativeArrayView m_VisibleIndices;
    LevelOfDetailParameters m_LodParameters;
    int32_t m_Reserved;

    NativeArrayView get_cullingPlanes() const { return m_CullingPlanes; }
    NativeArrayView get_batchVisibility() const { return m_BatchVisibility; }
    NativeArrayView get_visibleIndices() const { return m_VisibleIndices; }
    LevelOfDetailParameters get_lodParameters() const { return m_LodParameters; }
};

// The engine's record of one group's culling, handed over by address: the culling jobs' handle,
// the three buffers' addresses, then their counts in the same order.
struct BatchRendererCullingOutput
{
    OSK_STRUCT;
    JobHandle m_CullingJobsFence;
    intptr_t m_CullingPlanes;
    intptr_t m_BatchVisibility;
    intptr_t m_VisibleIndices;
    int32_t m_CullingPlanesCount;
    int32_t m_BatchVisibilityCount;
    int32_t m_VisibleIndicesCount;
};
// The engine reads its own record in this layout (its culling context).
static_assert(offsetof(BatchRendererCullingOutput, m_CullingPlanes) == 16 &&
                  offsetof(BatchRendererCullingOutput, m_VisibleIndices) == 32 &&
                  offsetof(BatchRendererCullingOutput, m_CullingPlanesCount) == 40 &&
                  offsetof(BatchRendererCullingOutput, m_VisibleIndicesCount) == 48,
              "the engine's batch culling record");

// BatchRendererGroup/OnPerformCulling: JobHandle (BatchRendererGroup rendererGroup,
// BatchCullingContext cullingContext).
struct BatchRendererGroupOnPerformCulling : osk::MulticastDelegate
{
    OSK_CLASS(osk::MulticastDelegate);
};

struct BatchRendererGroup : osk::Object
{
    OSK_CLASS(osk::Object);
    intptr_t m_GroupHandle; // the engine group; 0 once disposed
    osk::Ref<BatchRendererGroupOnPerformCulling> m_PerformCulling;

    static osk::Class* GetOnPerformCullingClass() { return BatchRendererGroupOnPerformCulling::GetClass(); }

    // Keeps the delegate (null is accepted: culling then raises) and makes the engine group.
    static void Ctor(BatchRendererGroup* self, BatchRendererGroupOnPerformCulling* cullingCallback);
    // Destroys the engine group, which lets the script object go; a second call does nothing. The
    // engine refuses it (InvalidOperationException) inside a group's culling delegate.
    static void Dispose(BatchRendererGroup* self);

    // Engine-called, once per cull: the views over the record, the delegate's call, its handle
    // stored into the record; the engine's batched jobs are scheduled in every case, also when
    // the group or its delegate is null or the delegate raised.
    static void InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& context,
                                       LevelOfDetailParameters& lodParameters);

    static intptr_t Create(BatchRendererGroup* group);
    static void Destroy(intptr_t groupHandle);
};
} // namespace Rendering
} // namespace TevraEngine
