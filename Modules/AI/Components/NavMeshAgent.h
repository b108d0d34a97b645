#pragma once
// NavMeshAgent: the component that moves its game object over the navigation mesh. While it is
// enabled on an active game object it is registered with the navigation manager and, once a mesh
// is loaded near it, placed in the crowd; the crowd plans and steers, and each frame the agent's
// transform is written from the crowd's result (position, turn towards the velocity, tilt to the
// surface).
//
//   NavMeshAgent* agent = gameObject->QueryComponent<NavMeshAgent>();
//   agent->SetDestination(Vector3f(4.5f, 0, 1.5f));   // false (logged) while it is not placed
//
// Main thread, except UpdateTransform, which the manager runs in jobs on disjoint hierarchies.
#include <cstdint>
#include "Modules/AI/Crowd/CrowdTypes.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

struct TransformHierarchy;
class Transform;

class NavMeshAgent : public Behaviour
{
    DECLARE_OBJECT_CLASS(NavMeshAgent, Behaviour)

    enum TransformUpdateFlags : uint8_t
    {
        kUpdatePosition = 1 << 0,
        kUpdateRotation = 1 << 1,
        kUpdateUpAxis = 1 << 2,
    };

    NavMeshAgent(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAgent() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Sizes the agent to its game object's renderer and picks the closest agent type.
    void ResetFromContext() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Placement: enters the crowd (warns when there is no mesh or it is too far from it) / leaves.
    void CreateAgent();
    void RemoveAgent();
    bool IsPlaced() const { return m_CrowdHandle != 0; }
    CrowdHandle GetCrowdHandle() const { return m_CrowdHandle; }
    // Re-applies the clamps and, when placed, the parameters, area mask and agent type.
    void UpdateActiveAgentParameters();
    // What the crowd gets from this agent and its transform's scale.
    CrowdAgentParams FillCrowdParams() const;

    // Script-facing operations: an agent that is not placed logs an error and answers false,
    // +inf or zero (HasPath, GetDestination and GetVelocity answer without a message).
    bool SetDestination(const Vector3f& target);
    Vector3f GetDestination() const;
    Vector3f GetVelocity() const;
    float GetRemainingDistance();
    bool HasPath() const;
    void ResetPath();
    void Stop();
    void Resume();
    // When game code moved the transform since the crowd last saw it, the crowd agent follows now.
    void SynchronizeSimulationIfMoved();
    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void SetAreaMask(uint32_t mask);
    uint32_t GetAreaMask() const { return m_WalkableMask; }
    void SetUpdateRotation(bool update);
    bool GetUpdateRotation() const { return (m_TransformUpdateFlags & kUpdateRotation) != 0; }
    void SetUpdatePosition(bool update);
    void SetBaseOffset(float offset);
    float GetBaseOffset() const { return m_BaseOffset; }

    void SetRadius(float radius);
    float GetRadius() const { return m_Radius; }
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    void SetStoppingDistance(float distance);
    void SetAcceleration(float acceleration);
    void SetAngularSpeed(float degreesPerSecond);
    float GetAngularSpeed() const { return m_AngularSpeed; }
    void SetObstacleAvoidanceType(int32_t quality);
    void SetAvoidancePriority(int32_t priority);
    int32_t GetAvoidancePriority() const { return m_AvoidancePriority; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }

    int32_t& ManagerIndex() { return m_ManagerIndex; }

    // The crowd's answer written into the agent's transform, the slot of that hierarchy: up axis
    // tilted to the surface, position, turn towards the velocity, each when its switch is on.
    // Runs in jobs that own the hierarchy (nothing is queued); true when the transform changed.
    bool UpdateTransform(TransformHierarchy& hierarchy, int32_t slot, float deltaTime) const;
    // The crowd agent moved to where the transform stands (the move interest fired).
    void SyncPosition(int queryIndex);
    // The crowd agent takes the transform's new scale.
    void SyncScale();

    // The transform change systems of the class: the agent's transform moved (position or
    // rotation) or was scaled.
    static int32_t GetMoveInterest();
    static int32_t GetScaleInterest();
    static void InitializeClass();
    static void CleanupClass();

private:
    // Sets the transform so that its point (0, -baseOffset, 0) lies on the crowd agent.
    void MoveTransformToAgent();
    bool CheckPlaced(const char* operation) const;
    // Stores a setting, then clamps and hands the settings to the crowd.
    template <class T>
    void SetAndApply(T& field, T value)
    {
        field = value;
        UpdateActiveAgentParameters();
    }

    int32_t m_AgentTypeID = 0;
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    float m_BaseOffset = 0.0f;
    float m_Speed = 3.5f;
    float m_AngularSpeed = 120.0f;
    float m_Acceleration = 8.0f;
    float m_StoppingDistance = 0.0f;
    CrowdHandle m_CrowdHandle = 0;
    int32_t m_ManagerIndex = -1;
    int32_t m_ObstacleAvoidanceType = 4;
    uint32_t m_WalkableMask = 0xFFFFFFFFu;
    int32_t m_AvoidancePriority = 50;
    uint8_t m_AutoTraverseOffMeshLink = 1;
    uint8_t m_AutoBraking = 1;
    uint8_t m_AutoRepath = 1;
    uint8_t m_TransformUpdateFlags = kUpdatePosition | kUpdateRotation | kUpdateUpAxis;
};
