/*
 * Keeps an object's transform and its agent in the crowd simulation in step. The settings are
 * clamped, scaled by the transform and sent to the crowd under m_CrowdHandle, which is 0 while the
 * agent is not placed. Moves of the transform reach the crowd through SyncPosition and scale
 * changes through SyncScale; simulated motion comes back through UpdateTransform. Requests such as
 * SetDestination first take in a pending move, so that they work from the object's present
 * position.
 */
#include "Modules/AI/Components/NavMeshAgent.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshProjectSettings.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managed/ExecutionOrderManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformWorldSpace.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
// Ids of the two change systems, each used as a bit position in the 64-bit change masks. They are
// -1 until InitializeClass runs, and the helpers below do nothing for a negative id.
int32_t s_MoveInterest = -1;
int32_t s_ScaleInterest = -1;

// Lower limit for radius and height, applied to the stored values and again after scaling, so that
// a scale of 0 still gives a positive size.
constexpr float kMinimumSize = 1e-5f;
constexpr float kMaximumSpeed = 1e15f;

// Null when there is no manager. Callers test the result themselves or call CheckPlaced first.
CrowdManager* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowdManager() : nullptr;
}

// The transform's scale in world space measured along its own axes: the diagonal of the world
// rotation-and-scale rotated back by the world rotation.
Vector3f ScaleAlongOwnAxes(const TransformHierarchy& hierarchy, int32_t slot)
{
    Matrix3x3f rotationAndScale;
    CalculateWorldRotationAndScale(hierarchy, slot, rotationAndScale);
    // Only the diagonal is used; terms beside it, where skew from the parents would show, are
    // dropped.
    return Vector3f(rotationAndScale.Get(0, 0), rotationAndScale.Get(1, 1), rotationAndScale.Get(2, 2));
}

Vector3f ScaleAlongOwnAxes(const Transform& transform)
{
    const TransformAccess access = transform.GetTransformAccess();
    // Without a hierarchy the scale counts as 1, so sizes stay as they were set.
    if (access.hierarchy == nullptr)
        return Vector3f(1.0f, 1.0f, 1.0f);
    return ScaleAlongOwnAxes(*access.hierarchy, static_cast<int32_t>(access.index));
}

// Marks the transform changed for one system, so that the system's next pass sees it.
void MarkChangedFor(Transform& transform, int32_t system)
{
    if (system < 0)
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const uint64_t bit = uint64_t(1) << system;
    // The slot's mask says which transform changed and the hierarchy's mask that some transform in
    // it did. Both are set before the hierarchy is offered to the queue.
    access.hierarchy->changed[access.index] |= bit;
    access.hierarchy->changedSystems |= bit;
    GetTransformChangeDispatch().QueueHierarchyIfChanged(*access.hierarchy);
}

void SetInterested(Transform& transform, int32_t system, bool interested)
{
    if (system < 0)
        return;
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy != nullptr)
        GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, system, interested);
}

