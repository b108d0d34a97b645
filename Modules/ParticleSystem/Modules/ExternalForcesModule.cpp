/*
 * Lets wind zones and force fields act on particle velocities. CollectForces first samples the
 * sources into the job's records, choosing them by layer mask, by list or by both; Update then
 * applies those records to a range of particles, and ReleaseForceRecords finally gives back the
 * references the records hold. Update works from the records and does not look up the sources
 * again. Its culling is done in world space, while the forces are added in simulation space. The
 * strength of a force is scaled per particle by the multiplier curve.
 */
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Modules/ParticleSystem/Modules/ExternalForceRecord.h"
#include "Modules/ParticleSystem/Modules/ForceFieldKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleWindZoneSource.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemForceFieldManager.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ArrayTransfer.h"
#include "Runtime/Serialize/BitFieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int16_t kExternalForcesVersion = 2;
constexpr uint32_t kExternalMultiplierKey = 0xE37A82FBu;

// Shared by every module in the process. While it is null, no wind zones are collected.
ParticleWindZoneSource s_WindZoneSource = nullptr;

TypeRecord MakeForceFieldReferenceType()
{
    TypeRecord record = TEVRA_UNREGISTERED_TYPE_RECORD;
    record.className = "ParticleSystemForceField";
    return record;
}

void ClampFilter(int32_t& filter)
{
    // Keeps a stored filter within 0 to 2, so the comparisons in CollectForces meet a known value.
    filter = filter < 0 ? 0 : (filter > 2 ? 2 : filter);
}

// A field the collection may take: on a game object, active there, and enabled.
bool IsUsableField(const ParticleSystemForceField& field)
{
    const GameObject* gameObject = field.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && field.GetEnabled();
}

// The listed field with this instance ID among the fields that exist: only live fields
// resolve, whatever object the ID names.
ParticleSystemForceField* ResolveListedField(const PPtr<ParticleSystemForceField>& reference)
{
    // Scans the manager's fields and does not follow the reference, so an ID that belongs to some
    // other kind of object finds nothing. ID 0 means an empty list entry.
    const ParticleSystemForceFieldManager* fields = GetParticleSystemForceFieldManager();
    if (fields == nullptr || reference.GetInstanceID() == 0)
        return nullptr;
    for (ParticleSystemForceField* field : *fields)
        if (field->GetInstanceID() == reference.GetInstanceID())
            return field;
    return nullptr;
}

// Sums the squared distance from the sphere's centre to the box, axis by axis, with 0 on an axis
// where the centre lies within the box. A centre 5 away along x from a box with extent 2 gives 9:
// radius 4 touches (9 < 16), radius 3 does not. The strict comparison also turns away a zero
// radius.
bool SphereTouchesBox(const Vector3f& centre, float radius, const Vector3f& boxCentre, const Vector3f& extents)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = std::max(std::fabs(centre[axis] - boxCentre[axis]) - extents[axis], 0.0f);
        sum += d * d;
    }
    return sum < radius * radius;
}

float Multiplier(const MinMaxCurve& curve, const ParticleBuffer& p, size_t i)
{
    // Age is stored in percent and the curve takes 0 to 1, so 25 becomes 0.25. The seed and key
    // give the particle a repeatable random value for curves that need one.
    return curve.Evaluate(p.agePercent[i] * 0.01f, ParticleRandom01(p.randomSeed[i] + kExternalMultiplierKey));
}

void ApplyDirectionalWind(ParticleBuffer& p, size_t first, size_t end, const Vector3f& dir, const float windStep[4],
                          const MinMaxCurve& multiplier)
{
    for (size_t i = first; i < end; ++i)
    {
        // Lanes are counted from first, not from the start of the buffer: the particle at first
        // uses step 0, and so does the one at first + 4.
        const float k = windStep[(i - first) & 3] * Multiplier(multiplier, p, i);
        for (int axis = 0; axis < 3; ++axis)
            p.velocity[axis][i] += dir[axis] * k;
    }
}

