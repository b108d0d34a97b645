/*
 * Caches world positions of anchor transforms in a reference-counted table keyed by instance ID,
 * next to a set of the IDs whose transform could not be found. Each added reference needs a
 * matching removal, and UpdateProbeAnchors moves entries between resolved and pending while
 * refreshing positions. All state lives in one heap object between initialisation and cleanup;
 * outside that span, changes are ignored and lookups find nothing.
 */
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include <unordered_map>
#include <unordered_set>
#include <vector>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Transform/Transform.h"

namespace
{
struct ReflectionProbeAnchorTables
{
    // Between calls, an ID is in this set exactly when its entry in the map has needsResolve set.
    // Code that changes one must change the other.
    std::unordered_set<int32_t> pending;
    std::unordered_map<int32_t, ProbeAnchorData> anchors;
};

ReflectionProbeAnchorTables* g_ReflectionProbeAnchors = nullptr;

// Looked up by ID on each use, so the tables never hold a transform pointer that could dangle.
Transform* ReflectionProbeAnchorTransform(int32_t id)
{
    return DynamicObjectCast<Transform>(Object::IDToPointer(id));
}
} // namespace

void InitializeReflectionProbeAnchorManager()
{
    if (g_ReflectionProbeAnchors == nullptr)
        g_ReflectionProbeAnchors = TEVRA_NEW(ReflectionProbeAnchorTables, kMemRenderer)();
}

void CleanupReflectionProbeAnchorManager()
{
    TEVRA_DELETE(g_ReflectionProbeAnchors, kMemRenderer);
    g_ReflectionProbeAnchors = nullptr;
}

void AddProbeAnchorReference(int32_t id)
{
    if (id == 0 || g_ReflectionProbeAnchors == nullptr)
        return;
    // The subscript creates a missing entry with a count of 0, which is how the first reference is
    // recognised. Later references only raise the count and do not read the position again.
    ProbeAnchorData& entry = g_ReflectionProbeAnchors->anchors[id];
    if (entry.referenceCount == 0)
    {
        if (Transform* transform = ReflectionProbeAnchorTransform(id))
        {
            entry.position = transform->GetPosition();
            entry.needsResolve = false;
        }
        else
        {
            entry.needsResolve = true;
            g_ReflectionProbeAnchors->pending.insert(id);
        }
    }
    ++entry.referenceCount;
}

void RemoveProbeAnchorReference(int32_t id)
{
    if (id == 0 || g_ReflectionProbeAnchors == nullptr)
        return;
    auto it = g_ReflectionProbeAnchors->anchors.find(id);
    if (it == g_ReflectionProbeAnchors->anchors.end())
        return;
    // With two references, the first removal leaves 1 and keeps the entry; the second reaches 0
    // and erases it.
    if (--it->second.referenceCount > 0)
        return;
    if (it->second.needsResolve)
        g_ReflectionProbeAnchors->pending.erase(id);
    g_ReflectionProbeAnchors->anchors.erase(it);
}

void UpdateProbeAnchors()
{
    if (g_ReflectionProbeAnchors == nullptr)
        return;
    // IDs are collected first, because erasing from the set inside the loop over it would
    // invalidate the iterator. Their positions are read in the last loop of this same update.
    std::vector<int32_t> resolved;
    for (int32_t id : g_ReflectionProbeAnchors->pending)
    {
        if (ReflectionProbeAnchorTransform(id) != nullptr)
        {
            g_ReflectionProbeAnchors->anchors[id].needsResolve = false;
            resolved.push_back(id);
        }
    }
    for (int32_t id : resolved)
        g_ReflectionProbeAnchors->pending.erase(id);
    // Every resolved anchor reads its world position again; an anchor whose transform went away
    // waits in the pending set until one with its ID is loaded again.
    for (auto& [id, entry] : g_ReflectionProbeAnchors->anchors)
    {
        if (entry.needsResolve)
            continue;
        if (Transform* transform = ReflectionProbeAnchorTransform(id))
            entry.position = transform->GetPosition();
        else
        {
            // The entry and its count stay, so the references remain valid while the transform is
            // gone.
            entry.needsResolve = true;
            g_ReflectionProbeAnchors->pending.insert(id);
        }
    }
}

const ProbeAnchorData* FindProbeAnchor(int32_t id)
{
    if (g_ReflectionProbeAnchors == nullptr)
        return nullptr;
    auto it = g_ReflectionProbeAnchors->anchors.find(id);
    // The pointer stays valid when other anchors are added, but not once this entry is erased.
    return it != g_ReflectionProbeAnchors->anchors.end() ? &it->second : nullptr;
}

bool IsProbeAnchorPending(int32_t id)
{
    return g_ReflectionProbeAnchors != nullptr && g_ReflectionProbeAnchors->pending.count(id) != 0;
}

bool HasProbeAnchor(const Transform& anchor)
{
    return FindProbeAnchor(anchor.GetInstanceID()) != nullptr;
}

Vector3f GetProbeAnchorPosition(const Transform& anchor)
{
    const ProbeAnchorData* entry = FindProbeAnchor(anchor.GetInstanceID());
    // A resolved anchor answers with its position at the last update, even if it has moved since.
    // Unknown and pending anchors read the transform directly.
    return entry != nullptr && !entry->needsResolve ? entry->position : anchor.GetPosition();
}

void CalculateProbeSamplingBounds(const Transform* anchor, const AABB& rendererBounds, AABB& outBounds,
                                  int32_t& outProbeIndex, int32_t& outImportance)
{
    outBounds = rendererBounds;
    outProbeIndex = -1;
    outImportance = -1;
    if (anchor == nullptr)
        return;
    const GameObject* gameObject = anchor->GetGameObjectPtr();
    const ReflectionProbe* probe = gameObject != nullptr ? gameObject->QueryComponent<ReflectionProbe>() : nullptr;
    if (probe != nullptr && probe->GetProbeType() == kReflectionProbeCube && probe->GetDataIndex() >= 0)
    {
        outProbeIndex = probe->GetDataIndex();
        outImportance = probe->GetImportance();
        return;
    }
    // Only the centre moves; the size stays the renderer's. Card probes and unregistered probes
    // also end up here.
    outBounds.m_Center = GetProbeAnchorPosition(*anchor);
}
