#pragma once
// OffMeshLinkComponent: a link of the navigation mesh between two transforms that the game
// places (a ladder, a jump, a door). While it is enabled on an active game object the navigation
// manager keeps it and its link in the mesh; the link is made again when the component is marked
// dirty or, with autoUpdatePositions, when an end's transform moved farther than the agent
// type's radius or climb. Agents traversing a link that is made again go on over the new one.
//
// Main thread only.
#include <cstdint>
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"

class Transform;

class OffMeshLinkComponent : public Behaviour
{
    DECLARE_OBJECT_CLASS(OffMeshLinkComponent, Behaviour)

    OffMeshLinkComponent(MemLabelId label, ObjectCreationMode mode);
    ~OffMeshLinkComponent() override;

    void AddToManager() override;
    void RemoveFromManager() override;

    // The link in the mesh: made from the ends' world positions (both transforms and an area
    // other than 1, "not walkable", needed), removed, made again.
    void AddConnection();
    void RemoveConnection();
    void UpdateConnection();
    void AddConnectionIfMissing();
    void UpdateConnectionIfNeeded();
    bool EndPointsMoved() const;

    PolygonRef GetLinkRef() const { return m_LinkRef; }
    void SetStart(Transform* start);
    void SetEnd(Transform* end);
    void SetCostOverride(float cost);
    void SetActivated(bool activated);
    bool GetActivated() const { return m_Activated != 0; }
    void SetArea(int32_t area) { m_Area = area; m_Dirty = 1; }
    void SetBiDirectional(bool biDirectional) { m_BiDirectional = biDirectional ? 1 : 0; m_Dirty = 1; }
    void SetAutoUpdatePositions(bool update) { m_AutoUpdatePositions = update ? 1 : 0; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; m_Dirty = 1; }
    const Vector3f& GetStartPosition() const { return m_StartPosition; }
    const Vector3f& GetEndPosition() const { return m_EndPosition; }
    float GetMoveThreshold() const { return m_MoveThreshold; }

    int32_t& ManagerIndex() { return m_ManagerIndex; }

private:
    PolygonRef m_LinkRef = 0;
    PPtr<Transform> m_Start;
    PPtr<Transform> m_End;
    Vector3f m_EndPosition{0.0f, 0.0f, 0.0f};
    Vector3f m_StartPosition{0.0f, 0.0f, 0.0f};
    float m_MoveThreshold = 0.0f;
    float m_CostOverride = -1.0f; // below 0: the area's cost
    int32_t m_Area = 0;
    int32_t m_AgentTypeID = 0;
    int32_t m_ManagerIndex = -1;
    uint8_t m_AutoUpdatePositions = 0;
    uint8_t m_Dirty = 0;
    uint8_t m_BiDirectional = 1;
    uint8_t m_Activated = 1;
};
