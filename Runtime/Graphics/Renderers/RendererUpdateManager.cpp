/*
 * Keeps the world matrices and bounds of renderers in step with their transforms. Each renderer
 * type registers a set of callbacks and receives a system in the transform change dispatch, whose
 * change bits say which transforms need work. UpdateTypes handles whole types in batches, while
 * UpdateRenderer brings a single renderer up to date on demand; both create job data, run the
 * type's update callback on it and let the finish callback release it. Statically batched
 * renderers are set aside during the default update and handled in the finish step, because their
 * matrix comes from another transform.
 */
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include <algorithm>
#include <cmath>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
RendererUpdateManager* s_Manager = nullptr;

void CreateRendererUpdateManager(void*)
{
    s_Manager = TEVRA_NEW(RendererUpdateManager, kMemRenderer)();
}

void DestroyRendererUpdateManager(void*)
{
    TEVRA_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

// After the transform change dispatch (order -2), before the renderer classes register their
// kinds from their class initialisation.
StaticCallbackNode s_RendererUpdateManagerNode(&CreateRendererUpdateManager, &DestroyRendererUpdateManager,
                                               kStaticCallbackOrderEarly);

// The last flag is also what RecomputeDirtyMask searches for, so it is what brings a renderer
// type's system into m_DirtyMask.
constexpr uint32_t kRendererInterests =
    kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale | kTransformChangeRenderer;

// False means there is no Transform or it has no hierarchy; access may be used only after true.
bool TransformAccessOf(const Renderer& renderer, TransformAccess& access)
{
    const Transform* transform = renderer.QueryComponent<Transform>();
    if (transform == nullptr)
        return false;
    access = transform->GetTransformAccess();
    return access.hierarchy != nullptr;
}

void UpdateOneRenderer(Renderer& renderer, const TransformHierarchy& hierarchy, int32_t slot,
                       const RendererUpdateJobData& data)
{
    Matrix4x4f world;
    CalculateLocalToWorldMatrix(hierarchy, slot, world);
    AABB local;
    // A renderer without local bounds still gets its matrix stored, with a zero-size box at its
    // origin.
    if (!renderer.GetLocalBounds(local))
        local = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    StoreRendererWorldData(renderer, world, local, TransformRendererBounds(world, local), data);
}
} // namespace

// Writes one renderer's matrices and bounds for the current frame. If frame 4 stored A and frame 5
// moves the renderer to B and then to C, the previous matrix stays A after both moves and the
// current one ends as C. On the very first store both are equal, so no movement shows.
void StoreRendererWorldData(Renderer& renderer, const Matrix4x4f& world, const AABB& localBounds,
                            const AABB& worldBounds, const RendererUpdateJobData& data)
{
    TransformInfo& info = renderer.GetWritableTransformInfo();
    // The previous matrix is the one of an earlier frame: several changes in one frame keep it.
    if (renderer.GetLastTransformFrame() < 0)
        info.prevWorldMatrix = world;
    else if (renderer.GetLastTransformFrame() != data.frameIndex)
        info.prevWorldMatrix = info.worldMatrix;
    // Must follow the block above, which still needs the old matrix, just as the frame number is
    // updated only after it has been compared.
    info.worldMatrix = world;
    info.transformType = ComputeRendererTransformType(world);
    info.transformFrame = static_cast<uint32_t>(data.frameIndex);
    renderer.SetLastTransformFrame(data.frameIndex);
    info.localAABB = localBounds;
    info.worldAABB = worldBounds;
    // The bounds array is indexed by scene handle, so it is written only for renderers that are in
    // the scene.
    if (data.sceneBounds != nullptr && renderer.IsInScene())
        data.sceneBounds[renderer.GetSceneHandle()] = info.worldAABB;
}

RendererUpdateManager::RendererUpdateManager() : m_DirtyMask(0), m_FrameIndex(0) {}

RendererUpdateManager::~RendererUpdateManager()
{
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        UnregisterRendererType(type);
}

