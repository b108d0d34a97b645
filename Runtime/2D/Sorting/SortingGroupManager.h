#pragma once
// The sorting groups: a group makes the renderers below it in the transform hierarchy sort as
// one unit, by the group's sorting layer and order. The manager keeps the table of groups (a
// group's index is its sorting-group ID), finds the group that governs a renderer, queues groups
// whose contents changed, and once per frame ("PostLateUpdate/SortingGroupsUpdate") rebuilds one
// sort record per top-level group for culling.
//
// No sorting-group component exists yet: nothing adds groups, so the table stays empty and every
// renderer resolves to no group (its group ID reads kNoSortingGroup). SortingGroup below is what
// the manager needs of one; the component will carry it.
//
//   if (SortingGroupManager* manager = GetSortingGroupManager())
//       manager->UpdateRendererSortingGroup(renderer);
//
// Main thread only; the records are copied out for the culling jobs.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"
#include "Runtime/Math/Vector3.h"

class GameObject;
class Renderer;

// What the manager reads and writes of a sorting group.
struct SortingGroup
{
    GameObject* gameObject = nullptr;
    bool enabled = true;
    // Enabled on an active game object.
    bool added = false;
    // Its index in the manager's table (kNoSortingGroup while not in it), and the group it is
    // nested in (kNoSortingGroup for a top-level group); 20 bits each.
    uint32_t sortingGroupID = kNoSortingGroup;
    uint32_t nestedInID = kNoSortingGroup;
    uint8_t dirty = 0;
    // The dirty list's links.
    SortingGroup* previousDirty = nullptr;
    SortingGroup* nextDirty = nullptr;
    bool inDirtyList = false;
    int16_t sortingLayer = 0;
    int16_t sortingOrder = 0;
    // The group's own update: assigns IDs and orders to the renderers under it; the manager calls
    // it for each queued group, after taking it off the list.
    void (*update)(SortingGroup& group) = nullptr;
};

// One per top-level group, 28 bytes, handed to culling.
struct SortingGroupSortRecord
{
    Vector3f position;
    Vector3f scale;
    uint32_t sortKey;
};
static_assert(sizeof(SortingGroupSortRecord) == 28, "culling reads 28-byte records");

class SortingGroupManager
{
public:
    explicit SortingGroupManager(MemLabelId label);
    ~SortingGroupManager();
    SortingGroupManager(const SortingGroupManager&) = delete;
    SortingGroupManager& operator=(const SortingGroupManager&) = delete;

    // For the sorting-group component: puts the group in the table, giving it the next ID.
    void AddSortingGroup(SortingGroup& group);
    // Takes it out of the table and the dirty list; its ID becomes kNoSortingGroup and its slot
    // stays empty (empty slots at the end are dropped), so that the other groups keep theirs.
    void RemoveSortingGroup(SortingGroup& group);
    size_t GetSortingGroupCount() const { return m_Groups.size(); }

    // The nearest group above the renderer (on its game object or an ancestor) that is enabled,
    // added and in the table, skipping the others; null when there is none.
    SortingGroup* FindSortingGroup(const Renderer& renderer) const;
    // After the renderer's sorting key changed: its group, or the one that should govern it, is
    // queued; a renderer under none is cleared. The renderer's slot is the group's to write.
    void UpdateRendererSortingGroup(Renderer& renderer);
    // Every sorting-group slot of the renderer becomes kNoSortingGroup.
    static void ClearSortingGroup(BaseRenderer& renderer);
    // Marks the group of that ID dirty and queues it at the front; an unknown ID is ignored.
    void MarkDirty(uint32_t sortingGroupID);
    // The frame's step: runs the queued groups' updates, then rewrites the top-level records.
    void Update();
    // Resizes out to the record count and copies the records.
    void GetSortRecords(dynamic_array<SortingGroupSortRecord>& out) const;

    // The sort key of a layer value and an order, as renderers compute theirs.
    static uint32_t ComputeSortKey(int16_t sortingLayer, int16_t sortingOrder)
    {
        return BaseRenderer::ComputeSortingKey(sortingLayer, sortingOrder);
    }

private:
    void Unlink(SortingGroup& group);

    dynamic_array<SortingGroup*> m_Groups;
    dynamic_array<SortingGroupSortRecord> m_Records;
    SortingGroup* m_DirtyHead = nullptr;
};

// Null before start-up and after shutdown.
SortingGroupManager* GetSortingGroupManager();
