/*
 * Ties a pair of transforms to one link in the navigation mesh and remakes that link when its
 * inputs change. AddToManager registers the component and makes the link; RemoveFromManager undoes
 * both. Setting an end only marks the component dirty, and the next UpdateConnectionIfNeeded
 * rebuilds, while cost and activation go straight to an existing link. An m_LinkRef of 0 means
 * there is no link, and the stored end positions are the baseline for measuring later movement.
 */
#include "Modules/AI/Components/OffMeshLinkComponent.h"
#include <algorithm>
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Area 1 is "Not Walkable": no link may carry it.
constexpr int32_t kNotWalkableArea = 1;

float DistanceSquared(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return Dot(d, d);
}
} // namespace

OffMeshLinkComponent::OffMeshLinkComponent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

OffMeshLinkComponent::~OffMeshLinkComponent() = default;

template <class TransferFunction>
void OffMeshLinkComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID", 0x800000);
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_CostOverride, "m_CostOverride");
    transfer.Transfer(m_BiDirectional, "m_BiDirectional", kMetaBoolean);
    transfer.Transfer(m_Activated, "m_Activated", kMetaBoolean);
    transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions", kMetaBoolean);
    // The one-byte switches above can leave the stream off a four-byte boundary, so it is padded
    // before the area. The link, the dirty mark and the measured positions are not stored.
    transfer.Align();
    transfer.Transfer(m_Area, "m_AreaIndex");
}

void OffMeshLinkComponent::AddToManager()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterOffMeshLink(*this, m_ManagerIndex);
    AddConnectionIfMissing();
}

void OffMeshLinkComponent::RemoveFromManager()
{
    // The link goes first, while the component is still registered. This leaves m_LinkRef at 0, so
    // a later AddToManager makes a fresh link.
    RemoveConnection();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterOffMeshLink(m_ManagerIndex);
}

// Expects no current link: m_LinkRef is overwritten, and the handle of a link still in the mesh
// would be lost. UpdateConnection therefore removes first.
void OffMeshLinkComponent::AddConnection()
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    NavMeshManager* manager = GetNavMeshManager();
    if (start == nullptr || end == nullptr || m_Area == kNotWalkableArea || manager == nullptr)
        return;
    const Vector3f from = start->GetPosition();
    const Vector3f to = end->GetPosition();
    // The clamp keeps the area within 0 to 31, so 40 is passed as 31 and -3 as 0.
    m_LinkRef = manager->AddOffMeshLink(from, to, static_cast<uint32_t>(GetInstanceID()), m_BiDirectional != 0,
                                        static_cast<uint8_t>(std::clamp(m_Area, 0, 31)), m_AgentTypeID);
    if (m_LinkRef == 0)
    {
        // Kept as requested, so that a move of the ends is measured from here.
        m_StartPosition = from;
        m_EndPosition = to;
        return;
    }
    // Cost and activation are not arguments of AddOffMeshLink, so a remade link needs both set
    // again.
    manager->SetOffMeshLinkCostModifier(m_LinkRef, m_CostOverride);
    manager->SetOffMeshLinkActivated(m_LinkRef, m_Activated != 0);
    manager->GetOffMeshLinkPositions(m_LinkRef, m_StartPosition, m_EndPosition);
    const Vector3f extents = manager->GetLinkQueryExtents(m_AgentTypeID);
    // With extents of 0.5 in x and 0.75 in y, an end may drift 0.5 units before the link is
    // remade.
    m_MoveThreshold = std::min(extents.x, extents.y);
}

void OffMeshLinkComponent::RemoveConnection()
{
    if (m_LinkRef == 0)
        return;
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RemoveOffMeshLink(m_LinkRef);
    m_LinkRef = 0;
}

void OffMeshLinkComponent::UpdateConnection()
{
    // Returning before m_Dirty is cleared keeps a change made while inactive pending.
    if (!GetEnabled() || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    RemoveConnection();
    AddConnection();
    // Cleared even when no link could be made, so the attempt is not repeated on every check.
    m_Dirty = 0;
}

void OffMeshLinkComponent::AddConnectionIfMissing()
{
    if (m_LinkRef == 0)
        UpdateConnection();
}

void OffMeshLinkComponent::UpdateConnectionIfNeeded()
{
    if (m_Dirty != 0 || (m_AutoUpdatePositions != 0 && EndPointsMoved()))
        UpdateConnection();
}

bool OffMeshLinkComponent::EndPointsMoved() const
{
    const Transform* start = m_Start;
    const Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    // Both sides are squared: a threshold of 0.5 becomes 0.25, so a move of 0.6 (0.36) counts and
    // one of exactly 0.5 does not.
    const float threshold = m_MoveThreshold * m_MoveThreshold;
    return DistanceSquared(start->GetPosition(), m_StartPosition) > threshold ||
           DistanceSquared(end->GetPosition(), m_EndPosition) > threshold;
}

void OffMeshLinkComponent::SetStart(Transform* start)
{
    m_Start = start;
    m_Dirty = 1;
}

void OffMeshLinkComponent::SetEnd(Transform* end)
{
    m_End = end;
    m_Dirty = 1;
}

void OffMeshLinkComponent::SetCostOverride(float cost)
{
    // Stored even without a link, so that AddConnection can apply it later.
    m_CostOverride = cost;
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_LinkRef != 0)
        manager->SetOffMeshLinkCostModifier(m_LinkRef, cost);
}

void OffMeshLinkComponent::SetActivated(bool activated)
{
    m_Activated = activated ? 1 : 0;
    if (NavMeshManager* manager = GetNavMeshManager(); manager != nullptr && m_LinkRef != 0)
        manager->SetOffMeshLinkActivated(m_LinkRef, activated);
}

IMPLEMENT_OBJECT_CLASS(OffMeshLinkComponent, 191, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(OffMeshLinkComponent)
