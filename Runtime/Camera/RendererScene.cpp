/*
 * Keeps the scene's renderers in three parallel arrays (entry, bounds, visibility flags) where a
 * renderer's handle is its index, so whatever moves an entry must move all three and tell the
 * renderer its new handle. The first m_StaticCount indices follow the occlusion data's numbering;
 * the others are packed and reordered freely. While pending mode is on, additions and removals are
 * queued so that indices stay put, and ApplyPendingChanges replays them later. Cull results set
 * visibility bits, from which renderers are told that they became visible or invisible.
 */
#include "Runtime/Camera/RendererScene.h"
#include <algorithm>
#include <utility>
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Culling/CullingVisibleLists.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<RendererScene> s_RendererScene(kMemRenderer, 16, "", "");

// The cast is unchecked; it holds because AddRenderer stores only Renderer objects.
Renderer* RendererOf(BaseRenderer* renderer)
{
    return static_cast<Renderer*>(renderer);
}
} // namespace

RendererScene::RendererScene(MemLabelId)
    : m_PendingAdditions(kMemDynamicArray),
      m_PendingRemovals(kMemDynamicArray),
      m_Entries(kMemDynamicArray),
      m_Bounds(kMemDynamicArray),
      m_Visibility(kMemDynamicArray),
      m_StaticCount(0),
      m_PendingModeDepth(0),
      m_ReinitializeOcclusion(false),
      m_NextOcclusionData(kMemDynamicArray)
{
    // The callback list holds a raw pointer to this scene, so the destructor has to unregister the
    // same function and pointer pair.
    GlobalCallbacks::Get().afterSceneCulled.Register(nullptr, &SceneCulledCallback, this);
}

RendererScene::~RendererScene()
{
    CleanupOcclusionData();
    GlobalCallbacks::Get().afterSceneCulled.Unregister(&SceneCulledCallback, this);
}

void RendererScene::SceneCulledCallback(void* scene, const CullingVisibleLists& visible, const void*)
{
    static_cast<RendererScene*>(scene)->NotifySceneCulled(visible);
}