// Rotation that takes one direction to the other; the inputs need not have unit length. The cross
// product is proportional to the sine of the angle and w to 1 plus its cosine, which after
// normalising gives the half-angle quaternion. From (0, 0, 1) to (1, 0, 0) the axis is (0, 1, 0)
// and w is 1, so the result is (0, 0.707, 0, 0.707), a quarter turn about y.
Quaternionf ShortestArc(const Vector3f& from, const Vector3f& to)
{
    const Vector3f axis = Cross(from, to);
    const float w = Dot(from, to) + std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    const Quaternionf q(axis.x, axis.y, axis.z, w);
    const float length = Magnitude(q);
    // Opposite directions, or one of zero length, leave nothing to normalise and give the
    // identity.
    return length > 1e-15f ? q * (1.0f / length) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

NavMeshAgent::NavMeshAgent(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::InitializeClass()
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    // Movement and scale are separate systems because they are switched separately: moves are
    // watched only while the agent updates the position, scale for as long as the agent is placed.
    s_MoveInterest =
        dispatch.RegisterSystem("NavMeshAgent::s_MoveInterest", kTransformChangePosition | kTransformChangeRotation);
    s_ScaleInterest = dispatch.RegisterSystem("NavMeshAgent::s_ScaleInterest", kTransformChangeScale);
    // Agents awake late after loading and update before default-ordered behaviours.
    GetExecutionOrderManager().SetClassOrders(TypeOf<NavMeshAgent>(), 20, -100);
}

void NavMeshAgent::CleanupClass()
{
    TransformChangeDispatch& dispatch = GetTransformChangeDispatch();
    dispatch.UnregisterSystem(s_MoveInterest);
    dispatch.UnregisterSystem(s_ScaleInterest);
}

int32_t NavMeshAgent::GetMoveInterest()
{
    return s_MoveInterest;
}

int32_t NavMeshAgent::GetScaleInterest()
{
    return s_ScaleInterest;
}

template <class TransferFunction>
void NavMeshAgent::Transfer(TransferFunction& transfer)
{
    // The strings are the names of the stored fields and the calls give their order, so changing
    // either affects data already saved. One name, avoidancePriority, has no prefix and has to
    // stay that way.
    Super::Transfer(transfer);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID", 0x800000);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Speed, "m_Speed");
    transfer.Transfer(m_Acceleration, "m_Acceleration");
    transfer.Transfer(m_AvoidancePriority, "avoidancePriority");
    transfer.Transfer(m_AngularSpeed, "m_AngularSpeed");
    transfer.Transfer(m_StoppingDistance, "m_StoppingDistance");
    transfer.Transfer(m_AutoTraverseOffMeshLink, "m_AutoTraverseOffMeshLink", kMetaBoolean);
    transfer.Transfer(m_AutoBraking, "m_AutoBraking", kMetaBoolean);
    transfer.Transfer(m_AutoRepath, "m_AutoRepath", kMetaBoolean);
    // The three flags before this are followed by padding, so that the height starts aligned.
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_BaseOffset, "m_BaseOffset");
    transfer.Transfer(m_WalkableMask, "m_WalkableMask");
    transfer.Transfer(m_ObstacleAvoidanceType, "m_ObstacleAvoidanceType");
}

void NavMeshAgent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values are clamped here, and sent on if the agent is already placed.
    UpdateActiveAgentParameters();
}

void NavMeshAgent::CheckConsistency()
{
    Super::CheckConsistency();
    // Limits the priority to 0 to 99, on which the subtraction in FillCrowdParams relies: 120
    // becomes 99 and is sent as 0, while unclamped it would give -21 and wrap to 235 in a byte.
    m_AvoidancePriority = m_AvoidancePriority < 1 ? 0 : std::min(m_AvoidancePriority, 99);
    m_Speed = m_Speed < 0.0f ? 0.0f : std::min(m_Speed, kMaximumSpeed);
    // A NaN passes through the line above, since comparisons with it are false, and is caught
    // here.
    if (std::isnan(m_Speed))
        m_Speed = 0.0f;
    // Anything not above 0, NaN included, becomes 0.
    for (float* value : {&m_StoppingDistance, &m_Acceleration, &m_AngularSpeed})
        if (!(*value > 0.0f))
            *value = 0.0f;
    // The negated test also catches NaN, so both sizes end up at the minimum or above.
    for (float* value : {&m_Height, &m_Radius})
        if (!(*value > kMinimumSize))
            *value = kMinimumSize;
}

void NavMeshAgent::Reset()
{
    Super::Reset();
    m_AgentTypeID = 0;
    m_Radius = 0.5f;
    m_Height = 2.0f;
    m_BaseOffset = 0.0f;
    m_Speed = 3.5f;
    m_AngularSpeed = 120.0f;
    m_Acceleration = 8.0f;
    m_StoppingDistance = 0.0f;
    m_ObstacleAvoidanceType = 4;
    m_WalkableMask = 0xFFFFFFFFu;
    m_AvoidancePriority = 50;
    m_AutoTraverseOffMeshLink = 1;
    m_AutoBraking = 1;
    m_AutoRepath = 1;
    // Transfer does not store these flags, so changes made by the setters are not saved with the
    // object.
    m_TransformUpdateFlags = kUpdatePosition | kUpdateRotation | kUpdateUpAxis;
}