void ApplySphericalWind(ParticleBuffer& p, size_t first, size_t end, const Vector3f& centre, const float windStep[4],
                        const MinMaxCurve& multiplier, float radius)
{
    // Needs a radius other than zero. Update ensures this, since SphereTouchesBox fails for a zero
    // radius.
    const float invRadius = 1.0f / radius;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f d(p.position[0][i] - centre.x, p.position[1][i] - centre.y, p.position[2][i] - centre.z);
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // A particle exactly at the centre has no direction; the zero here avoids a division by
        // zero and leaves its velocity alone.
        const float s = d2 > 0.0f ? 1.0f / std::sqrt(d2) : 0.0f;
        const Vector3f direction = d2 > 1e-30f ? d * s : Vector3f(0.0f, 0.0f, 0.0f);
        const float distance = d2 > 0.0f ? d2 * s : 0.0f;
        const float f = std::min(std::max(distance * invRadius, 0.0f), 1.0f);
        // The push points away from the centre and fades with the square of the distance: full
        // near the centre, 0.75 at half the radius, nothing at the radius or beyond.
        const float k = windStep[(i - first) & 3] * ((1.0f - f * f) * Multiplier(multiplier, p, i));
        for (int axis = 0; axis < 3; ++axis)
            p.velocity[axis][i] += direction[axis] * k;
    }
}
} // namespace

const TypeRecord* GetForceFieldReferenceType()
{
    // Built on the first call and kept, so callers get the same pointer each time.
    static const TypeRecord record = MakeForceFieldReferenceType();
    return &record;
}

void SetParticleWindZoneSource(ParticleWindZoneSource source)
{
    s_WindZoneSource = source;
}

ParticleWindZoneSource GetParticleWindZoneSource()
{
    return s_WindZoneSource;
}

ExternalForcesModule::ExternalForcesModule(MemLabelId label) : multiplierCurve(kMemParticles), influenceList(label)
{
    // A virtual call from a constructor runs this class's own version, so a class derived from
    // this one would have to set its own defaults.
    SetDefaults();
}

void ExternalForcesModule::SetDefaults()
{
    enabled = false;
    multiplierCurve.Reset(kMinMaxStateScalar, 1.0f);
    influenceFilter = kExternalForcesFilterLayerMask;
    influenceMask.m_Bits = 0xFFFFFFFFu;
    influenceList.resize_uninitialized(0);
}

template <class TransferFunction>
void ExternalForcesModule::Transfer(TransferFunction& transfer)
{
    // Set before the fields are transferred, so that written data carries the version the check
    // below relies on.
    particle_transfer::SetVersion(transfer, kExternalForcesVersion);
    TransferEnabled(transfer);
    TransferMinMaxCurveNonNegative(multiplierCurve, transfer, "multiplierCurve");
    transfer.Transfer(influenceFilter, "influenceFilter");
    ClampFilter(influenceFilter);
    transfer.Transfer(influenceMask, "influenceMask");
    transfer.Transfer(influenceList, "influenceList");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first version had one constant multiplier.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Stays at 1 if the old data lacks the field. A negative stored value, say -2, ends up
            // as 0, and the optimised curve is rebuilt once the scalar has its final value.
            float multiplier = 1.0f;
            transfer.Transfer(multiplier, "multiplier");
            multiplierCurve.Reset(kMinMaxStateScalar, multiplier);
            multiplierCurve.scalar = particle_clamp::AtLeast(multiplierCurve.scalar, 0.0f);
            multiplierCurve.RebuildOptimized();
            multiplierCurve.minScalar = particle_clamp::AtLeast(multiplierCurve.minScalar, 0.0f);
        }
    }
}

PARTICLE_INSTANTIATE_TRANSFER(ExternalForcesModule)

