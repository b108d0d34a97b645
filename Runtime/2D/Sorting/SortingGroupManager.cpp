/*
 * Keeps a table of sorting groups, a linked list of those waiting for an update, and an array of
 * sort records parallel to the table. A changed renderer leads to MarkDirty, either through the
 * group ID it already stores or through a search up its parents, and MarkDirty puts that group at
 * the head of the list. The player loop then calls Update, which walks the list, runs the groups'
 * callbacks and refreshes the records that GetSortRecords copies out. Groups are held by pointer
 * and never freed here.
 */
#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
constexpr char kUpdateSystem[] = "PostLateUpdate/SortingGroupsUpdate";
SortingGroupManager* s_Manager = nullptr;

GameObject* ParentGameObject(const GameObject* gameObject)
{
    // A missing object, transform or parent gives null, which is what ends the upward walk in
    // FindSortingGroup.
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    return parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
}

void SortingGroupsUpdate()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void CreateSortingGroupManager(void*)
{
    if (s_Manager != nullptr)
        return;
    s_Manager = TEVRA_NEW(SortingGroupManager, kMemManager)(kMemDynamicArray);
    SetPlayerLoopSystemFunction(kUpdateSystem, &SortingGroupsUpdate);
}

void DestroySortingGroupManager(void*)
{
    const int slot = FindPlayerLoopSystemSlot(kUpdateSystem);
    // The system entry is cleared only while it still holds this function, so a replacement
    // installed by other code survives shutdown.
    if (slot >= 0 && GetPlayerLoopSystemFunction(static_cast<size_t>(slot)) == &SortingGroupsUpdate)
        SetPlayerLoopSystemFunction(kUpdateSystem, nullptr);
    TEVRA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

StaticCallbackNode s_SortingGroupManagerNode(&CreateSortingGroupManager, &DestroySortingGroupManager,
                                             kStaticCallbackOrderDefault);
} // namespace

SortingGroupManager* GetSortingGroupManager()
{
    return s_Manager;
}

SortingGroupManager::SortingGroupManager(MemLabelId label) : m_Groups(label), m_Records(label) {}

SortingGroupManager::~SortingGroupManager()
{
    // Unlink moves the head on, so this loop ends with every queued group's links reset. Groups
    // still in the table are written to below, so their memory has to be valid when the manager is
    // destroyed.
    while (m_DirtyHead != nullptr)
        Unlink(*m_DirtyHead);
    for (SortingGroup* group : m_Groups)
    {
        if (group != nullptr)
            group->sortingGroupID = kNoSortingGroup;
    }
}

void SortingGroupManager::AddSortingGroup(SortingGroup& group)
{
    // The ID alone proves nothing, so the slot must also point back at this group. That makes a
    // second add a no-op.
    if (group.sortingGroupID < m_Groups.size() && m_Groups[group.sortingGroupID] == &group)
        return;
    group.sortingGroupID = static_cast<uint32_t>(m_Groups.size()) & kNoSortingGroup;
    m_Groups.push_back(&group);
}

void SortingGroupManager::RemoveSortingGroup(SortingGroup& group)
{
    if (group.sortingGroupID < m_Groups.size() && m_Groups[group.sortingGroupID] == &group)
        m_Groups[group.sortingGroupID] = nullptr;
    // Only the tail shrinks, because closing a hole would shift the IDs of later groups. With
    // groups 0, 1 and 2, removing 1 leaves the size at 3; removing 2 then drops both slots and the
    // next group added gets ID 1.
    while (!m_Groups.empty() && m_Groups.back() == nullptr)
        m_Groups.pop_back();
    Unlink(group);
    group.sortingGroupID = kNoSortingGroup;
}