void NavMeshAgent::ResetFromContext()
{
    Super::ResetFromContext();
    // An agent added to a rendered object stands on the ground and encloses what is drawn.
    float radius = 0.5f, height = 2.0f, baseOffset = 0.0f;
    AABB bounds;
    const Renderer* renderer = QueryComponent<Renderer>();
    if (renderer != nullptr && renderer->GetLocalBounds(bounds))
    {
        // Sizes are measured from the pivot to the upper corner of the local bounds. For a body
        // centred on its pivot with extents (0.5, 1, 0.5) this gives radius 0.5, height 2 and base
        // offset 1, which puts the feet at the bottom of the body.
        const Vector3f top = bounds.m_Center + bounds.m_Extent;
        radius = std::max(top.x, top.z);
        height = 2.0f * top.y;
        baseOffset = top.y;
    }
    m_Radius = radius;
    m_Height = height;
    UpdateActiveAgentParameters();
    // Comes after the sizes are sent, because for a placed agent it also moves the transform.
    SetBaseOffset(baseOffset);

    // The agent type whose size is closest: radii compared squared, heights by their difference.
    const CrowdAgentParams params = FillCrowdParams();
    // Type 0 is kept when there are no project settings or no usable entry in them.
    int32_t agentTypeID = 0;
    float bestCost = std::numeric_limits<float>::infinity();
    if (const NavMeshProjectSettings* project = GetNavMeshProjectSettingsPtr())
    {
        for (int32_t i = 0; i < project->GetSettingsCount(); ++i)
        {
            const NavMeshBuildSettings* type = project->GetSettingsByIndex(i);
            if (type == nullptr)
                continue;
            const float dr = type->agentRadius - params.radius;
            const float cost = dr * dr + std::fabs(type->agentHeight - params.height);
            // The strict comparison lets the earlier type win a tie. For an agent of radius 0.5
            // and height 2, a type of radius 0.75 and height 1 costs 0.0625 + 1 = 1.0625.
            if (cost < bestCost)
            {
                bestCost = cost;
                agentTypeID = type->agentTypeID;
            }
        }
    }
    if (agentTypeID != m_AgentTypeID)
    {
        m_AgentTypeID = agentTypeID;
        UpdateActiveAgentParameters();
    }
}

void NavMeshAgent::AddToManager()
{
    // Registration comes first, because CreateAgent does nothing for an agent that is not added to
    // the manager.
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->RegisterAgent(*this, m_ManagerIndex);
    CreateAgent();
}

void NavMeshAgent::RemoveFromManager()
{
    // The crowd agent goes first, in the reverse order of AddToManager.
    RemoveAgent();
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UnregisterAgent(m_ManagerIndex);
}

CrowdAgentParams NavMeshAgent::FillCrowdParams() const
{
    CrowdAgentParams params;
    Vector3f scale(1.0f, 1.0f, 1.0f);
    if (const Transform* transform = QueryTransform())
        scale = ScaleAlongOwnAxes(*transform);
    // The wider of the two horizontal scales counts, without its sign, so a mirrored object keeps
    // a positive size. Radius 0.5 under a scale of (2, 1, 3) becomes 1.5.
    params.radius = std::max(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.z)), kMinimumSize);
    params.height = std::max(m_Height * std::fabs(scale.y), kMinimumSize);
    params.acceleration = m_Acceleration;
    params.speed = m_Speed;
    params.stoppingDistance = m_StoppingDistance;
    // The crowd's scale runs the other way: a priority of 0 is sent as 99, 50 as 49 and 99 as 0.
    params.priority = static_cast<uint8_t>(99 - m_AvoidancePriority);
    // Avoidance type 0 leaves the avoidance flag out; the other types set it and pass their value
    // on as the quality.
    params.updateFlags = static_cast<uint8_t>((m_ObstacleAvoidanceType != 0 ? CrowdAgentParams::kAvoidance : 0) |
                                              (m_AutoTraverseOffMeshLink ? CrowdAgentParams::kAutoTraverseLinks : 0) |
                                              (m_AutoBraking ? CrowdAgentParams::kAutoBraking : 0) |
                                              (m_AutoRepath ? CrowdAgentParams::kAutoRepath : 0));
    params.quality = static_cast<uint8_t>(m_ObstacleAvoidanceType);
    return params;
}

