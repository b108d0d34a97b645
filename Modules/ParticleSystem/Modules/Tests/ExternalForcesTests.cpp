// Outside forces on particles: the external forces module's settings and stored form, its
// per-range update with the wind and force-field kernels, the force fields' shared records, and
// the collection of force fields (by layer mask and list) and wind zones before an update.
#include <gtest/gtest.h>
#include <cmath>
#include <vector>
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/Modules/ForceFieldKernels.h"
#include "Modules/ParticleSystem/Modules/ParticleWindZoneSource.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Modules/ParticleSystem/ParticlesModule.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using namespace particle_test;

// Particles at the given positions, at rest, one unit in size.
void PlaceForceParticles(ParticleBuffer& buffer, const std::vector<Vector3f>& positions)
{
    // Room for 32 is ample here, since no test in this file places more than three particles.
    buffer.Reserve(32);
    buffer.Resize(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        // Both velocity parts are cleared because the tests compare results exactly, and drag acts
        // on the sum of velocity and animated velocity. A leftover value in either one would shift
        // the expected numbers.
        for (int axis = 0; axis < 3; ++axis)
        {
            buffer.position[axis][i] = positions[i][axis];
            buffer.velocity[axis][i] = 0.0f;
            buffer.animatedVelocity[axis][i] = 0.0f;
        }
        // Only the first size axis is written, which is enough for particles with one uniform
        // size.
        buffer.startSize[0][i] = 1.0f;
        // Seeds are fixed and differ per particle (5, 36, 67), so anything drawn from them repeats
        // from run to run.
        buffer.randomSeed[i] = static_cast<uint32_t>(31 * i + 5);
        // Ages run from 0 to 100, so 10 is a tenth of the lifetime.
        buffer.agePercent[i] = 10.0f;
        buffer.invStartLifetime[i] = 1.0f;
    }
}

// Gathers the three per-axis arrays into one vector. The animated velocity is left out, so a
// particle that stands still in total can still show a non-zero value here.
Vector3f VelocityOf(const ParticleBuffer& buffer, size_t i)
{
    return Vector3f(buffer.velocity[0][i], buffer.velocity[1][i], buffer.velocity[2][i]);
}

// The first version's form: one constant multiplier.
struct FirstVersionExternalForces
{
    bool enabled = true;
    float multiplier = 2.5f;
    // When false, the multiplier is missing from both the type tree and the bytes, because the
    // same Transfer produces the two. The reader then has to supply a value itself.
    bool withMultiplier = true;
    static const char* GetTypeString() { return "ExternalForcesModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Stamps the layout as version 1, which lets the module's reader tell this single float
        // from its present curve.
        particle_transfer::SetVersion(transfer, 1);
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte flag so that the float starts on a four-byte boundary. The
        // reader expects the same padding.
        transfer.Align();
        if (withMultiplier)
            transfer.Transfer(multiplier, "multiplier");
    }
};