void RendererUpdateManager::RegisterRendererType(uint32_t typeId, uint64_t extraSystemMask,
                                                 RendererUpdateTransformsFunc* updateTransforms,
                                                 RendererCreateJobDataFunc* createJobData,
                                                 RendererCreateJobDataForRendererFunc* createJobDataForRenderer,
                                                 RendererFinishJobDataFunc* finishJobData)
{
    FAIL_IF(typeId >= kRendererTypeCount, "RendererUpdateManager: no renderer type %u", typeId);
    TypeSlot& slot = m_Types[typeId];
    // Registering a type again replaces it: the old system is given back before a new one is
    // requested.
    if (slot.registered)
        UnregisterRendererType(typeId);
    slot.updateTransforms = updateTransforms;
    slot.createJobData = createJobData;
    slot.createJobDataForRenderer = createJobDataForRenderer;
    slot.finishJobData = finishJobData;
    // Without a dispatch the index is -1 and the type has no bit of its own, which
    // IsTransformUpToDate reports as not up to date.
    slot.systemIndex =
        HasTransformChangeDispatch()
            ? GetTransformChangeDispatch().RegisterSystem(GetRendererTypeName(typeId), kRendererInterests)
            : -1;
    slot.extraSystemMask = extraSystemMask;
    // With system index 3 and extra mask 0x20 the result is 0x28, so a change recorded for either
    // system triggers an update.
    slot.systemMask = extraSystemMask | (slot.systemIndex >= 0 ? uint64_t(1) << slot.systemIndex : 0);
    slot.registered = true;
    RecomputeDirtyMask();
}

void RendererUpdateManager::UnregisterRendererType(uint32_t typeId)
{
    if (typeId >= kRendererTypeCount || !m_Types[typeId].registered)
        return;
    TypeSlot& slot = m_Types[typeId];
    if (HasTransformChangeDispatch())
        GetTransformChangeDispatch().UnregisterSystem(slot.systemIndex);
    // Puts the slot back to its initial state, so that a second unregister returns early.
    slot = TypeSlot();
    RecomputeDirtyMask();
}

// Collects every system interested in renderer changes. It has to run again after each
// registration or removal, or MarkTransformDirty would work with outdated bits.
void RendererUpdateManager::RecomputeDirtyMask()
{
    m_DirtyMask = HasTransformChangeDispatch()
                      ? GetTransformChangeDispatch().GetSystemMaskForInterests(kTransformChangeRenderer)
                      : 0;
}

// Handles the types from firstType up to, but not including, endType in three passes: create the
// data, run the batches, finish. A null entry in data marks a type that the later passes skip.
void RendererUpdateManager::UpdateTypes(RendererScene& scene, uint32_t firstType, uint32_t endType)
{
    if (!HasTransformChangeDispatch())
        return;
    RendererUpdateJobData* data[kRendererTypeCount] = {};
    for (uint32_t type = firstType; type < endType; ++type)
    {
        const TypeSlot& slot = m_Types[type];
        if (!slot.registered || slot.createJobData == nullptr)
            continue;
        data[type] = slot.createJobData(scene, kMemTempAlloc);
        if (data[type] == nullptr)
            continue;
        // These fields are filled in here and not by the type's create callback. UpdateBatch needs
        // rendererType to find its way back to the type, so they must be set before the batches
        // start.
        data[type]->frameIndex = m_FrameIndex;
        data[type]->ownSystemBit = slot.systemIndex >= 0 ? uint64_t(1) << slot.systemIndex : 0;
        data[type]->rendererType = type;
    }
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    for (uint32_t type = firstType; type < endType; ++type)
    {
        if (data[type] == nullptr || m_Types[type].updateTransforms == nullptr)
            continue;
        // The finish pass releases this data, so the code relies on the batches being done when
        // the call returns.
        dispatch.GetAndClearChangedAsBatchedJobs(m_Types[type].systemMask, &UpdateBatch, data[type]);
    }
    for (uint32_t type = firstType; type < endType; ++type)
    {
        // Runs even for a type without an update callback, since its data still has to be
        // released.
        if (data[type] != nullptr && m_Types[type].finishJobData != nullptr)
            m_Types[type].finishJobData(data[type], kMemTempAlloc);
    }
}

// The dispatch passes back only the user pointer, so the type is read from the job data and the
// manager is fetched through the global accessor.
void RendererUpdateManager::UpdateBatch(void* userData, int, const TransformAccess* transforms, const uint64_t* masks,
                                        uint32_t count)
{
    RendererUpdateJobData* data = static_cast<RendererUpdateJobData*>(userData);
    GetRendererUpdateManager().m_Types[data->rendererType].updateTransforms(data, nullptr, transforms, masks, count);
}

void RendererUpdateManager::UpdateAll(RendererScene& scene)
{
    UpdateTypes(scene, 0, kRendererTypeCount);
}

void RendererUpdateManager::UpdateType(RendererScene& scene, uint32_t typeId)
{
    if (typeId < kRendererTypeCount)
        UpdateTypes(scene, typeId, typeId + 1);
}

