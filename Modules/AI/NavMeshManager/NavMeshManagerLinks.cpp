// The navigation manager's off-mesh link components and the links the game makes between two
// points; agents traversing a link that is made again go on over its new reference.
#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/OffMeshLinkComponent.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Object.h"

// Keeps the registry of link components, edits links in the mesh, and carries agents over when
// links are made again. Components sit in m_Links and know their own index, which the swap on
// removal keeps right. Links between two points go straight to the mesh and are known by their
// PolygonRef alone. ReattachComponents fills in what is missing after tiles change, while
// UpdateLinksKeepingTraversals notes who is on which link, updates the links, then points those
// agents at the new references.
void NavMeshManager::RegisterOffMeshLink(OffMeshLinkComponent& link, int32_t& index)
{
    index = static_cast<int32_t>(m_Links.size());
    m_Links.push_back(&link);
}

void NavMeshManager::UnregisterOffMeshLink(int32_t& index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Links.size())
        return;
    // The last link fills the gap, so order is not kept: removing index 0 of 3 puts link 2 in slot
    // 0. Writing -1 to index comes last, so it also holds when the removed link is the last one
    // and index is its own stored field.
    OffMeshLinkComponent* last = m_Links.back();
    m_Links[static_cast<size_t>(index)] = last;
    last->ManagerIndex() = index;
    m_Links.pop_back();
    index = -1;
}

PolygonRef NavMeshManager::AddOffMeshLink(const Vector3f& start, const Vector3f& end, uint32_t userID,
                                          bool biDirectional, uint8_t area, int32_t agentTypeID)
{
    if (m_Mesh == nullptr)
        return 0;
    OffMeshLinkParams params;
    params.start = start;
    params.end = end;
    params.up = Vector3f(0.0f, 1.0f, 0.0f);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.linkDirection = biDirectional ? 1 : 0;
    // The flag is the bit numbered by the area, so area 3 gives 8. The mask keeps the shift below
    // 32, which means area 33 shares bit 1 with area 1.
    params.flags = 1u << (area & 31);
    params.area = area;
    params.reserved = 0;
    params.userID = userID;
    params.agentTypeID = agentTypeID;
    const Vector3f extents = GetLinkQueryExtents(agentTypeID);
    return m_Mesh->AddOffMeshLink(params, extents.x, extents.y);
}

void NavMeshManager::RemoveOffMeshLink(PolygonRef ref)
{
    if (m_Mesh != nullptr)
        m_Mesh->RemoveOffMeshLink(ref);
}

void NavMeshManager::SetOffMeshLinkCostModifier(PolygonRef ref, float cost)
{
    if (m_Mesh != nullptr)
        m_Mesh->SetOffMeshLinkCostModifier(ref, cost);
}

void NavMeshManager::SetOffMeshLinkActivated(PolygonRef ref, bool activated)
{
    if (m_Mesh == nullptr)
        return;
    uint32_t flags = 0;
    // The area is read along with the flags because an inactive link has no flag left to tell
    // which bit to set again.
    uint8_t area = 0;
    m_Mesh->GetPolyFlagsAndArea(ref, &flags, &area);
    // Only a change is written: an active link carries its area's flag, an inactive one none.
    if ((flags == 0) == activated)
        m_Mesh->SetOffMeshLinkFlags(ref, activated ? 1u << (area & 31) : 0u);
}

// On false, start and end are left untouched.
bool NavMeshManager::GetOffMeshLinkPositions(PolygonRef ref, Vector3f& start, Vector3f& end) const
{
    const OffMeshLink* link = m_Mesh != nullptr ? m_Mesh->GetOffMeshLinkConst(ref) : nullptr;
    if (link == nullptr)
        return false;
    start = link->ends[0].pos;
    end = link->ends[1].pos;
    return true;
}

void NavMeshManager::UpdateOffMeshLinks()
{
    const bool running = IsSimulationActive();
    for (size_t i = 0; i < m_Links.size(); ++i)
    {
        if (running)
            m_Links[i]->UpdateConnectionIfNeeded();
        else
            m_Links[i]->UpdateConnection();
    }
}

// Touches just the agents that are not placed and asks links to add only a missing connection, so
// it can run after each tile added without disturbing the rest.
void NavMeshManager::ReattachComponents()
{
    for (NavMeshAgent* agent : m_Agents)
        if (!agent->IsPlaced())
            agent->CreateAgent();
    for (OffMeshLinkComponent* link : m_Links)
        link->AddConnectionIfMissing();
}

void NavMeshManager::UpdateLinksKeepingTraversals()
{
    if (m_Links.empty())
        return;
    // Which agent is on which component's link, before the links may be made again.
    struct OnLink
    {
        NavMeshAgent* agent;
        uint32_t userID;
    };
    dynamic_array<OnLink> onLinks(kMemTempAlloc);
    if (m_Crowd != nullptr)
        for (NavMeshAgent* agent : m_Agents)
        {
            const LinkTraversalState* state = agent->IsPlaced() ? m_Crowd->GetAgentLinkState(agent->GetCrowdHandle())
                                                                : nullptr;
            uint32_t userID = 0;
            // A user ID of 0 names no component, so an agent on such a link is not recorded.
            if (state != nullptr && state->link != 0 &&
                !NavMeshStatusFailed(m_Mesh->GetOffMeshLinkUserId(state->link, &userID)) && userID != 0)
                onLinks.push_back(OnLink{agent, userID});
        }
    UpdateOffMeshLinks();
    for (const OnLink& entry : onLinks)
    {
        // The component is looked up again by ID, as the link reference noted before the update
        // may be gone. The cast gives null if the ID no longer leads to a link component.
        OffMeshLinkComponent* component =
            dynamic_cast<OffMeshLinkComponent*>(Object::IDToPointer(static_cast<int32_t>(entry.userID)));
        // m_Crowd needs no test here, since onLinks is filled only when there is a crowd.
        if (component != nullptr && component->GetLinkRef() != 0 && entry.agent->IsPlaced())
            m_Crowd->SetAgentOffMeshLink(entry.agent->GetCrowdHandle(), component->GetLinkRef());
    }
}