void NavMeshAgent::CreateAgent()
{
    // The test for a placed agent keeps a second call from overwriting the handle of an agent that
    // the crowd still holds.
    if (!IsSimulationActive() || !IsAddedToManager() || IsPlaced())
        return;
    NavMeshManager* manager = GetNavMeshManager();
    CrowdManager* crowd = Crowd();
    Transform* transform = QueryTransform();
    if (manager == nullptr || manager->GetNavMesh() == nullptr || manager->GetSurfaces().empty() ||
        crowd == nullptr || transform == nullptr)
    {
        TEVRA_LOG_WARNING("Failed to create agent because there is no valid NavMesh");
        return;
    }
    // The offset is applied in local space and so follows the object's rotation and scale: with
    // offset 1, a y scale of 2 and an upright object at height 5, the feet are at height 3.
    const Vector3f feet = transform->TransformPoint(Vector3f(0.0f, -m_BaseOffset, 0.0f));
    m_CrowdHandle = crowd->AddAgent(feet, static_cast<int>(m_WalkableMask), m_AgentTypeID, FillCrowdParams());
    // A handle of 0 means both refused and not placed, so after a failure the agent simply remains
    // unplaced.
    if (m_CrowdHandle == 0)
    {
        DebugStringToFileFormat(__FILE__, __LINE__, kLogModeWarning, GetInstanceID(),
                                "Failed to create agent because it is not close enough to the NavMesh");
        return;
    }
    float costs[kNavMeshAreaCount];
    const NavMeshProjectSettings* project = GetNavMeshProjectSettingsPtr();
    // Each area costs 1 when there are no project settings.
    for (uint32_t area = 0; area < kNavMeshAreaCount; ++area)
        costs[area] = project != nullptr ? project->GetAreaCost(area) : 1.0f;
    crowd->SetAgentAreaCosts(m_CrowdHandle, costs, kNavMeshAreaCount);
    // The crowd follows the transform only while the agent also writes the position. Marking it
    // changed makes the next pass handle the new agent even if the object does not move.
    if ((m_TransformUpdateFlags & kUpdatePosition) != 0)
    {
        SetInterested(*transform, s_MoveInterest, true);
        MarkChangedFor(*transform, s_MoveInterest);
    }
    // Watched whatever the update flags are, because radius and height depend on the scale.
    SetInterested(*transform, s_ScaleInterest, true);
    MarkChangedFor(*transform, s_ScaleInterest);
}

void NavMeshAgent::RemoveAgent()
{
    if (!IsPlaced())
        return;
    if (Transform* transform = QueryTransform())
    {
        // Both interests are dropped without looking at the flags, which may have changed since
        // CreateAgent.
        SetInterested(*transform, s_MoveInterest, false);
        SetInterested(*transform, s_ScaleInterest, false);
    }
    if (CrowdManager* crowd = Crowd())
        crowd->RemoveAgent(m_CrowdHandle);
    // Cleared even when the crowd is already gone, so that the agent counts as unplaced and can be
    // created again.
    m_CrowdHandle = 0;
}

void NavMeshAgent::UpdateActiveAgentParameters()
{
    // Runs for unplaced agents too, because CreateAgent sends the stored values without checking
    // them itself.
    CheckConsistency();
    if (!IsPlaced())
        return;
    if (CrowdManager* crowd = Crowd())
    {
        crowd->UpdateAgentParams(m_CrowdHandle, FillCrowdParams());
        crowd->UpdateAgentFilter(m_CrowdHandle, static_cast<int>(m_WalkableMask), m_AgentTypeID);
    }
}

// Once this has returned true, callers use Crowd() without testing it for null.
bool NavMeshAgent::CheckPlaced(const char* operation) const
{
    if (IsPlaced() && Crowd() != nullptr)
        return true;
    TEVRA_LOG_ERROR("\"%s\" can only be called on an active agent that has been placed on a NavMesh.", operation);
    return false;
}