// Gives each test a world-space system with the module switched on and an update job to hold force
// records. Tests either push wind records into the job by hand or let CollectForces fill it, then
// run Update or inspect the records.
class ExternalForcesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The object model and the particles module must be running before the first object with a
        // ParticleSystem is created.
        StartObjectModelForTests();
        InitializeParticlesModule();
        // Remembers the installed wind source, because a test may replace this global and TearDown
        // has to put it back.
        m_WindSource = GetParticleWindZoneSource();
        m_System = &MakeObject("Forces", "ParticleSystem")->QueryComponent<ParticleSystem>()[0];
        // In world space the particle positions and the positions of the forces can be compared
        // directly, without the system's transform entering the numbers.
        m_System->GetReadOnlyState().moveWithTransform = kParticleSystemSimulationSpaceWorld;
        ExternalForcesModule& module = m_System->GetModules().externalForces;
        module.enabled = true;
        m_Job = ParticleUpdateJob::Create(*m_System, 0, 0.1f);
    }
    void TearDown() override
    {
        // The job goes first, while the system it was created from still exists.
        ParticleUpdateJob::Destroy(m_Job);
        SetParticleWindZoneSource(m_WindSource);
        for (GameObject* object : m_Objects)
            DestroyObjectHighLevel(object);
    }
    GameObject* MakeObject(const char* name, const char* component)
    {
        // The component names form a list ended by nullptr. The object is remembered so that
        // TearDown destroys it, and tests must not destroy it themselves.
        GameObject* object = CreateGameObject(name, "Transform", component, nullptr);
        m_Objects.push_back(object);
        return object;
    }
    // The layer is set on the game object, not on the field, since that is what the module's
    // influence mask is matched against.
    ParticleSystemForceField& MakeField(const char* name, uint32_t layer = 0)
    {
        GameObject* object = MakeObject(name, "ParticleSystemForceField");
        object->SetLayer(layer);
        return *object->QueryComponent<ParticleSystemForceField>();
    }
    // Bounds around the particles, as the step leaves them.
    void SetBounds(const Vector3f& lo, const Vector3f& hi)
    {
        m_System->GetRuntimeState().boundsMin = lo;
        m_System->GetRuntimeState().boundsMax = hi;
    }
    // Appends a hand-made wind record, bypassing CollectForces. The returned reference points into
    // the job's records, so finish with it before adding another, which may move them.
    ExternalForceRecord& AddWind(int16_t mode, float strength, const Vector3f& position, float radius)
    {
        ExternalForceRecord record{};
        record.matrix = Matrix4x4f::identity;
        // Only the translation changes, so the z axis stays (0, 0, 1). Directional wind blows
        // along that axis.
        record.matrix.SetTranslate(position);
        record.shape = kExternalForceWindZone;
        record.windMode = mode;
        record.windStrength = strength;
        record.windRadius = radius;
        m_Job->forceRecords.push_back(record);
        return m_Job->forceRecords.back();
    }

    ParticleSystem* m_System = nullptr;
    ParticleUpdateJob* m_Job = nullptr;
    std::vector<GameObject*> m_Objects;
    ParticleWindZoneSource m_WindSource = nullptr;
};

// Kept at namespace scope because the wind source is a plain function pointer that receives
// nothing but the output array. A test fills this before installing ListTestZones.
std::vector<ParticleWindZoneSample> s_TestZones;
void ListTestZones(dynamic_array<ParticleWindZoneSample>& zones)
{
    for (const ParticleWindZoneSample& zone : s_TestZones)
        zones.push_back(zone);
}
} // namespace

TEST(ExternalForcesModule, ANewModuleTakesEveryLayerAtFullStrengthButIsOff)
{
    const ExternalForcesModule module;
    EXPECT_FALSE(module.enabled);
    // All 32 layer bits are set, so a field on any layer is accepted.
    EXPECT_EQ(module.influenceMask.m_Bits, 0xFFFFFFFFu);
    // Filter 0 selects by layer mask alone, 1 by list alone and 2 by both, as the collection test
    // further down exercises.
    EXPECT_EQ(module.influenceFilter, 0);
    EXPECT_EQ(module.multiplierCurve.GetMode(), kMinMaxStateScalar);
    EXPECT_EQ(module.multiplierCurve.scalar, 1.0f);
    EXPECT_TRUE(module.influenceList.empty());
}

TEST(ExternalForcesModule, StoredFiltersAndMultipliersAreKeptInRange)
{
    // Pairs of stored and expected filter: 7 is pulled down to 2, -1 up to 0, and 1 is already
    // valid and stays.
    for (const auto& [stored, read] : {std::pair<int32_t, int32_t>{7, 2}, {-1, 0}, {1, 1}})
    {
        ExternalForcesModule written;
        written.influenceFilter = stored;
        // A negative multiplier would turn pushes into pulls. After reading, both ends of the
        // two-scalar range must be 0.
        written.multiplierCurve.Reset(kMinMaxStateTwoScalars, -4.0f);
        // A null reference is a legal list entry. Reading keeps it, so the size stays 1, and it is
        // left to the collection step to skip it.
        written.influenceList.push_back(PPtr<ParticleSystemForceField>::FromInstanceID(0));
        const Bytes bytes = Write(written);
        ExternalForcesModule module;
        ASSERT_TRUE(ReadBinary(bytes, module));
        EXPECT_EQ(module.influenceFilter, read);
        EXPECT_EQ(module.multiplierCurve.scalar, 0.0f);
        EXPECT_EQ(module.multiplierCurve.minScalar, 0.0f);
        EXPECT_EQ(module.influenceList.size(), 1u);
    }
    // Even with an empty list the type tree has to describe the element type, so a default module
    // is used to look for the reference's type name.
    ExternalForcesModule module;
    TypeTree tree;
    Generate(module, tree);
    bool named = false;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
        named = named || std::string(tree.GetTypeName(i)) == "PPtr<ParticleSystemForceField>";
    EXPECT_TRUE(named);
}

