#pragma once
// The external forces module: lets wind zones and force fields of the scene push the particles.
// Before each update the sources that may affect the system are collected into the update's
// records (by layer mask, by list, or both); each range of the update then applies them, culled
// against the system's bounds, times the module's multiplier. Stored as "ExternalForcesModule".
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/BitField.h"

class ParticleBuffer;
class ParticleSystemForceField;
struct ParticleUpdateJob;

enum ExternalForcesInfluenceFilter : int32_t
{
    kExternalForcesFilterLayerMask = 0,
    kExternalForcesFilterList = 1,
    kExternalForcesFilterLayerMaskAndList = 2,
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label = kMemParticles);
    void SetDefaults() override;

    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fills the job's force time and records. On the thread that schedules the update.
    void CollectForces(ParticleUpdateJob& job) const;
    // Appends the record of one force field, refreshing its vector-field cache first.
    static void AddForceField(ParticleSystemForceField& field, ParticleUpdateJob& job);
    // Applies the job's records to particles [first, end) with each lane's step.
    void Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]) const;

    MinMaxCurve multiplierCurve;
    int32_t influenceFilter = kExternalForcesFilterLayerMask;
    BitField influenceMask;
    dynamic_array<PPtr<ParticleSystemForceField>> influenceList;
};

// Drops the job's records and the references they hold.
void ReleaseForceRecords(ParticleUpdateJob& job);

const TypeRecord* GetForceFieldReferenceType();

// The list's elements keep their stored type name "PPtr<ParticleSystemForceField>" whether or not
// the build registers the class.
template <>
struct SerializeTraits<PPtr<ParticleSystemForceField>>
{
    static constexpr size_t kMinStoredSize = 12;
    static constexpr bool kIsObjectReference = true;
    static const TypeRecord* GetReferencedType() { return GetForceFieldReferenceType(); }
    template <class TransferFunction>
    static void Transfer(PPtr<ParticleSystemForceField>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};