bool NavMeshAgent::SetDestination(const Vector3f& target)
{
    if (!CheckPlaced("SetDestination"))
        return false;
    // Takes in a move that the crowd has not seen yet, so that the request starts from where the
    // object is now.
    SynchronizeSimulationIfMoved();
    return Crowd()->SetDestination(m_CrowdHandle, target);
}

Vector3f NavMeshAgent::GetDestination() const
{
    // An unplaced agent answers with infinity in all three coordinates and logs no error, unlike
    // the calls that go through CheckPlaced.
    const float infinity = std::numeric_limits<float>::infinity();
    const CrowdManager* crowd = Crowd();
    return IsPlaced() && crowd != nullptr ? crowd->GetDestination(m_CrowdHandle)
                                          : Vector3f(infinity, infinity, infinity);
}

Vector3f NavMeshAgent::GetVelocity() const
{
    const CrowdManager* crowd = Crowd();
    const CrowdAgentRecord* record = IsPlaced() && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    return record != nullptr ? record->actualVelocity : Vector3f(0.0f, 0.0f, 0.0f);
}

float NavMeshAgent::GetRemainingDistance()
{
    if (!CheckPlaced("GetRemainingDistance"))
        return std::numeric_limits<float>::infinity();
    // A pending move would change the distance, so it is applied first; this is why the getter is
    // not const.
    SynchronizeSimulationIfMoved();
    return Crowd()->GetRemainingDistance(m_CrowdHandle);
}

bool NavMeshAgent::HasPath() const
{
    const CrowdManager* crowd = Crowd();
    return IsPlaced() && crowd != nullptr && crowd->HasPath(m_CrowdHandle);
}

void NavMeshAgent::ResetPath()
{
    if (!CheckPlaced("ResetPath"))
        return;
    SynchronizeSimulationIfMoved();
    Crowd()->ResetPath(m_CrowdHandle);
}

void NavMeshAgent::Stop()
{
    if (CheckPlaced("Stop"))
        Crowd()->SetStopped(m_CrowdHandle, true);
}

void NavMeshAgent::Resume()
{
    if (CheckPlaced("Resume"))
        Crowd()->SetStopped(m_CrowdHandle, false);
}

void NavMeshAgent::SynchronizeSimulationIfMoved()
{
    if (!CheckPlaced("SynchronizeSimulationIfMoved"))
        return;
    Transform* transform = QueryTransform();
    if (transform == nullptr || s_MoveInterest < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    const uint64_t bit = uint64_t(1) << s_MoveInterest;
    // Without the bit the crowd already has this position, and the call costs no more than the
    // lookup.
    if ((access.hierarchy->changed[access.index] & bit) == 0)
        return;
    // Only this slot's bit is cleared, so that the same move is not taken in twice. The
    // hierarchy's own mask stays set, because other slots may still have changes waiting.
    access.hierarchy->changed[access.index] &= ~bit;
    SyncPosition(0);
}

void NavMeshAgent::SetSpeed(float speed)
{
    SetAndApply(m_Speed, speed);
}

void NavMeshAgent::SetAreaMask(uint32_t mask)
{
    SetAndApply(m_WalkableMask, mask);
}

void NavMeshAgent::SetUpdateRotation(bool update)
{
    // Nothing is sent to the crowd: UpdateTransform reads the flag the next time it runs.
    m_TransformUpdateFlags = static_cast<uint8_t>(update ? m_TransformUpdateFlags | kUpdateRotation
                                                         : m_TransformUpdateFlags & ~kUpdateRotation);
}

void NavMeshAgent::SetUpdatePosition(bool update)
{
    // Read before the flags are overwritten, so that only a real switch touches the interest.
    const bool was = (m_TransformUpdateFlags & kUpdatePosition) != 0;
    m_TransformUpdateFlags = static_cast<uint8_t>(update ? m_TransformUpdateFlags | kUpdatePosition
                                                         : m_TransformUpdateFlags & ~kUpdatePosition);
    Transform* transform = QueryTransform();
    if (was == update || !IsPlaced() || transform == nullptr)
        return;
    SetInterested(*transform, s_MoveInterest, update);
    // Moves made while position updates were off were not watched, so the transform is marked
    // changed and its present position goes to the crowd.
    if (update)
        MarkChangedFor(*transform, s_MoveInterest);
}

void NavMeshAgent::SetBaseOffset(float offset)
{
    // Stored for unplaced agents as well; CreateAgent uses it to find the feet.
    m_BaseOffset = offset;
    if (!IsPlaced() || (m_TransformUpdateFlags & kUpdatePosition) == 0)
        return;
    // Taking in a pending move first keeps the next call from putting the object back at the
    // crowd's older position.
    SynchronizeSimulationIfMoved();
    MoveTransformToAgent();
}

void NavMeshAgent::SetRadius(float radius)
{
    SetAndApply(m_Radius, radius);
}

void NavMeshAgent::SetHeight(float height)
{
    SetAndApply(m_Height, height);
}

void NavMeshAgent::SetStoppingDistance(float distance)
{
    SetAndApply(m_StoppingDistance, distance);
}

void NavMeshAgent::SetAcceleration(float acceleration)
{
    SetAndApply(m_Acceleration, acceleration);
}

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond)
{
    SetAndApply(m_AngularSpeed, degreesPerSecond);
}

