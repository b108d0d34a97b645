#pragma once
// IWind: the process-wide wind interface. The wind module installs its manager here at start-up;
// code that lets wind act on something (particle external forces, tree wind) asks for it and
// does nothing when none is installed.
//
//   if (IWind* wind = GetIWind())
//   {
//       const Vector4f force = wind->ComputeWindForce(AABB(position, Vector3f(0, 0, 0)));   // xyz + turbulence
//       for (const WindZoneListNode* node = wind->GetWindZones().First(); node != nullptr;
//            node = wind->GetWindZones().Next(node))
//           if (node->zone->IsActive() && (node->zone->GetLayerBits() & mask) != 0) ...
//   }
//
// Main thread only.
#include <cstdint>
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GameObject;
class IWindZone;

// What the wind reads of one zone.
struct WindZoneData
{
    GameObject* gameObject = nullptr;      // its transform gives position and orientation
    int32_t mode = 0;                      // 0 directional, any other value spherical
    float radius = 20.0f;                  // spherical zones
    float windMain = 1.0f;                 // main strength
    float windTurbulence = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
};

// One entry of the zone list: links and the zone it stands for.
struct WindZoneListNode
{
    WindZoneListNode* previous = nullptr;
    WindZoneListNode* next = nullptr;
    IWindZone* zone = nullptr;

    bool IsInList() const { return next != nullptr; }
};

// An intrusive doubly-linked list of zones headed by a sentinel node. Nodes belong to their
// zones; the list never allocates.
class WindZoneList
{
public:
    WindZoneList() { m_Sentinel.previous = m_Sentinel.next = &m_Sentinel; }
    WindZoneList(const WindZoneList&) = delete;
    WindZoneList& operator=(const WindZoneList&) = delete;

    // Appends the node; a node already in a list is moved to the end of this one.
    void PushBack(WindZoneListNode& node);
    // Unlinks the node; a node in no list is left alone.
    static void Remove(WindZoneListNode& node);
    void Clear();

    // The walk: First, then Next until null.
    const WindZoneListNode* First() const { return Next(&m_Sentinel); }
    const WindZoneListNode* Next(const WindZoneListNode* node) const
    {
        return node->next == &m_Sentinel ? nullptr : node->next;
    }
    const WindZoneListNode& Sentinel() const { return m_Sentinel; }
    bool IsEmpty() const { return m_Sentinel.next == &m_Sentinel; }
    size_t Count() const;

private:
    WindZoneListNode m_Sentinel;
};

// A zone as its users see it, whatever component holds it.
class IWindZone
{
public:
    // True while the zone is to be used (enabled on an active game object).
    virtual bool IsActive() const = 0;
    // The layer of the zone's game object as a 32-bit mask (one bit).
    virtual uint32_t GetLayerBits() const = 0;
    virtual Matrix4x4f GetLocalToWorldMatrix() const = 0;
    virtual const WindZoneData& GetData() const = 0;

protected:
    IWindZone() = default;
    ~IWindZone() = default;
};

class IWind
{
public:
    IWind() = default;
    virtual ~IWind() = default;
    IWind(const IWind&) = delete;
    IWind& operator=(const IWind&) = delete;

    // The summed force of every zone on the box (x, y, z) and the summed turbulence (w), at the
    // time since the scene was loaded. A point is a box without extent.
    virtual Vector4f ComputeWindForce(const AABB& bounds) = 0;
    // The summed direction times main strength of the zones of one mode (no pulse, no falloff).
    virtual Vector3f ComputeWindVector(const AABB& bounds, int32_t mode) = 0;
    // The zones that are active, in the order they became active.
    virtual const WindZoneList& GetWindZones() = 0;
    // The data of the object's wind zone component, or null.
    virtual const WindZoneData* GetWindZoneData(GameObject& gameObject) = 0;
};

// GetIWind and SetIWind (ModuleInterfaces.h) give and set the installed interface.