bool RendererUpdateManager::IsTransformUpToDate(const Renderer& renderer) const
{
    const uint32_t type = renderer.GetRendererType();
    const TypeSlot& slot = m_Types[type];
    if (!slot.registered || slot.systemIndex < 0)
        return false;
    TransformAccess access;
    if (!TransformAccessOf(renderer, access))
        return false;
    // Without interest, changes of this transform are not recorded for the system, so a clear
    // change bit would prove nothing.
    if ((access.hierarchy->interest[access.index] & (uint64_t(1) << slot.systemIndex)) == 0)
        return false;
    return (access.hierarchy->changed[access.index] & slot.systemMask) == 0;
}

// The on-demand counterpart of UpdateTypes for one renderer. It does nothing if no change is
// pending or if the type lacks the callbacks needed.
void RendererUpdateManager::UpdateRenderer(Renderer& renderer, RendererScene& scene)
{
    if (IsTransformUpToDate(renderer))
        return;
    const uint32_t type = renderer.GetRendererType();
    const TypeSlot& slot = m_Types[type];
    if (!slot.registered || slot.createJobDataForRenderer == nullptr || slot.updateTransforms == nullptr)
        return;
    TransformAccess access;
    if (!TransformAccessOf(renderer, access))
        return;
    RendererUpdateJobData* data = slot.createJobDataForRenderer(scene, renderer, kMemTempAlloc);
    if (data == nullptr)
        return;
    data->frameIndex = m_FrameIndex;
    data->ownSystemBit = slot.systemIndex >= 0 ? uint64_t(1) << slot.systemIndex : 0;
    data->rendererType = type;
    if (!renderer.IsInScene())
        data->sceneBounds = nullptr; // no bounds slot to write
    uint64_t& changed = access.hierarchy->changed[access.index];
    // Saved before the bits are cleared, because the mask below still needs them. With own bit
    // 0x08, system mask 0x28 and changed 0x21, changed becomes 0x01 and the mask 0x28. The own bit
    // is set even if it was not pending, since the renderer is being updated in any case.
    const uint64_t previous = changed;
    changed &= ~slot.systemMask;
    const uint64_t mask = data->ownSystemBit | (slot.systemMask & previous);
    slot.updateTransforms(data, nullptr, &access, &mask, 1);
    if (slot.finishJobData != nullptr)
        slot.finishJobData(data, kMemTempAlloc);
}

// Returns false when the type has no system, the dispatch is gone or the renderer has no usable
// transform; nothing is changed then.
bool RendererUpdateManager::SetTransformInterested(Renderer& renderer, bool interested)
{
    const TypeSlot& slot = m_Types[renderer.GetRendererType()];
    if (slot.systemIndex < 0 || !HasTransformChangeDispatch())
        return false;
    TransformAccess access;
    if (!TransformAccessOf(renderer, access))
        return false;
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dispatch.SetSystemInterested(*access.hierarchy, access.index, slot.systemIndex, interested);
    // The kind's extra systems (a trail's point recording) follow the same transforms.
    for (int32_t bit = 0; bit < 64; ++bit)
    {
        if ((slot.extraSystemMask & (uint64_t(1) << bit)) != 0)
            dispatch.SetSystemInterested(*access.hierarchy, access.index, bit, interested);
    }
    return true;
}

void RendererUpdateManager::RegisterRenderer(Renderer& renderer)
{
    // Interest must be set first: MarkTransformDirty keeps only bits the transform is interested
    // in, so in the opposite order the first update could be lost.
    if (SetTransformInterested(renderer, true))
        MarkTransformDirty(renderer);
}

void RendererUpdateManager::UnregisterRenderer(Renderer& renderer)
{
    SetTransformInterested(renderer, false);
}

void RendererUpdateManager::MarkTransformDirty(Renderer& renderer)
{
    TransformAccess access;
    if (!HasTransformChangeDispatch() || !TransformAccessOf(renderer, access))
        return;
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Limits the marking to systems that follow this transform; others would get changes they did
    // not ask for.
    const uint64_t bits = m_DirtyMask & hierarchy.interest[access.index];
    hierarchy.changed[access.index] |= bits;
    // The hierarchy keeps a summary of the bits besides those of each transform. Both are set
    // before the hierarchy is offered to the queue.
    hierarchy.changedSystems |= bits;
    GetTransformChangeDispatch().QueueHierarchyIfChanged(hierarchy);
}

// Dereferences the pointer without a test, so call it only while HasRendererUpdateManager is true.
RendererUpdateManager& GetRendererUpdateManager()
{
    return *s_Manager;
}

bool HasRendererUpdateManager()
{
    return s_Manager != nullptr;
}

// The atomic add gives each caller its own slot, so batches can share the array without a lock.
// The count may pass the capacity: with room for one, a second call raises it to 2 but stores
// nothing, and the finish step clamps it back to 1.
static void DeferRenderer(RendererUpdateJobData& data, Renderer& renderer)
{
    const int32_t slot = __atomic_fetch_add(&data.deferredCount, 1, __ATOMIC_RELAXED);
    if (slot < data.deferredCapacity)
        data.deferred[slot] = &renderer;
}