TEST(ExternalForcesModule, TheFirstVersionsMultiplierBecomesAConstantCurve)
{
    // One pass stores the old multiplier of 2.5, the other leaves the field out and expects 1.
    for (bool withMultiplier : {true, false})
    {
        FirstVersionExternalForces old;
        old.withMultiplier = withMultiplier;
        TypeTree tree;
        Generate(old, tree);
        ExternalForcesModule module;
        // Starts from a mode and value that match neither expected result. If the upgrade left the
        // curve untouched, the two-scalar mode and the 9 would show up below.
        module.multiplierCurve.Reset(kMinMaxStateTwoScalars, 9.0f);
        // The old layout differs from the current one, so the data is read with its own type tree
        // rather than as plain binary.
        ASSERT_TRUE(ReadChecked(tree, Write(old), module));
        EXPECT_TRUE(module.enabled);
        EXPECT_EQ(module.multiplierCurve.GetMode(), kMinMaxStateScalar);
        EXPECT_FLOAT_EQ(module.multiplierCurve.scalar, withMultiplier ? 2.5f : 1.0f);
    }
}

TEST_F(ExternalForcesTest, AMultiplierOfZeroDisablesEveryForce)
{
    ParticleBuffer& buffer = m_System->GetParticleBuffer();
    PlaceForceParticles(buffer, {{1, 0, 0}, {0, 2, 0}});
    SetBounds(Vector3f(-5, -5, -5), Vector3f(5, 5, 5));
    // Mode 0 is directional wind, for which the radius of 0 does not matter.
    AddWind(0, 3.0f, Vector3f(0, 0, 0), 0.0f);
    // The step is handed over as four equal floats, one for each of four particles handled
    // together.
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    ExternalForcesModule& module = m_System->GetModules().externalForces;
    module.multiplierCurve.Reset(kMinMaxStateTwoScalars, 0.0f);
    // The other end of the range is 5, yet nothing may move. The module is switched off by the
    // main scalar being 0, whatever the minimum is.
    module.multiplierCurve.minScalar = 5.0f;
    module.Update(*m_Job, buffer, 0, 2, dt);
    EXPECT_EQ(VelocityOf(buffer, 0), Vector3f(0, 0, 0));
    // The same wind record is used again with a multiplier of 1, which shows that the zero
    // multiplier alone had stopped it. The velocity becomes 1 × 3 × 0.1 = 0.3.
    module.multiplierCurve.Reset(kMinMaxStateScalar, 1.0f);
    module.Update(*m_Job, buffer, 0, 2, dt);
    // The zone's z axis times strength times the step.
    EXPECT_NEAR(buffer.velocity[2][0], 0.3f, 1e-6f);
}

