/*
 * Holds the settings of one wind zone and puts it on or takes it off the manager's list. The zone
 * carries its own list node, which points back at it, so joining and leaving only link and unlink
 * that node. Loading and consistency checks run the same repair, which replaces unusable stored
 * values and logs an error for each.
 */
#include "Modules/Wind/WindZone.h"
#include <cmath>
#include "Modules/Wind/WindManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// A stored float that is not a number the zone can use goes back to its default.
void RefuseNonFinite(float& value, float fallback, const char* name, int32_t instanceID)
{
    // Rejects NaN and both infinities.
    if (std::isfinite(value))
        return;
    TEVRA_LOG_ERROR_OBJECT(instanceID, "WindZone %s is not a finite number; %g is used", name, fallback);
    value = fallback;
}
} // namespace

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    m_Node.zone = this;
}

WindZone::~WindZone()
{
    // Runs whether or not the zone is listed, so removal has to accept an unlinked node.
    WindManager::RemoveZone(m_Node);
}

template <class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    // The owner pointer is not stored with the settings; it is set again when the zone joins the
    // manager.
    Super::Transfer(transfer);
    transfer.Transfer(m_Data.mode, "m_Mode");
    transfer.Transfer(m_Data.radius, "m_Radius");
    transfer.Transfer(m_Data.windMain, "m_WindMain");
    transfer.Transfer(m_Data.windTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_Data.windPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_Data.windPulseFrequency, "m_WindPulseFrequency");
}

void WindZone::Reset()
{
    Super::Reset();
    // The assignment below overwrites the whole struct, so the owner is carried across; a listed
    // zone needs it for its position and direction.
    GameObject* owner = m_Data.gameObject;
    m_Data = WindZoneData();
    m_Data.gameObject = owner;
}

void WindZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Comes before the base class step, so anything that step sets off reads repaired values.
    RefuseUnusableValues();
    Super::AwakeFromLoad(mode);
}

void WindZone::CheckConsistency()
{
    Super::CheckConsistency();
    RefuseUnusableValues();
}

void WindZone::RefuseUnusableValues()
{
    const WindZoneData defaults;
    const int32_t id = GetInstanceID();
    if (m_Data.mode != kDirectional && m_Data.mode != kSpherical)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "WindZone mode %d is neither directional (0) nor spherical (1); spherical is used",
                               m_Data.mode);
        // The force code already treats each non-zero mode as spherical, so this keeps the
        // behaviour and lets the mode filter find the zone.
        m_Data.mode = kSpherical;
    }
    RefuseNonFinite(m_Data.radius, defaults.radius, "radius", id);
    RefuseNonFinite(m_Data.windMain, defaults.windMain, "main strength", id);
    RefuseNonFinite(m_Data.windTurbulence, defaults.windTurbulence, "turbulence", id);
    RefuseNonFinite(m_Data.windPulseMagnitude, defaults.windPulseMagnitude, "pulse magnitude", id);
    RefuseNonFinite(m_Data.windPulseFrequency, defaults.windPulseFrequency, "pulse frequency", id);
    // Comes after the finite check, so negative infinity has already become the default. The
    // radius is squared later, which would make -3 reach as far as 3.
    if (m_Data.radius < 0.0f)
    {
        TEVRA_LOG_ERROR_OBJECT(id, "WindZone radius %g is negative; 0 is used", m_Data.radius);
        m_Data.radius = 0.0f;
    }
}

void WindZone::AddToManager()
{
    // Set before joining, because the manager finds the zone's transform through this pointer.
    m_Data.gameObject = GetGameObjectPtr();
    GetWindManager().AddZone(m_Node);
}

void WindZone::RemoveFromManager()
{
    WindManager::RemoveZone(m_Node);
}

bool WindZone::IsActive() const
{
    return GetEnabled() && Component::IsActive();
}

uint32_t WindZone::GetLayerBits() const
{
    const GameObject* owner = GetGameObjectPtr();
    // The mask keeps the shift within 0 to 31, as shifting a 32-bit value further is undefined.
    // Layer 3 gives 8; no owner gives no layers.
    return owner != nullptr ? uint32_t(1) << (owner->GetLayer() & 31u) : 0u;
}

Matrix4x4f WindZone::GetLocalToWorldMatrix() const
{
    if (const Transform* transform = QueryComponent<Transform>())
        return transform->GetLocalToWorldMatrix();
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

IMPLEMENT_OBJECT_CLASS(WindZone, 182, kTypeNoFlags)
IMPLEMENT_OBJECT_SERIALIZE(WindZone)