// Outside pending mode the renderer is appended behind the static range and gets its index back.
// In pending mode it gets kInvalidSceneHandle, and ApplyPendingChanges later calls its
// RefreshSceneState. Queueing the same renderer twice reuses its queued addition.
SceneHandle RendererScene::AddRenderer(Renderer& renderer)
{
    if (!IsInPendingMode())
    {
        const GameObject* gameObject = renderer.GetGameObjectPtr();
        RendererSceneEntry entry;
        entry.renderer = &renderer;
        entry.layer = gameObject != nullptr ? renderer.GetLayer() : 0;
        entry.staticSlot = -1;
        entry.lodDataIndex = 0;
        entry.lodMask = 0;
        entry.occludee = 1;
        entry.packed = 0;
        m_Entries.push_back(entry);
        m_Bounds.push_back(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
        m_Visibility.push_back(0);
        return static_cast<SceneHandle>(m_Entries.size() - 1);
    }

    PendingAddition* addition = nullptr;
    for (size_t i = m_PendingAdditions.size(); i-- > 0;)
    {
        if (m_PendingAdditions[i].renderer == &renderer)
        {
            addition = &m_PendingAdditions[i];
            break;
        }
    }
    if (addition == nullptr)
    {
        m_PendingAdditions.push_back(PendingAddition{&renderer, 1});
        addition = &m_PendingAdditions.back();
    }
    addition->renderer = &renderer;
    // Set afresh on each call, because a removal may have been queued since the renderer was first
    // queued.
    addition->addFirst = 1;
    // A removal of this renderer's old entry is queued: the removal goes first.
    for (SceneHandle handle : m_PendingRemovals)
    {
        if (handle >= 0 && size_t(handle) < m_Entries.size() && m_Entries[size_t(handle)].renderer == &renderer)
        {
            addition->addFirst = 0;
            break;
        }
    }
    return kInvalidSceneHandle;
}

// Returns the renderer the entry held, which is null for a placeholder. Outside pending mode the
// handles of other renderers can change, since the last entry fills the gap.
Renderer* RendererScene::RemoveRenderer(SceneHandle handle)
{
    if (handle < 0 || size_t(handle) >= m_Entries.size())
    {
        TEVRA_LOG_ERROR("Invalid SceneHandle");
        return nullptr;
    }
    RendererSceneEntry& entry = m_Entries[size_t(handle)];
    Renderer* renderer = RendererOf(entry.renderer);
    if (IsInPendingMode())
    {
        for (PendingAddition& addition : m_PendingAdditions)
        {
            // An addition still queued for the holder of this handle is nulled, which
            // ApplyPendingChanges skips.
            if (addition.renderer != nullptr && addition.renderer->GetSceneHandle() == handle)
            {
                addition.renderer = nullptr;
                break;
            }
        }
        entry.packed |= kSceneRemovalPending;
        // A handle is queued once only: a second removal of the same index would hit whichever
        // entry had moved into it.
        if (std::find(m_PendingRemovals.begin(), m_PendingRemovals.end(), handle) == m_PendingRemovals.end())
            m_PendingRemovals.push_back(handle);
        return renderer;
    }
    if (uint32_t(handle) < m_StaticCount)
    {
        // Static slots keep the occlusion data's numbering: the entry stays as a placeholder.
        m_Visibility[size_t(handle)] = 0;
        entry.renderer = nullptr;
        return renderer;
    }
    RemoveEntryAt(handle);
    return renderer;
}

// Constant-time removal that doesn't keep the order. It is only right for indices outside the
// static range, or once m_StaticCount is 0.
void RendererScene::RemoveEntryAt(SceneHandle handle)
{
    const SceneHandle last = static_cast<SceneHandle>(m_Entries.size() - 1);
    if (handle != last)
        MoveEntry(last, handle);
    m_Entries.pop_back();
    m_Bounds.pop_back();
    m_Visibility.pop_back();
}

// Overwrites the target and leaves the source as it was, so the caller must drop the source
// afterwards.
void RendererScene::MoveEntry(SceneHandle from, SceneHandle to)
{
    m_Entries[size_t(to)] = m_Entries[size_t(from)];
    m_Bounds[size_t(to)] = m_Bounds[size_t(from)];
    m_Visibility[size_t(to)] = m_Visibility[size_t(from)];
    if (m_Entries[size_t(to)].renderer != nullptr)
        RendererOf(m_Entries[size_t(to)].renderer)->SetSceneHandle(to);
}

void RendererScene::SwapEntries(SceneHandle a, SceneHandle b)
{
    std::swap(m_Entries[size_t(a)], m_Entries[size_t(b)]);
    std::swap(m_Bounds[size_t(a)], m_Bounds[size_t(b)]);
    std::swap(m_Visibility[size_t(a)], m_Visibility[size_t(b)]);
    if (m_Entries[size_t(a)].renderer != nullptr)
        RendererOf(m_Entries[size_t(a)].renderer)->SetSceneHandle(a);
    if (m_Entries[size_t(b)].renderer != nullptr)
        RendererOf(m_Entries[size_t(b)].renderer)->SetSceneHandle(b);
}

// Nulls the queued pointer instead of erasing the element, so the queue is not called with this
// renderer when it is replayed.
void RendererScene::CancelPendingAdd(Renderer& renderer)
{
    for (PendingAddition& addition : m_PendingAdditions)
    {
        if (addition.renderer == &renderer)
            addition.renderer = nullptr;
    }
}

// Must run outside pending mode, or the removals would only be queued again. Additions marked
// addFirst go in before the removals; appending them leaves the queued handles valid. The others
// wait until their old entry is gone.
void RendererScene::ApplyPendingChanges()
{
    if (m_PendingAdditions.empty() && m_PendingRemovals.empty())
        return;
    // The refreshes below may queue nothing (not in pending mode), but they may add: work on a
    // copy of the queue so that re-entry finds it empty.
    dynamic_array<PendingAddition> additions(kMemTempAlloc);
    additions.swap(m_PendingAdditions);
    for (const PendingAddition& addition : additions)
    {
        if (addition.addFirst == 1 && addition.renderer != nullptr)
            addition.renderer->RefreshSceneState(false);
    }
    dynamic_array<SceneHandle> removals(kMemTempAlloc);
    removals.swap(m_PendingRemovals);
    std::sort(removals.begin(), removals.end());
    // Highest handle first, because each removal pulls the last entry into the gap. With five
    // entries and removals 1 and 4, taking 1 first would move entry 4 to index 1 and leave handle
    // 4 out of range.
    for (size_t i = removals.size(); i-- > 0;)
    {
        const SceneHandle handle = removals[i];
        if (handle >= 0 && size_t(handle) < m_Entries.size())
        {
            // The renderer may have been destroyed since its removal was queued (a script
            // destroying it in a render callback): the entry is going and must not reach it.
            m_Entries[size_t(handle)].packed &= ~kSceneRemovalPending;
            m_Entries[size_t(handle)].renderer = nullptr;
        }
        RemoveRenderer(handle);
    }
    for (const PendingAddition& addition : additions)
    {
        if (addition.addFirst == 0 && addition.renderer != nullptr)
            addition.renderer->RefreshSceneState(false);
    }
}

void RendererScene::BeginCameraRender()
{
    if (!IsInPendingMode())
        ApplyPendingChangesAndOcclusionData();
}

// New occlusion data is left for the next BeginCameraRender; only queued additions and removals
// are applied here.
void RendererScene::EndCameraRender()
{
    if (!IsInPendingMode())
        ApplyPendingChanges();
}

void RendererScene::ApplyPendingChangesAndOcclusionData()
{
    // Queued renderers need their entries first, since ApplyOcclusionData finds them by handle.
    ApplyPendingChanges();
    if (m_ReinitializeOcclusion)
    {
        m_ReinitializeOcclusion = false;
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ids.swap(m_NextOcclusionData);
        if (ids.empty())
            CleanupOcclusionData();
        else
            ApplyOcclusionData(ids.data(), static_cast<uint32_t>(ids.size()));
    }
}

// Copies the IDs, so the caller's array may go afterwards. A later call before the next apply
// replaces them, and a count of 0 ends in a plain cleanup.
void RendererScene::SetOcclusionDataForNextApply(const int32_t* staticRendererIDs, uint32_t count)
{
    m_NextOcclusionData.assign(staticRendererIDs, staticRendererIDs + count);
    m_ReinitializeOcclusion = true;
}

// Calls nest: entering at depth 1 and leaving again returns to 1, which is still pending. The
// intermediate renderers are locked and unlocked once per level.
void RendererScene::SetPendingMode(bool on)
{
    FAIL_IF(!on && m_PendingModeDepth == 0, "RendererScene: pending mode left more often than entered");
    m_PendingModeDepth += on ? 1 : -1;
    if (on)
        m_IntermediateRenderers.Lock();
    else
        m_IntermediateRenderers.Unlock();
}

void RendererScene::NotifySceneCulled(const CullingVisibleLists& visible)
{
    const size_t count = m_Entries.size();
    for (size_t list = 0; list < CullingVisibleLists::kListCount; ++list)
    {
        // Static list indices are absolute, the other lists count from the end of the static
        // range: with 100 static slots, index 5 of another list marks entry 105.
        const size_t offset = list == CullingVisibleLists::kStaticList ? 0 : m_StaticCount;
        for (size_t i = 0; i < visible.counts[list]; ++i)
        {
            const size_t index = size_t(visible.indices[list][i]) + offset;
            if (index < count)
                m_Visibility[index] |= kSceneVisibleThisFrame;
        }
    }
    // BecameVisible may add or remove renderers; pending mode keeps the arrays still while this
    // loop indexes them.
    SetPendingMode(true);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Equality, not a bit test: an entry also visible last frame, or already told during an
        // earlier cull of this frame, carries a further bit and is passed over.
        if (m_Visibility[i] == kSceneVisibleThisFrame && m_Entries[i].renderer != nullptr)
        {
            RendererOf(m_Entries[i].renderer)->BecameVisible();
            m_Visibility[i] |= kSceneBecameVisibleSent;
        }
    }
    SetPendingMode(false);
}

