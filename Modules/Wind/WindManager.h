#pragma once
// WindManager: the engine's wind interface. It keeps the list of active wind zones (each zone
// joins while it is enabled on an active game object) and sums their effect on a box. It is
// made at start-up and installs itself as the process-wide IWind.
//
//   const Vector4f force = GetWindManager().ComputeWindForce(bounds);       // now
//   const Vector4f later = WindManager::ComputeWindForceAtTime(zones, bounds, 12.5f);
//
// Main thread only.
#include "Runtime/Misc/IWind.h"

class WindZone;

class WindManager : public IWind
{
public:
    WindManager();
    ~WindManager() override;

    Vector4f ComputeWindForce(const AABB& bounds) override;
    Vector3f ComputeWindVector(const AABB& bounds, int32_t mode) override;
    const WindZoneList& GetWindZones() override { return m_Zones; }
    const WindZoneData* GetWindZoneData(GameObject& gameObject) override;

    void AddZone(WindZoneListNode& node) { m_Zones.PushBack(node); }
    static void RemoveZone(WindZoneListNode& node) { WindZoneList::Remove(node); }

    // The time the zones pulse by: the time since the scene was loaded (0 without a time
    // manager).
    static float GetWindTime();
    // One zone's force and turbulence on a box at a time; the sum over a list.
    static Vector4f ComputeZoneForce(const IWindZone& zone, const AABB& bounds, float time);
    static Vector4f ComputeWindForceAtTime(const WindZoneList& zones, const AABB& bounds, float time);
    // The pulse factor of a zone at a box and a time: 1 + magnitude × pulse.
    static float ComputePulse(const WindZoneData& data, const AABB& bounds, float time);
    // A zone's unit direction towards the box, or false when a spherical zone does not reach it.
    static bool ComputeZoneDirection(const IWindZone& zone, const AABB& bounds, Vector3f& direction, float& falloff);

private:
    WindZoneList m_Zones;
};

// The manager between start-up and shutdown (made on first use inside that span).
WindManager& GetWindManager();
WindManager* GetWindManagerPtr();