void NavMeshAgent::SetObstacleAvoidanceType(int32_t quality)
{
    // Keeps the value within the crowd's quality levels before FillCrowdParams narrows it to a
    // byte.
    SetAndApply(m_ObstacleAvoidanceType, std::clamp(quality, 0, CrowdManager::kQualityCount - 1));
}

void NavMeshAgent::SetAvoidancePriority(int32_t priority)
{
    SetAndApply(m_AvoidancePriority, priority);
}

void NavMeshAgent::MoveTransformToAgent()
{
    Transform* transform = QueryTransform();
    const CrowdManager* crowd = Crowd();
    const CrowdAgentRecord* record = crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (transform == nullptr || record == nullptr)
        return;
    // Uses the same local feet point as CreateAgent, so that placing an agent and moving its
    // transform agree on where the feet are.
    transform->SetPositionWithLocalOffset(record->position, Vector3f(0.0f, -m_BaseOffset, 0.0f));
}

void NavMeshAgent::SyncPosition(int queryIndex)
{
    Transform* transform = QueryTransform();
    CrowdManager* crowd = Crowd();
    // With position updates off the transform no longer steers the agent, and its moves are
    // ignored here.
    if (transform == nullptr || crowd == nullptr || (m_TransformUpdateFlags & kUpdatePosition) == 0)
        return;
    const Vector3f up = crowd->GetAgentUpAxis(m_CrowdHandle);
    const float upScale = ScaleAlongOwnAxes(*transform).y;
    // The feet lie below the pivot along the agent's up axis, by the offset times the object's own
    // y scale: offset 1 and scale 2 put them 2 units down.
    const Vector3f feet = transform->GetPosition() - up * (m_BaseOffset * upScale);
    crowd->MoveAgentPosition(m_CrowdHandle, queryIndex, feet);
}

void NavMeshAgent::SyncScale()
{
    // Scale enters the radius and height in FillCrowdParams, so the parameters have to be sent
    // again.
    UpdateActiveAgentParameters();
}