// Closes a frame's visibility, so it belongs after all culls of that frame. A second call without
// a cull between would report renderers that were just seen as invisible.
void RendererScene::NotifyInvisible()
{
    SetPendingMode(true);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (m_Visibility[i] == kSceneVisibleLastFrame && m_Entries[i].renderer != nullptr)
            RendererOf(m_Entries[i].renderer)->BecameInvisible();
        // This frame's bit moves to the last-frame place and all other bits drop, including the
        // one that records the BecameVisible call.
        m_Visibility[i] = uint8_t((m_Visibility[i] & kSceneVisibleThisFrame) << 1);
    }
    SetPendingMode(false);
    ApplyPendingChanges();
}

// Gives every ID's position an entry at that same index. For entries A, B, C and the IDs of C, an
// unknown object and A, a placeholder P is appended for slot 1 and the swaps yield C, P, A, B; B's
// handle becomes 3.
void RendererScene::ApplyOcclusionData(const int32_t* staticRendererIDs, uint32_t count)
{
    CleanupOcclusionData();
    if (count == 0)
        return;
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        Object* object = staticRendererIDs[slot] != 0 ? Object::IDToPointer(staticRendererIDs[slot]) : nullptr;
        Renderer* renderer = object != nullptr && object->Is<Renderer>() ? static_cast<Renderer*>(object) : nullptr;
        const SceneHandle handle = renderer != nullptr ? renderer->GetSceneHandle() : kInvalidSceneHandle;
        // An ID listed twice finds its slot already taken the second time and gets a placeholder,
        // as does an ID without a matching entry.
        if (handle >= 0 && size_t(handle) < m_Entries.size() && m_Entries[size_t(handle)].renderer == renderer &&
            m_Entries[size_t(handle)].staticSlot < 0)
        {
            m_Entries[size_t(handle)].staticSlot = int32_t(slot);
            continue;
        }
        RendererSceneEntry placeholder{nullptr, 0, int32_t(slot), 0, 0, 0, 0};
        m_Entries.push_back(placeholder);
        m_Bounds.push_back(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)));
        m_Visibility.push_back(0);
    }
    // Follow each cycle of the permutation until every entry sits in its static slot.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Each swap puts one entry into its final slot, so the loop ends. The target index exists
        // because every slot below count has received an entry.
        while (m_Entries[i].staticSlot >= 0 && size_t(m_Entries[i].staticSlot) != i)
            SwapEntries(SceneHandle(i), m_Entries[i].staticSlot);
    }
    m_StaticCount = count;
}

// Turns all entries back into ordinary ones and drops the placeholders, which renumbers the
// renderers moved into their places.
void RendererScene::CleanupOcclusionData()
{
    m_StaticCount = 0;
    for (RendererSceneEntry& entry : m_Entries)
        entry.staticSlot = -1;
    for (size_t i = 0; i < m_Entries.size();)
    {
        if (m_Entries[i].renderer == nullptr)
            RemoveEntryAt(SceneHandle(i));
        else
            ++i;
    }
}

RendererScene& GetRendererScene()
{
    return *s_RendererScene;
}

// Asks the holder only, without dereferencing it as GetRendererScene does.
bool HasRendererScene()
{
    return s_RendererScene.IsCreated();
}
