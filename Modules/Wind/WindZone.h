#pragma once
// WindZone: a component that makes wind. A directional zone blows along its game object's
// forward axis everywhere; a spherical zone blows outwards from its position and fades to
// nothing at its radius. Strength pulses over time (magnitude and frequency) and carries a
// turbulence for effects that shake. While enabled on an active game object the zone is in the
// wind manager's list, where particle external forces and tree wind find it.
//
//   WindZone* zone = static_cast<WindZone*>(AddComponent(*gameObject, TypeOf<WindZone>()));
//   zone->SetMode(WindZone::kSpherical);
//   zone->SetRadius(15.0f);
//
// Main thread only.
#include <cstdint>
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Misc/IWind.h"

class WindZone : public Behaviour, public IWindZone
{
    DECLARE_OBJECT_CLASS(WindZone, Behaviour)

public:
    enum Mode : int32_t
    {
        kDirectional = 0,
        kSpherical = 1,
    };

    WindZone(MemLabelId label, ObjectCreationMode mode);
    ~WindZone() override;

    void Reset() override;
    // Stored values that no zone can have are refused with an error and replaced before the zone
    // joins the wind: a mode other than directional or spherical becomes spherical, a negative
    // radius 0, a value that is not a finite number its default.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // IWindZone
    bool IsActive() const override;
    uint32_t GetLayerBits() const override;
    Matrix4x4f GetLocalToWorldMatrix() const override;
    const WindZoneData& GetData() const override { return m_Data; }

    int32_t GetMode() const { return m_Data.mode; }
    void SetMode(int32_t mode) { m_Data.mode = mode; }
    float GetRadius() const { return m_Data.radius; }
    void SetRadius(float radius) { m_Data.radius = radius; }
    float GetWindMain() const { return m_Data.windMain; }
    void SetWindMain(float value) { m_Data.windMain = value; }
    float GetWindTurbulence() const { return m_Data.windTurbulence; }
    void SetWindTurbulence(float value) { m_Data.windTurbulence = value; }
    float GetWindPulseMagnitude() const { return m_Data.windPulseMagnitude; }
    void SetWindPulseMagnitude(float value) { m_Data.windPulseMagnitude = value; }
    float GetWindPulseFrequency() const { return m_Data.windPulseFrequency; }
    void SetWindPulseFrequency(float value) { m_Data.windPulseFrequency = value; }

    bool IsInWindList() const { return m_Node.IsInList(); }

private:
    void RefuseUnusableValues();

    WindZoneData m_Data;
    WindZoneListNode m_Node;
};