void ExternalForcesModule::CollectForces(ParticleUpdateJob& job) const
{
    dynamic_array<ExternalForceRecord>& records = job.forceRecords;
    const TimeManager* time = GetTimeManagerPtr();
    job.forceTime = time != nullptr ? static_cast<float>(time->GetTimeSinceLevelLoad()) : 0.0f;
    records.reserve(records.size() + influenceList.size());
    // Wind zones are found only through the layer mask, so list mode collects none. An empty mask
    // matches nothing, and the search is skipped.
    if (influenceFilter != kExternalForcesFilterList && influenceMask.m_Bits != 0)
    {
        if (s_WindZoneSource != nullptr)
        {
            dynamic_array<ParticleWindZoneSample> zones(kMemTempAlloc);
            s_WindZoneSource(zones);
            for (const ParticleWindZoneSample& zone : zones)
            {
                if ((zone.layers & influenceMask.m_Bits) == 0 || !zone.active)
                    continue;
                // The pulse sums three cosines of different speed, so it does not repeat quickly.
                // At time 0 they add up to 3; with magnitude 0.5 and main strength 2 the result is
                // (3 * 0.333 * 0.5 + 1) * 2, about 3. A frequency of 0 holds the strength at that
                // value.
                const float a = job.forceTime * 3.1415927f * zone.windPulseFrequency;
                ExternalForceRecord record{};
                record.matrix = zone.localToWorld;
                record.shape = kExternalForceWindZone;
                record.windMode = static_cast<int16_t>(zone.mode);
                record.windRadius = zone.radius;
                record.windStrength =
                    ((std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f * zone.windPulseMagnitude +
                     1.0f) *
                    zone.windMain;
                records.push_back(record);
            }
        }
        if (const ParticleSystemForceFieldManager* fields = GetParticleSystemForceFieldManager())
        {
            for (ParticleSystemForceField* field : *fields)
            {
                const GameObject* gameObject = field->GetGameObjectPtr();
                // The layer is brought into 0 to 31 to match the mask's 32 bits.
                if (gameObject == nullptr || !influenceMask.Test(static_cast<int>(gameObject->GetLayer() % 32)) ||
                    !gameObject->IsActive() || !field->GetEnabled())
                    continue;
                AddForceField(*field, job);
            }
        }
    }
    if (influenceFilter == kExternalForcesFilterLayerMask)
        return;
    // Each listed field once, in list order (a field listed twice is taken once).
    dynamic_array<ParticleSystemForceField*> taken(kMemTempAlloc);
    for (const PPtr<ParticleSystemForceField>& reference : influenceList)
    {
        ParticleSystemForceField* field = ResolveListedField(reference);
        if (field == nullptr || !IsUsableField(*field))
            continue;
        // In the combined mode a field whose layer is in the mask was already added by the pass
        // above; adding it again would double its force.
        if (influenceFilter == kExternalForcesFilterLayerMaskAndList &&
            influenceMask.Test(static_cast<int>(field->GetGameObjectPtr()->GetLayer() % 32)))
            continue;
        if (std::find(taken.begin(), taken.end(), field) == taken.end())
            taken.push_back(field);
    }
    for (ParticleSystemForceField* field : taken)
        AddForceField(*field, job);
}

void ExternalForcesModule::AddForceField(ParticleSystemForceField& field, ParticleUpdateJob& job)
{
    ForceFieldParameters*& parameters = field.ParametersForCollection();
    ForceFieldParameters::RefreshVectorFieldCache(parameters);
    ExternalForceRecord record{};
    const Transform* transform = field.QueryComponent<Transform>();
    record.matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    record.shape = static_cast<int16_t>(parameters->shape);
    // The record holds its own reference, so the parameters outlive the field if it goes away
    // before the update is done. ReleaseForceRecords gives back exactly this reference.
    parameters->Retain();
    record.parameters = parameters;
    job.forceRecords.push_back(record);
}

// Call it once the ranges of the update have finished, as they read the parameters through these
// records. Wind records hold no reference and are passed over. The list is cleared at the end, so
// a second call releases nothing.
void ReleaseForceRecords(ParticleUpdateJob& job)
{
    for (ExternalForceRecord& record : job.forceRecords)
        if (record.shape != kExternalForceWindZone)
            ForceFieldParameters::Release(record.parameters);
    job.forceRecords.clear();
}

void ExternalForcesModule::Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                                  const float dt[4]) const
{
    // Ends before the bounds are worked out when the multiplier's scalar is zero or less, no
    // source was collected or the range is empty.
    if (multiplierCurve.scalar <= 0.0f || job.forceRecords.empty() || first >= end)
        return;
    const ParticleSystem& system = *job.system;
    const ParticleRuntimeState& state = system.GetRuntimeState();
    const bool world = system.GetReadOnlyState().moveWithTransform == kParticleSystemSimulationSpaceWorld;
    // The bounds as a world-space box.
    Vector3f boundsCentre, boundsExtents;
    {
        const Vector3f lo = state.boundsMin, hi = state.boundsMax;
        if (world)
        {
            boundsCentre = (lo + hi) * 0.5f;
            boundsExtents = (hi - lo) * 0.5f;
        }
        else
        {
            // The centre moves as a point. The extents go through the absolute values of the 3x3
            // part, which gives the box that encloses the turned one: extents (1, 1, 1) turned 45
            // degrees about z become about (1.41, 1.41, 1).
            const Vector3f c = state.simulationToWorld.MultiplyPoint3((lo + hi) * 0.5f);
            const Vector3f e = (hi - lo) * 0.5f;
            Vector3f extents(0.0f, 0.0f, 0.0f);
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    extents[row] += std::fabs(state.simulationToWorld.Get(row, column)) * e[column];
            boundsCentre = c;
            boundsExtents = extents;
        }
    }
    const Matrix4x4f& worldToSim = world ? Matrix4x4f::identity : state.worldToSimulation;
    const Matrix4x4f& simToWorld = world ? Matrix4x4f::identity : state.simulationToWorld;

    for (const ExternalForceRecord& record : job.forceRecords)
    {
        const Vector3f position = record.matrix.GetPosition();
        if (record.shape == kExternalForceWindZone)
        {
            float windStep[4];
            // Strength times time gives a change of velocity, kept per lane because the four lanes
            // may have different time steps.
            for (int lane = 0; lane < 4; ++lane)
                windStep[lane] = dt[lane] * record.windStrength;
            if (record.windMode == 0)
            {
                // The third column is the zone's z axis in world space. It is turned into
                // simulation space as a vector, so the zone's position plays no part.
                const Vector3f axis(record.matrix.Get(0, 2), record.matrix.Get(1, 2), record.matrix.Get(2, 2));
                ApplyDirectionalWind(buffer, first, end, worldToSim.MultiplyVector3(axis), windStep, multiplierCurve);
            }
            else if (record.windMode == 1)
            {
                if (!SphereTouchesBox(position, record.windRadius, boundsCentre, boundsExtents))
                    continue;
                ApplySphericalWind(buffer, first, end, worldToSim.MultiplyPoint3(position), windStep, multiplierCurve,
                                   record.windRadius);
            }
            continue;
        }
        // Shapes outside 0 to 3 are skipped along with records that have no parameters.
        if (record.parameters == nullptr || record.shape < 0 || record.shape > 3)
            continue;
        const Vector3f scale = record.matrix.GetLossyScale();
        // The largest axis scale makes the sphere enclose the whole field, and the absolute value
        // covers mirrored axes: scale (1, -3, 2) with end range 2 gives a radius of 6.
        const float largest = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        if (!SphereTouchesBox(position, record.parameters->endRange * largest, boundsCentre, boundsExtents))
            continue;
        Matrix4x4f worldToField;
        InvertAffineMatrix(record.matrix, worldToField);
        // Products apply from right to left: a particle position goes from simulation to world
        // space, then into the field's. fieldToSim is the way back for the resulting force.
        const Matrix4x4f simToField = worldToField * simToWorld;
        const Matrix4x4f fieldToSim = worldToSim * record.matrix;
        ForceFieldKernel(buffer, first, end, simToField, fieldToSim, *record.parameters, dt, multiplierCurve);
    }
}