TEST_F(ExternalForcesTest, SphericalWindSkipsZonesAwayFromTheBoundsAndSparesTheCentre)
{
    ParticleBuffer& buffer = m_System->GetParticleBuffer();
    PlaceForceParticles(buffer, {{0, 0, 0}, {1, 0, 0}});
    SetBounds(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // The sphere covers x from 7 to 13 while the bounds end at x = 1, so the two do not meet.
    AddWind(1, 2.0f, Vector3f(10, 0, 0), 3.0f); // misses the bounds
    const float dt[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    m_System->GetModules().externalForces.Update(*m_Job, buffer, 0, 2, dt);
    EXPECT_EQ(VelocityOf(buffer, 1), Vector3f(0, 0, 0));
    // Clearing is enough here because these wind records carry no force field parameters. Records
    // with parameters hold references and go through ReleaseForceRecords.
    m_Job->forceRecords.clear();
    AddWind(1, 2.0f, Vector3f(0, 0, 0), 2.0f);
    m_System->GetModules().externalForces.Update(*m_Job, buffer, 0, 2, dt);
    // The particle sits exactly on the zone's centre, where there is no outward direction. It must
    // stay at zero rather than pick up a value from a division by zero length.
    EXPECT_EQ(VelocityOf(buffer, 0), Vector3f(0, 0, 0));
    // Half way out: falloff 1 - 0.5^2.
    EXPECT_NEAR(buffer.velocity[0][1], 0.5f * 2.0f * 0.75f, 1e-5f);
}

TEST_F(ExternalForcesTest, AScaledDirectionalZonePushesInProportion)
{
    ParticleBuffer& buffer = m_System->GetParticleBuffer();
    PlaceForceParticles(buffer, {{0, 0, 0}});
    SetBounds(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    // A directional zone has no reach, so its position 100 units outside the bounds must not
    // exclude it.
    ExternalForceRecord& zone = AddWind(0, 1.0f, Vector3f(100, 0, 0), 0.0f);
    // Scales the z axis to (0, 0, 3). The axis is used without normalising, so the push is 3 ×
    // strength 1 × step 1 = 3.
    zone.matrix.Get(2, 2) = 3.0f;
    const float dt[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_System->GetModules().externalForces.Update(*m_Job, buffer, 0, 1, dt);
    EXPECT_FLOAT_EQ(buffer.velocity[2][0], 3.0f);
}

// Covers the copy-on-write rule for the counted records: a sole owner may change its record in
// place, while a shared one must be copied first.
TEST(ForceFieldParameters, MakeUniqueCopiesOnlyASharedRecord)
{
    ForceFieldParameters* record = ForceFieldParameters::Create(kMemParticles);
    record->endRange = 4.0f;
    record->gravity.Reset(kMinMaxStateTwoScalars, 2.0f);
    record->vectorFieldColors.push_back(ColorRGBAf(1, 2, 3, 4));
    // The count is 1, so the same pointer comes back and no copy is made.
    EXPECT_EQ(ForceFieldParameters::MakeUnique(record), record);
    record->Retain();
    // The count is 2 here. MakeUnique gives up one reference on the original and returns a copy
    // with a count of 1, so each pointer now owns exactly one reference.
    ForceFieldParameters* copy = ForceFieldParameters::MakeUnique(record);
    ASSERT_NE(copy, record);
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(copy->endRange, 4.0f);
    EXPECT_EQ(copy->gravity.GetMode(), kMinMaxStateTwoScalars);
    ASSERT_EQ(copy->vectorFieldColors.size(), 1u);
    // The texel array is copied along with the plain values, not shared between the two records.
    EXPECT_EQ(copy->vectorFieldColors[0].b, 3.0f);
    ForceFieldParameters::Release(copy);
    ForceFieldParameters::Release(record);
}

TEST(ForceFieldParameters, AnUnresolvedVectorFieldLeavesAnEmptyCache)
{
    ForceFieldParameters* record = ForceFieldParameters::Create(kMemParticles);
    record->vectorFieldColors.push_back(ColorRGBAf(1, 1, 1, 1));
    // The sizes agree with the single cached texel, so the record starts out as a filled cache.
    record->vectorFieldWidth = record->vectorFieldHeight = record->vectorFieldDepth = 1;
    // An id that no loaded object carries, so the lookup finds no texture.
    record->vectorFieldId = 987654;
    record->Retain(); // an update still holds it
    ForceFieldParameters* held = record;
    // The pointer is passed by reference and may be replaced. Since the record is shared, the
    // refresh works on a copy and record no longer equals held.
    ForceFieldParameters::RefreshVectorFieldCache(record);
    ASSERT_NE(record, held);
    EXPECT_TRUE(record->vectorFieldColors.empty());
    EXPECT_EQ(record->vectorFieldWidth, 0);
    // The id is noted as cached even though nothing was found for it.
    EXPECT_EQ(record->cachedVectorFieldId, 987654);
    // The holder keeps its snapshot.
    EXPECT_EQ(held->vectorFieldColors.size(), 1u);
    // The refresh split the two references between the records, so each pointer is released once.
    ForceFieldParameters::Release(held);
    ForceFieldParameters::Release(record);
}

namespace
{
struct FieldCase
{
    int32_t shape;
    float endRange;
    Vector3f position;
    bool pushed;
};

// The velocity a field with direction (0, 0, 1) gives a particle at position in one second.
Vector3f DirectionPush(const FieldCase& c)
{
    ForceFieldParameters* field = ForceFieldParameters::Create(kMemParticles);
    field->shape = c.shape;
    field->endRange = c.endRange;
    // Only the cylinder cases depend on this: a length of 2 reaches from y = -1 to y = 1.
    field->length = 2.0f;
    field->directionZ.Reset(kMinMaxStateScalar, 1.0f);
    ParticleBuffer buffer;
    PlaceForceParticles(buffer, {c.position});
    const float dt[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const MinMaxCurve one(1.0f);
    // Both matrices are the identity, which makes field space equal to world space. A particle
    // inside gains direction 1 × multiplier 1 × step 1 = 1 along z.
    ForceFieldKernel(buffer, 0, 1, Matrix4x4f::identity, Matrix4x4f::identity, *field, dt, one);
    ForceFieldParameters::Release(field);
    return VelocityOf(buffer, 0);
}
} // namespace

TEST(ForceFieldKernel, TheShapesDecideWhoIsInside)
{
    // Each shape measures distance its own way. At (0.9, 0.9, 0.9) the sphere takes the length,
    // √2.43 or about 1.56, while the box takes the largest axis, 0.9. The cylinder takes the
    // distance from the y axis and checks the height separately, with its end excluded. The
    // unknown shape 7 contains nothing.
    const FieldCase cases[] = {
        {kForceFieldShapeSphere, 0.0f, {0, 0, 0}, false},          // end range 0: nothing
        {kForceFieldShapeSphere, 1.0f, {0.5f, 0, 0}, true},
        {kForceFieldShapeSphere, 1.0f, {0.9f, 0.9f, 0.9f}, false}, // dist about 1.56
        {kForceFieldShapeBox, 1.0f, {0.9f, 0.9f, 0.9f}, true},     // dist 0.9
        {kForceFieldShapeHemisphere, 1.0f, {0, 0.5f, 0}, true},
        {kForceFieldShapeHemisphere, 1.0f, {0, -0.5f, 0}, false},  // below the cap
        {kForceFieldShapeCylinder, 1.0f, {0.5f, 0.9f, 0}, true},
        {kForceFieldShapeCylinder, 1.0f, {0.5f, 1.0f, 0}, false},  // |y| = half the length
        {7, 1.0f, {0, 0, 0}, false},
    };
    for (const FieldCase& c : cases)
    {
        const Vector3f v = DirectionPush(c);
        // An exact comparison is possible because the result is a product of ones, or an untouched
        // zero.
        EXPECT_EQ(v.z, c.pushed ? 1.0f : 0.0f) << c.shape << " at " << c.position.x << ", " << c.position.y;
    }
}

TEST(ForceFieldKernel, GravityFocusDecidesThePull)
{
    // With focus 0 the pull aims at the centre, so the particle at x = 1 gets -1. With focus 1 it
    // aims at the outer range of 2, which lies further out, and the particle gets +1.
    for (float focus : {0.0f, 1.0f})
    {
        ForceFieldParameters* field = ForceFieldParameters::Create(kMemParticles);
        field->endRange = 2.0f;
        field->gravityFocus = focus;
        field->gravity.Reset(kMinMaxStateScalar, 1.0f);
        ParticleBuffer buffer;
        PlaceForceParticles(buffer, {{1, 0, 0}, {0, 0, 0}});
        const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
        ForceFieldKernel(buffer, 0, 2, Matrix4x4f::identity, Matrix4x4f::identity, *field, dt, MinMaxCurve(1.0f));
        // Not multiplied by the step; the centre has no direction.
        EXPECT_FLOAT_EQ(buffer.velocity[0][0], focus == 0.0f ? -1.0f : 1.0f);
        EXPECT_EQ(VelocityOf(buffer, 1), Vector3f(0, 0, 0));
        ForceFieldParameters::Release(field);
    }
}

TEST(ForceFieldKernel, FullRotationAttractionReplacesTheVelocity)
{
    ForceFieldParameters* field = ForceFieldParameters::Create(kMemParticles);
    field->endRange = 5.0f;
    // The full attraction of 1 sets the velocity to tangent × speed, (0, 0, -1) × 2 = (0, 0, -2),
    // whatever the step is.
    field->rotationSpeed.Reset(kMinMaxStateScalar, 2.0f);
    field->rotationAttraction.Reset(kMinMaxStateScalar, 1.0f);
    ParticleBuffer buffer;
    PlaceForceParticles(buffer, {{1, 0, 0}});
    // A velocity across the rotation, which must be gone afterwards. Were the rotation only added,
    // the 7 would remain.
    buffer.velocity[1][0] = 7.0f;
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    ForceFieldKernel(buffer, 0, 1, Matrix4x4f::identity, Matrix4x4f::identity, *field, dt, MinMaxCurve(1.0f));
    // The tangent (z, 0, -x) at (1, 0, 0) is (0, 0, -1).
    EXPECT_NEAR(buffer.velocity[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(buffer.velocity[1][0], 0.0f, 1e-6f);
    EXPECT_NEAR(buffer.velocity[2][0], -2.0f, 1e-6f);
    ForceFieldParameters::Release(field);
}

TEST(ForceFieldKernel, DragStopsAParticleButNeverReversesIt)
{
    ForceFieldParameters* field = ForceFieldParameters::Create(kMemParticles);
    field->endRange = 5.0f;
    // Over a step of 0.5 this drag amounts to 50, far more than the total speed of 4, so the
    // result depends on the limit at zero.
    field->drag.Reset(kMinMaxStateScalar, 100.0f);
    // With both scalings off the drag is a plain constant, independent of the particle's size and
    // speed.
    field->multiplyDragByParticleSize = false;
    field->multiplyDragByParticleVelocity = false;
    ParticleBuffer buffer;
    // The second particle, at distance 20, lies outside the end range of 5 and serves as the
    // control.
    PlaceForceParticles(buffer, {{1, 0, 0}, {20, 0, 0}});
    buffer.velocity[0][0] = 3.0f;
    buffer.animatedVelocity[0][0] = 1.0f;
    buffer.velocity[1][1] = 4.0f; // outside: keeps its speed
    const float dt[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    ForceFieldKernel(buffer, 0, 2, Matrix4x4f::identity, Matrix4x4f::identity, *field, dt, MinMaxCurve(1.0f));
    // The total speed is 3 + 1 = 4 and drag brings that total to 0. The animated part of 1 is not
    // the kernel's to change, so the velocity has to end at -1 to cancel it.
    EXPECT_FLOAT_EQ(buffer.velocity[0][0], -1.0f); // velocity + animated velocity is 0
    EXPECT_FLOAT_EQ(buffer.velocity[1][1], 4.0f);
    ForceFieldParameters::Release(field);
}

TEST(ForceFieldKernel, AOneTexelVectorFieldGivesEveryParticleTheSameTarget)
{
    ForceFieldParameters* field = ForceFieldParameters::Create(kMemParticles);
    field->endRange = 5.0f;
    field->vectorFieldAttraction.Reset(kMinMaxStateScalar, 1.0f);
    field->vectorFieldSpeed.Reset(kMinMaxStateScalar, 2.0f);
    // Texels hold signed directions, not display colours, so a negative component is valid. Times
    // the speed of 2 this one gives (1, -2, 0.5).
    field->vectorFieldColors.push_back(ColorRGBAf(0.5f, -1.0f, 0.25f, 1.0f));
    field->vectorFieldWidth = field->vectorFieldHeight = field->vectorFieldDepth = 1;
    ParticleBuffer buffer;
    // The distances are 1, about 3.74 and 4, all within the range of 5, so every particle samples
    // the field.
    PlaceForceParticles(buffer, {{1, 0, 0}, {-3, 2, 1}, {0, 0, -4}});
    const float dt[4] = {0.1f, 0.1f, 0.1f, 0.1f};
    ForceFieldKernel(buffer, 0, 3, Matrix4x4f::identity, Matrix4x4f::identity, *field, dt, MinMaxCurve(1.0f));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(VelocityOf(buffer, i), Vector3f(1.0f, -2.0f, 0.5f)) << i;
    ForceFieldParameters::Release(field);
}

TEST(ForceFieldKernel, TheSineAndCosineFollowTheCircle)
{
    // The angles cover zero, both signs, and the quarter and half turn, where an approximation by
    // pieces is most likely to go wrong.
    for (float angle : {0.0f, 0.5f, 1.5707964f, 2.5f, -1.0f, 3.1415927f})
    {
        float s = 0, c = 0;
        ForceFieldSinCos(angle, s, c);
        // The tolerance allows for an approximation. Code that relies on these values should not
        // expect the precision of the standard functions.
        EXPECT_NEAR(s, std::sin(angle), 2e-4f) << angle;
        EXPECT_NEAR(c, std::cos(angle), 2e-4f) << angle;
    }
}

TEST_F(ExternalForcesTest, FieldsAreCollectedByLayerMaskAndByList)
{
    ParticleSystemForceField& onLayer3 = MakeField("OnLayer3", 3);
    ParticleSystemForceField& onLayer5 = MakeField("OnLayer5", 5);
    onLayer3.EditParameters().endRange = 2.0f;
    ExternalForcesModule& module = m_System->GetModules().externalForces;
    // Runs one collection with the given filter, mask and list, and returns the parameter records
    // taken, in order. Comparing pointers shows which field each record came from.
    auto collect = [&](int32_t filter, uint32_t mask, std::vector<PPtr<ParticleSystemForceField>> list) {
        // Drops the previous pass's records first. Otherwise they would mix with the new ones and
        // their references would falsify the counts checked at the end.
        ReleaseForceRecords(*m_Job);
        module.influenceFilter = filter;
        module.influenceMask.m_Bits = mask;
        module.influenceList.assign(list.data(), list.data() + list.size());
        module.CollectForces(*m_Job);
        std::vector<ForceFieldParameters*> taken;
        for (const ExternalForceRecord& record : m_Job->forceRecords)
            taken.push_back(record.parameters);
        return taken;
    };
    const PPtr<ParticleSystemForceField> three(&onLayer3), five(&onLayer5);
    // Fetched while no job holds these records, so EditParameters returns the fields' own records
    // instead of copies. The pointers stay valid for comparison because nothing edits the fields'
    // parameters later in this test.
    ForceFieldParameters* p3 = &onLayer3.EditParameters();
    ForceFieldParameters* p5 = &onLayer5.EditParameters();
    EXPECT_EQ(collect(0, 0xFFFFFFFFu, {}), (std::vector<ForceFieldParameters*>{p3, p5}));
    EXPECT_EQ(collect(0, 1u << 5, {}), (std::vector<ForceFieldParameters*>{p5}));
    // With filter 0 the list is ignored, so an empty mask takes nothing even though a field is
    // listed.
    EXPECT_TRUE(collect(0, 0, {three}).empty());
    EXPECT_TRUE(collect(1, 0xFFFFFFFFu, {}).empty());
    // The list's own order is kept, and the second mention of the same field adds no second
    // record.
    EXPECT_EQ(collect(1, 0, {five, three, five}), (std::vector<ForceFieldParameters*>{p5, p3}));
    // Mask and list: a masked field in the list is taken once, by the mask.
    EXPECT_EQ(collect(2, 1u << 3, {three, five}), (std::vector<ForceFieldParameters*>{p3, p5}));
    EXPECT_EQ(collect(2, 0, {three}), (std::vector<ForceFieldParameters*>{p3}));
    // Listed entries that name nothing usable are skipped.
    onLayer5.SetEnabled(false);
    // Three unusable entries: a disabled field, a null reference, and the id of an object that is
    // a particle system and not a force field.
    EXPECT_TRUE(collect(1, 0, {five, PPtr<ParticleSystemForceField>::FromInstanceID(0),
                               PPtr<ParticleSystemForceField>::FromInstanceID(m_System->GetInstanceID())})
                    .empty());
    // Each record holds a reference until the update's record goes.
    collect(1, 0, {three});
    // One reference belongs to the field and one to the job's record.
    EXPECT_EQ(p3->GetRefCount(), 2);
    ReleaseForceRecords(*m_Job);
    EXPECT_EQ(p3->GetRefCount(), 1);
}

TEST_F(ExternalForcesTest, ARecordedFieldIsCopiedBeforeItChanges)
{
    ParticleSystemForceField& field = MakeField("Field");
    field.EditParameters().endRange = 3.0f;
    m_System->GetModules().externalForces.CollectForces(*m_Job);
    ASSERT_EQ(m_Job->forceRecords.size(), 1u);
    // A plain pointer that stays valid because the job's record holds a reference. It shows what
    // the update would see.
    ForceFieldParameters* sampled = m_Job->forceRecords[0].parameters;
    // The job shares the record, so EditParameters moves the field to a copy before the write. The
    // update keeps 3 while the field shows 9.
    field.EditParameters().endRange = 9.0f;
    EXPECT_EQ(sampled->endRange, 3.0f);
    EXPECT_EQ(field.GetParameters().endRange, 9.0f);
    // A record nobody else holds is changed in place.
    const ForceFieldParameters* own = &field.GetParameters();
    // After the copy above the field is the only owner of its new record, so editing again returns
    // the same address.
    EXPECT_EQ(&field.EditParameters(), own);
    // A changed texture reference is refreshed into a copy while an update holds the record.
    ReleaseForceRecords(*m_Job);
    m_System->GetModules().externalForces.CollectForces(*m_Job);
    ForceFieldParameters* held = m_Job->forceRecords[0].parameters;
    field.EditParameters().vectorFieldId = 4242;
    // A second job lets the first keep its records, so the old and the new snapshot can be
    // compared side by side.
    ParticleUpdateJob* other = ParticleUpdateJob::Create(*m_System, 0, 0.1f);
    m_System->GetModules().externalForces.CollectForces(*other);
    EXPECT_NE(other->forceRecords[0].parameters, held);
    EXPECT_EQ(other->forceRecords[0].parameters->cachedVectorFieldId, 4242);
    EXPECT_EQ(held->cachedVectorFieldId, 0);
    ParticleUpdateJob::Destroy(other);
}

TEST_F(ExternalForcesTest, WindZonesComeFromTheInstalledSourceWithTheirPulse)
{
    ParticleWindZoneSample zone{};
    zone.active = true;
    zone.layers = 1u << 2;
    zone.localToWorld = Matrix4x4f::identity;
    zone.mode = 0;
    zone.windMain = 2.0f;
    zone.windPulseMagnitude = 0.5f;
    // With a frequency of 0 the pulse does not vary with time, so the expected strength is a
    // constant.
    zone.windPulseFrequency = 0.0f;
    s_TestZones = {zone};
    zone.active = false;
    // The same zone again but inactive. Only one record may come out, which shows that the
    // collection checks the active flag and not the source.
    s_TestZones.push_back(zone);
    SetParticleWindZoneSource(&ListTestZones);
    ExternalForcesModule& module = m_System->GetModules().externalForces;
    module.CollectForces(*m_Job);
    ASSERT_EQ(m_Job->forceRecords.size(), 1u);
    EXPECT_EQ(m_Job->forceRecords[0].shape, kExternalForceWindZone);
    // The pulse factor is 1 + 0.999 × 0.5 = 1.4995, which makes the strength 2.999.
    EXPECT_FLOAT_EQ(m_Job->forceRecords[0].windStrength, 2.0f * (1.0f + 0.999f * 0.5f));
    // Wind is taken only through the mask.
    ReleaseForceRecords(*m_Job);
    module.influenceFilter = kExternalForcesFilterList;
    module.CollectForces(*m_Job);
    EXPECT_TRUE(m_Job->forceRecords.empty());
    ReleaseForceRecords(*m_Job);
    module.influenceFilter = kExternalForcesFilterLayerMask;
    // The mask now allows only layer 3 while the zone is on layer 2, so the active zone is left
    // out.
    module.influenceMask.m_Bits = 1u << 3;
    module.CollectForces(*m_Job);
    EXPECT_TRUE(m_Job->forceRecords.empty());
}
