/*
 * Works out the wind on a box from a list of zones and owns the single manager that holds that
 * list. Each zone is first reduced to a direction and a falloff; the force then scales by pulse
 * and falloff, and the results are added up. The wind vector shares the direction step but leaves
 * the scaling out. The start-up callback registers the bindings and makes the manager, and the
 * shutdown callback deletes it.
 */
#include "Modules/Wind/WindManager.h"
#include <cmath>
#include "Modules/Wind/WindZone.h"
#include "Modules/Wind/WindZoneBindings.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticCallbackNode.h"

namespace
{
WindManager* s_WindManager = nullptr;

void StartWindManager(void*)
{
    RegisterWindZoneBindings();
    GetWindManager();
}

void StopWindManager(void*)
{
    if (s_WindManager != nullptr)
        TEVRA_DELETE(s_WindManager, kMemWind);
    // Cleared so that GetWindManagerPtr reports null after shutdown instead of a deleted manager.
    s_WindManager = nullptr;
}

StaticCallbackNode s_WindManagerNode(&StartWindManager, &StopWindManager, kStaticCallbackOrderDefault);

// Data without an owner or a transform counts as lying at the origin.
Vector3f ZonePosition(const WindZoneData& data)
{
    const Transform* transform = data.gameObject != nullptr ? data.gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f ZoneForward(const WindZoneData& data)
{
    const Transform* transform = data.gameObject != nullptr ? data.gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : Vector3f(0.0f, 0.0f, 1.0f);
}

// A zero vector stays zero rather than turning into NaNs.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

WindManager::WindManager()
{
    SetIWind(this);
}

WindManager::~WindManager()
{
    m_Zones.Clear();
    // Lets go of the global interface only if it is still this manager, so another one installed
    // since then stays in place.
    if (GetIWind() == this)
        SetIWind(nullptr);
}

WindManager* GetWindManagerPtr()
{
    return s_WindManager;
}

WindManager& GetWindManager()
{
    if (s_WindManager == nullptr)
        s_WindManager = TEVRA_NEW_ALIGNED(WindManager, kMemWind, 16)();
    return *s_WindManager;
}

float WindManager::GetWindTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? static_cast<float>(time->GetCurTime() + time->GetLevelLoadOffset()) : 0.0f;
}

float WindManager::ComputePulse(const WindZoneData& data, const AABB& bounds, float time)
{
    const Vector3f& c = bounds.m_Center;
    // Only x and z shift the phase, so boxes at different heights pulse together. At frequency 1
    // the phase grows by π per unit of time, and the fastest cosine repeats every 2 units.
    const float phase = 0.1f * c.z + (0.1f * c.x + time * 3.1415927f * data.windPulseFrequency);
    // Two slower cosines keep the gusts from repeating evenly. The result stays within ±0.999, so
    // a magnitude well above 1 can make the factor negative and turn the wind round.
    const float pulse = (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f;
    return 1.0f + data.windPulseMagnitude * pulse;
}

bool WindManager::ComputeZoneDirection(const IWindZone& zone, const AABB& bounds, Vector3f& direction, float& falloff)
{
    const WindZoneData& data = zone.GetData();
    // Mode 0 is directional and has no reach to check; any other value is handled as spherical
    // below.
    if (data.mode == 0)
    {
        direction = NormalizeOrZero(ZoneForward(data));
        falloff = 1.0f;
        return true;
    }
    const Vector3f p = ZonePosition(data);
    // Measured to the nearest point of the box, and 0 when the zone lies inside it, so a large box
    // is reached even if its centre is outside the radius.
    const float d2 = SqrDistancePointAABB(p, bounds);
    const float r2 = data.radius * data.radius;
    // A zone of radius 0 reaches nothing (and no division by zero happens).
    falloff = r2 > 0.0f ? 1.0f - d2 / r2 : 0.0f;
    // The negated test also rejects a NaN falloff. The direction is left unset here, so callers
    // must not use it after false.
    if (!(falloff > 0.0f))
        return false;
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    // Half-way between the centre and the top of the box.
    const Vector3f target(c.x, c.y + ((c.y + e.y) - (c.y - e.y)) * 0.25f, c.z);
    // A zone exactly at the target gets a zero direction: no force, but its turbulence still
    // counts.
    direction = NormalizeOrZero(target - p);
    return true;
}

Vector4f WindManager::ComputeZoneForce(const IWindZone& zone, const AABB& bounds, float time)
{
    const WindZoneData& data = zone.GetData();
    Vector3f direction;
    float falloff = 0.0f;
    if (!ComputeZoneDirection(zone, bounds, direction, falloff))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    // One factor scales both force and turbulence. With pulse 1.5 and falloff 0.64 it is 0.96.
    const float m = ComputePulse(data, bounds, time) * falloff;
    const Vector3f force = direction * data.windMain * m;
    return Vector4f(force.x, force.y, force.z, data.windTurbulence * m);
}

Vector4f WindManager::ComputeWindForceAtTime(const WindZoneList& zones, const AABB& bounds, float time)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    for (const WindZoneListNode* node = zones.First(); node != nullptr; node = zones.Next(node))
    {
        const Vector4f force = ComputeZoneForce(*node->zone, bounds, time);
        sum = Vector4f(sum.x + force.x, sum.y + force.y, sum.z + force.z, sum.w + force.w);
    }
    return sum;
}

Vector4f WindManager::ComputeWindForce(const AABB& bounds)
{
    return ComputeWindForceAtTime(m_Zones, bounds, GetWindTime());
}

Vector3f WindManager::ComputeWindVector(const AABB& bounds, int32_t mode)
{
    Vector3f sum(0.0f, 0.0f, 0.0f);
    for (const WindZoneListNode* node = m_Zones.First(); node != nullptr; node = m_Zones.Next(node))
    {
        const WindZoneData& data = node->zone->GetData();
        if (data.mode != mode)
            continue;
        Vector3f direction;
        float falloff = 0.0f;
        // Without the falloff a spherical zone counts in full right up to its radius and then
        // drops to nothing.
        if (ComputeZoneDirection(*node->zone, bounds, direction, falloff))
            sum += direction * data.windMain;
    }
    return sum;
}

const WindZoneData* WindManager::GetWindZoneData(GameObject& gameObject)
{
    // Asks the object and not the list, so a disabled zone is found too. The pointer leads into
    // the component and is good only while that lives.
    const WindZone* zone = gameObject.QueryComponent<WindZone>();
    return zone != nullptr ? &zone->GetData() : nullptr;
}