SortingGroup* SortingGroupManager::FindSortingGroup(const Renderer& renderer) const
{
    for (GameObject* level = renderer.GetGameObjectPtr(); level != nullptr; level = ParentGameObject(level))
    {
        // The whole table is scanned once per hierarchy level, so the cost grows with depth times
        // table size.
        for (SortingGroup* group : m_Groups)
        {
            if (group == nullptr || group->gameObject != level)
                continue;
            if (group->enabled && group->added && group->sortingGroupID != kNoSortingGroup)
                return group;
            break; // the nearest group at this level does not govern: look above its game object
        }
    }
    return nullptr;
}

void SortingGroupManager::UpdateRendererSortingGroup(Renderer& renderer)
{
    const uint32_t current = renderer.GetSortingGroupID(0);
    if (current != kNoSortingGroup)
    {
        // A stored ID is taken as it is, without checking the hierarchy, and the renderer's slot
        // is not changed.
        MarkDirty(current);
        return;
    }
    SortingGroup* group = FindSortingGroup(renderer);
    if (group == nullptr)
        ClearSortingGroup(renderer);
    else
        MarkDirty(group->sortingGroupID);
}

void SortingGroupManager::ClearSortingGroup(BaseRenderer& renderer)
{
    for (int slot = 0; slot < renderer.GetSortingGroupSlotCount(); ++slot)
        renderer.SetSortingGroupID(kNoSortingGroup, slot);
}

void SortingGroupManager::MarkDirty(uint32_t sortingGroupID)
{
    if (sortingGroupID == kNoSortingGroup || sortingGroupID >= m_Groups.size())
        return;
    SortingGroup* group = m_Groups[sortingGroupID];
    if (group == nullptr)
        return;
    group->dirty = 1;
    if (group->sortingGroupID == kNoSortingGroup || m_DirtyHead == group)
        return;
    // Taking the group out first lets a queued group move to the front without appearing twice,
    // and leaves its previousDirty null, as Unlink expects of the head.
    Unlink(*group);
    group->nextDirty = m_DirtyHead;
    if (m_DirtyHead != nullptr)
        m_DirtyHead->previousDirty = group;
    m_DirtyHead = group;
    group->inDirtyList = true;
}

void SortingGroupManager::Unlink(SortingGroup& group)
{
    if (!group.inDirtyList)
        return;
    // No predecessor means the group is the head, so the head itself has to move on.
    if (group.previousDirty != nullptr)
        group.previousDirty->nextDirty = group.nextDirty;
    else
        m_DirtyHead = group.nextDirty;
    if (group.nextDirty != nullptr)
        group.nextDirty->previousDirty = group.previousDirty;
    group.previousDirty = nullptr;
    group.nextDirty = nullptr;
    group.inDirtyList = false;
}

void SortingGroupManager::Update()
{
    if (m_Groups.empty())
        return;
    // A group's update may queue others: read the successor first, then take the group off.
    for (SortingGroup* group = m_DirtyHead; group != nullptr;)
    {
        SortingGroup* next = group->nextDirty;
        Unlink(*group);
        if (group->update != nullptr)
            group->update(*group);
        group = next;
    }
    m_Records.resize_initialized(m_Groups.size(), SortingGroupSortRecord{Vector3f(0, 0, 0), Vector3f(1, 1, 1), 0});
    for (size_t i = 0; i < m_Groups.size(); ++i)
    {
        const SortingGroup* group = m_Groups[i];
        // Record i belongs to group ID i, so holes and nested groups keep their place in the array
        // and are merely not written.
        if (group == nullptr || group->nestedInID != kNoSortingGroup)
            continue;
        const Transform* transform = group->gameObject != nullptr ? group->gameObject->QueryComponent<Transform>() : nullptr;
        SortingGroupSortRecord& record = m_Records[i];
        record.position = transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        record.scale = Vector3f(1.0f, 1.0f, 1.0f);
        record.sortKey = ComputeSortKey(group->sortingLayer, group->sortingOrder);
    }
}

void SortingGroupManager::GetSortRecords(dynamic_array<SortingGroupSortRecord>& out) const
{
    out.assign(m_Records.begin(), m_Records.end());
}