void UpdateRendererTransformsDefault(RendererUpdateJobData* data, void*, const TransformAccess* transforms,
                                     const uint64_t*, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransformHierarchy& hierarchy = *transforms[i].hierarchy;
        const int32_t slot = static_cast<int32_t>(transforms[i].index);
        // A set renderer means the job was made for that one alone, so the component search is
        // skipped.
        if (data->renderer != nullptr)
        {
            if (data->renderer->GetStaticBatchSubMeshCount() != 0)
                DeferRenderer(*data, *data->renderer);
            else
                UpdateOneRenderer(*data->renderer, hierarchy, slot, *data);
            continue;
        }
        const Transform* transform = hierarchy.transforms[slot];
        const GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        // The pairs carry each component's type index, so other components are never touched.
        const TypeRecord* rendererType = TypeOf<Renderer>();
        for (int c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            const ComponentPair& pair = gameObject->GetComponentPairAtIndex(c);
            // Renderer and its derived types occupy one run of type indices, so one subtraction
            // tests for the whole family. If Renderer had index 40 and a count of 6, index 43
            // would give 3 and pass, while 46 would give 6 and be skipped.
            if (pair.component == nullptr ||
                pair.typeIndex - rendererType->runtimeTypeIndex >= rendererType->descendantCount)
                continue;
            Renderer& renderer = *static_cast<Renderer*>(pair.component);
            // Renderers of another type on the same game object are left to the pass of their own
            // type.
            if (renderer.GetRendererType() != data->rendererType || !renderer.IsInScene())
                continue;
            if (renderer.GetStaticBatchSubMeshCount() != 0)
                DeferRenderer(*data, renderer);
            else
                UpdateOneRenderer(renderer, hierarchy, slot, *data);
        }
    }
}

// The deferred array starts uninitialised; only the entries filled by DeferRenderer may be read.
// FinishRendererJobDataDefault must get the same label, as it frees both allocations.
static RendererUpdateJobData* MakeRendererJobData(RendererScene& scene, MemLabelId label, int32_t deferredCapacity)
{
    RendererUpdateJobData* data = TEVRA_NEW(RendererUpdateJobData, label)();
    data->sceneBounds = scene.GetBounds();
    data->deferredCapacity = deferredCapacity;
    data->deferred = static_cast<Renderer**>(TEVRA_MALLOC(label, sizeof(Renderer*) * size_t(deferredCapacity)));
    return data;
}

// One deferred slot per scene entry plus one, so that an empty scene still asks for a capacity of
// 1 and not 0.
RendererUpdateJobData* CreateRendererJobDataDefault(RendererScene& scene, MemLabelId label)
{
    // Only renderers in the scene are updated in batches.
    return MakeRendererJobData(scene, label, int32_t(scene.GetEntryCount()) + 1);
}

RendererUpdateJobData* CreateRendererJobDataForRendererDefault(RendererScene& scene, Renderer& renderer,
                                                               MemLabelId label)
{
    // A single slot is enough, since only this renderer can be deferred.
    RendererUpdateJobData* data = MakeRendererJobData(scene, label, 1);
    data->renderer = &renderer;
    return data;
}

// Updates the deferred renderers from the transform they are rendered with and then frees the job
// data, which must not be used afterwards.
void FinishRendererJobDataDefault(RendererUpdateJobData* data, MemLabelId label)
{
    const int32_t count = std::min(data->deferredCount, data->deferredCapacity);
    for (int32_t i = 0; i < count; ++i)
    {
        Renderer& renderer = *data->deferred[i];
        const Transform* source = renderer.GetTransformForRendering();
        if (source == nullptr)
            continue;
        const TransformAccess access = source->GetTransformAccess();
        if (access.hierarchy != nullptr)
            UpdateOneRenderer(renderer, *access.hierarchy, int32_t(access.index), *data);
    }
    // The array goes first, because its pointer is stored in data.
    TEVRA_FREE(label, data->deferred);
    TEVRA_DELETE(data, label);
}

void RegisterDefaultRendererUpdates(uint32_t typeId, uint64_t extraSystemMask)
{
    // Has no effect before the manager exists, so a type has to call this after the manager's
    // start-up callback has run.
    if (!HasRendererUpdateManager())
        return;
    GetRendererUpdateManager().RegisterRendererType(
        typeId, extraSystemMask, &UpdateRendererTransformsDefault, &CreateRendererJobDataDefault,
        &CreateRendererJobDataForRendererDefault, &FinishRendererJobDataDefault);
}