// Writes tilt, position and turn straight into the hierarchy and returns whether any of them
// changed the slot. The order matters: the turn reads the rotation back from the hierarchy and so
// builds on the tilt. The unplaced agent changes nothing.
bool NavMeshAgent::UpdateTransform(TransformHierarchy& hierarchy, int32_t slot, float deltaTime) const
{
    const CrowdManager* crowd = Crowd();
    const CrowdAgentRecord* record = IsPlaced() && crowd != nullptr ? crowd->GetAgent(m_CrowdHandle) : nullptr;
    if (record == nullptr)
        return false;
    // Slot 0 is the root and has no parent, so its local values are its world values.
    const int32_t parent = slot != 0 ? hierarchy.parentIndices[slot] : -1;
    // A world rotation as the slot's local one.
    auto toLocal = [&](const Quaternionf& world) {
        return parent >= 0 ? TransformAccess::InverseTransformRotationByParents(hierarchy, parent, world) : world;
    };
    bool changed = false;
    const Vector3f up = crowd->GetAgentUpAxis(m_CrowdHandle);

    if ((m_TransformUpdateFlags & kUpdateUpAxis) != 0)
    {
        // Tilt the transform's up onto the surface's, keeping its forward as close as it can.
        const Vector3f currentUp = TransformDirectionInHierarchy(hierarchy, slot, Vector3f(0.0f, 1.0f, 0.0f));
        Quaternionf aligned = ShortestArc(currentUp, up) * CalculateWorldRotation(hierarchy, slot);
        Vector3f forward = TransformDirectionInHierarchy(hierarchy, slot, Vector3f(0.0f, 0.0f, 1.0f));
        // Removes the part along the new up, leaving the old forward flattened onto the surface.
        forward = forward - up * Dot(up, forward);
        // When the old forward points almost along the new up, too little of it is left to give a
        // direction, and the tilt alone is used.
        if (Magnitude(forward) > 0.001f)
            aligned = ShortestArc(RotateVectorByQuaternion(aligned, Vector3f(0.0f, 0.0f, 1.0f)), forward) * aligned;
        changed |= SetLocalRotationUnqueued(hierarchy, slot, toLocal(aligned));
    }

    if ((m_TransformUpdateFlags & kUpdatePosition) != 0)
    {
        // The reverse of the feet calculation in SyncPosition, with the same offset and scale, so
        // that an agent at rest does not drift between the two.
        Vector3f position = record->position + up * (m_BaseOffset * ScaleAlongOwnAxes(hierarchy, slot).y);
        if (parent >= 0)
            position = TransformHierarchy::InverseTransformPoint(hierarchy, parent, position);
        changed |= SetLocalPositionUnqueued(hierarchy, slot, position);
    }

    if ((m_TransformUpdateFlags & kUpdateRotation) != 0)
    {
        // In the object's own space the heading is measured from where it faces: 0 is straight
        // ahead and a positive angle is towards +x.
        const Vector3f v = InverseTransformDirectionInHierarchy(hierarchy, slot, record->velocity);
        const float horizontal = v.x * v.x + v.z * v.z;
        // Below a speed of about 0.03 (0.001 squared) the direction means little, and the object
        // keeps its facing.
        if (horizontal > 0.001f)
        {
            // Turn about the local up towards the heading of the velocity, no faster than the
            // angular speed, and slower when moving slowly; never past the heading.
            const float heading = std::atan2(v.x, v.z);
            // At 120 degrees per second the first term is 2.09 radians per second. A heading of
            // 1.57 at speed 3 gives 1.57 * 4 = 6.28 for the second, so the angular speed decides;
            // a heading of 0.1 at speed 1 gives 0.2, so the turn eases out near its goal.
            const float limit = std::min(m_AngularSpeed / 360.0f * 2.0f * static_cast<float>(M_PI),
                                         std::fabs(heading) * (std::sqrt(horizontal) + 1.0f)) *
                                deltaTime;
            // The size of the turn is limited without its sign, which is then put back to turn to
            // the proper side.
            const float turn = std::copysign(std::min(limit, std::fabs(heading)), heading);
            // A rotation about y built from the half angle. It is multiplied on the right of the
            // world rotation, so it turns about the object's own up and keeps the tilt.
            const Quaternionf step(0.0f, std::sin(turn * 0.5f), 0.0f, std::cos(turn * 0.5f));
            if (SetLocalRotationUnqueued(hierarchy, slot, toLocal(CalculateWorldRotation(hierarchy, slot) * step)))
                return true;
        }
    }
    // Reached when no turn was written, and still reports a tilt or move made earlier.
    return changed;
}

// Hands over the two class callbacks; if InitializeClass did not run, both interests would stay at
// -1 and no transform would be watched.
IMPLEMENT_OBJECT_CLASS_WITH_CALLBACKS(NavMeshAgent, 195, kTypeNoFlags, &NavMeshAgent::InitializeClass, nullptr,
                                      &NavMeshAgent::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshAgent)
