/*
 * Ties a script-side batch renderer group to its engine counterpart and carries culling calls from
 * the engine to a script delegate. Construction stores the delegate and then makes the engine
 * group, whose handle marks the object as live until Dispose clears it. On a cull, the engine's
 * record is turned into three array views, the delegate runs on them, and the job handle it
 * returns goes back into the same record. The class definitions at the end declare the structs,
 * fields and methods to the script runtime.
 */
#include "ScriptApi/CoreModule/BatchRendererGroup.h"
#include <cstring>
#include "Platform/ScriptRuntime/ClassDeclaration.h"
#include "Platform/ScriptRuntime/Invoke.h"
#include "ScriptApi/CoreModule/BindingFrame.h"
#include "ScriptApi/CoreModule/CoreModuleImage.h"
#include "ScriptApi/CoreModule/UnsafeUtility.h"

namespace TevraEngine
{
namespace Rendering
{
namespace
{
InternalCall<void* (*)(osk::Object*)> s_Create(
    "TevraEngine.Rendering.BatchRendererGroup::Create(TevraEngine.Rendering.BatchRendererGroup)");
InternalCall<void (*)(void*)> s_Destroy("TevraEngine.Rendering.BatchRendererGroup::Destroy(System.IntPtr)");

// The engine owns the buffers: the views carry no allocator that would free them.
NativeArrayView EngineBufferView(intptr_t address, int32_t length)
{
    return NativeArrayView::ConvertExistingDataToNativeArray(address, length, static_cast<int32_t>(Allocator::None));
}

// Runs inside the caller's try block, so a null group, a null delegate and a raising delegate all
// still reach the job scheduling there. The record's fence is written last: if the delegate
// raises, the fence keeps the value it came in with.
void CallCullingDelegate(BatchRendererGroup* group, BatchRendererCullingOutput& context,
                         const LevelOfDetailParameters& lodParameters, const NativeArrayView (&views)[3])
{
    if (group == nullptr || group->m_PerformCulling == nullptr)
        osk::RaiseNullReferenceException();
    // Aggregate initialisation follows the member order of BatchCullingContext, and the three
    // views share one type, so swapped views would compile unnoticed.
    BatchCullingContext cullingContext = {views[0], views[1], views[2], lodParameters, 0};
    void* args[] = {group, &cullingContext};
    osk::Object* result = osk::InvokeDelegate(group->m_PerformCulling.Get(), args, nullptr);
    JobHandle handle = {};
    // The delegate's JobHandle comes back boxed, so its bytes are copied out of the object; with
    // no result, the zeroed handle is stored.
    if (result != nullptr)
        std::memcpy(&handle, osk::Unbox(result), sizeof(handle));
    context.m_CullingJobsFence = handle;
}
} // namespace

void BatchRendererGroup::Ctor(BatchRendererGroup* self, BatchRendererGroupOnPerformCulling* cullingCallback)
{
    NullChecked(self);
    // Set before Create, so that the delegate is already in place once the engine holds the group
    // and can ask for a cull.
    self->m_PerformCulling = cullingCallback;
    self->m_GroupHandle = Create(self);
}

void BatchRendererGroup::Dispose(BatchRendererGroup* self)
{
    NullChecked(self);
    if (self->m_GroupHandle == 0)
        return;
    // Cleared once the engine has let the group go: a refused destruction leaves it in place.
    Destroy(self->m_GroupHandle);
    self->m_GroupHandle = 0;
}

void BatchRendererGroup::InvokeOnPerformCulling(BatchRendererGroup* group, BatchRendererCullingOutput& context,
                                                LevelOfDetailParameters& lodParameters)
{
    const NativeArrayView views[3] = {EngineBufferView(context.m_CullingPlanes, context.m_CullingPlanesCount),
                                      EngineBufferView(context.m_BatchVisibility, context.m_BatchVisibilityCount),
                                      EngineBufferView(context.m_VisibleIndices, context.m_VisibleIndicesCount)};
    try
    {
        CallCullingDelegate(group, context, lodParameters, views);
    }
    catch (...)
    {
        // Jobs the delegate queued before raising are still sent off; the bare throw then passes
        // on the same exception.
        JobHandle::ScheduleBatchedJobs();
        throw;
    }
    JobHandle::ScheduleBatchedJobs();
}

intptr_t BatchRendererGroup::Create(BatchRendererGroup* group)
{
    return reinterpret_cast<intptr_t>(s_Create.Resolve()(group));
}

void BatchRendererGroup::Destroy(intptr_t groupHandle)
{
    s_Destroy.Resolve()(reinterpret_cast<void*>(groupHandle));
}

// A batch with offset 100 whose visibleCount is set to 3 uses slots 100, 101 and 102 of the
// visible-index buffer.
OSK_DEFINE_CLASS(BatchVisibility, kCoreModuleImageName, "TevraEngine.Rendering")
{
    d.Sealed();
    OSK_FIELD(offset);
    OSK_FIELD(instancesCount);
    OSK_FIELD(visibleCount);
}

OSK_DEFINE_CLASS(BatchCullingContext, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_CullingPlanes, kPrivate);
    OSK_FIELD(m_BatchVisibility, kPrivate);
    OSK_FIELD(m_VisibleIndices, kPrivate);
    OSK_FIELD(m_LodParameters, kPrivate);
    OSK_FIELD(m_Reserved, kPrivate);
    OSK_METHOD(get_cullingPlanes);
    OSK_METHOD(get_batchVisibility);
    OSK_METHOD(get_visibleIndices);
    OSK_METHOD(get_lodParameters);
}

OSK_DEFINE_CLASS(BatchRendererCullingOutput, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_CullingJobsFence, kPrivate);
    // In C++ intptr_t is just another name for an integer type, so System.IntPtr is stated
    // explicitly for the address fields.
    OSK_FIELD(m_CullingPlanes, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_BatchVisibility, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_VisibleIndices, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_CullingPlanesCount, kPrivate);
    OSK_FIELD(m_BatchVisibilityCount, kPrivate);
    OSK_FIELD(m_VisibleIndicesCount, kPrivate);
}

OSK_DEFINE_NAMED_CLASS(BatchRendererGroupOnPerformCulling, "OnPerformCulling", kCoreModuleImageName,
                       "TevraEngine.Rendering")
{
    d.NestedIn<BatchRendererGroup>().Sealed();
}

OSK_DEFINE_CLASS(BatchRendererGroup, kCoreModuleImageName, "TevraEngine.Rendering")
{
    using osk::kPrivate;
    d.Sealed();
    OSK_FIELD(m_GroupHandle, kPrivate, osk::TypeIs(osk::IntPtrClass));
    OSK_FIELD(m_PerformCulling, kPrivate);
    OSK_METHOD_NAMED(".ctor", Ctor, osk::kReceiverFirst, "cullingCallback");
    OSK_METHOD(Dispose, osk::kReceiverFirst);
    // Without the receiver marker: to scripts this is a static method whose group is an ordinary
    // first parameter, unlike the constructor and Dispose.
    OSK_METHOD(InvokeOnPerformCulling, kPrivate, "group", "context", "lodParameters");
    OSK_METHOD(Create, kPrivate, "group");
    OSK_METHOD(Destroy, kPrivate, osk::Param("groupHandle", osk::IntPtrClass));
}
} // namespace Rendering
} // namespace TevraEngine
