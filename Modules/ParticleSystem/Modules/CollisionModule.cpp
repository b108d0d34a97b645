/*
 * Serializes the collision settings, prepares each step's collision data and runs the collision
 * pass over a range of particles. PrepareStep has to come before Update in a step: it leaves the
 * plane array and the physics scene handle in the job and creates the voxel cache when one is
 * needed. Update gathers the settings into CollisionStepParams, fills a candidate list through
 * CollidePlanes or QueryWorldCollisions, and hands that list to RespondToCollisions, which moves
 * the particles. The plane array belongs to the job until ReleaseCollisionPlanes frees it.
 */
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include <algorithm>
#include <cmath>
#include <type_traits>
#include "Modules/ParticleSystem/Modules/CollisionResponse.h"
#include "Modules/ParticleSystem/Modules/CollisionVoxelCache.h"
#include "Modules/ParticleSystem/Modules/WorldCollisions.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IRaycast.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/Serialize/BitFieldTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int16_t kCollisionModuleVersion = 3;
// Indexed like the planes array; these are serialized field names, so renaming one breaks the
// match with stored data.
const char* const kPlaneNames[CollisionModule::kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                              "plane3", "plane4", "plane5"};

// Folds any stored integer onto the two values the type and mode enums have: 7 becomes 1 and -3
// becomes 0.
template <class TransferFunction>
void TransferCollisionSwitch(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = value > 0 ? 1 : 0;
}

template <class TransferFunction>
void TransferPositiveOrZero(float& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    // The comparison is false for NaN, so NaN turns into 0 along with the negative values.
    value = value > 0.0f ? value : 0.0f;
}

// Clamps both scalars to 0..high after the transfer. The rebuild comes last so that it works from
// the clamped scalars, not from the values as stored.
template <class TransferFunction>
void TransferCollisionCurve(MinMaxCurve& curve, TransferFunction& transfer, const char* name, float high)
{
    transfer.Transfer(curve, name);
    curve.scalar = particle_clamp::Within(curve.scalar, 0.0f, high);
    curve.minScalar = particle_clamp::Within(curve.minScalar, 0.0f, high);
    curve.RebuildOptimized();
}

// The normal scaled to unit length (at least epsilon long) and the factor it was scaled by.
float NormalizeWithEpsilon(Vector3f& n, float epsilon)
{
    const float length = Magnitude(n);
    // Written as a negated test so that a NaN length also ends here. The vector then stays as it
    // was, and the factor 1 leaves the caller's plane distance unchanged too.
    if (!(length > epsilon))
        return 1.0f;
    const float f = 1.0f / length;
    n = n * f;
    return f;
}
} // namespace

CollisionModule::CollisionModule(MemLabelId label)
    : m_Dampen(label), m_Bounce(label), m_EnergyLossOnCollision(label)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        random.x[lane] = 0u;
        random.y[lane] = 1u;
        random.z[lane] = 1812433254u;
        random.w[lane] = 1900727103u;
    }
    SetDefaults();
}

// Defined here rather than in the header because destroying the unique_ptr needs the complete
// CollisionVoxelCache, which the header only declares.
CollisionModule::~CollisionModule() = default;

CollisionModule::CollisionModule(const CollisionModule& other) : ParticleSystemModule(other)
{
    *this = other;
}

// Members are copied by hand, so a new setting has to be added here as well. The cache is not
// touched: a module that is assigned to keeps the one it has.
CollisionModule& CollisionModule::operator=(const CollisionModule& other)
{
    if (this == &other)
        return *this;
    enabled = other.enabled;
    type = other.type;
    collisionMode = other.collisionMode;
    colliderForce = other.colliderForce;
    multiplyColliderForceByCollisionAngle = other.multiplyColliderForceByCollisionAngle;
    multiplyColliderForceByParticleSpeed = other.multiplyColliderForceByParticleSpeed;
    multiplyColliderForceByParticleSize = other.multiplyColliderForceByParticleSize;
    m_Dampen = other.m_Dampen;
    m_Bounce = other.m_Bounce;
    m_EnergyLossOnCollision = other.m_EnergyLossOnCollision;
    minKillSpeed = other.minKillSpeed;
    maxKillSpeed = other.maxKillSpeed;
    radiusScale = other.radiusScale;
    collidesWithDynamic = other.collidesWithDynamic;
    maxCollisionShapes = other.maxCollisionShapes;
    interiorCollisions = other.interiorCollisions;
    collidesWith = other.collidesWith;
    quality = other.quality;
    voxelSize = other.voxelSize;
    collisionMessages = other.collisionMessages;
    for (int i = 0; i < kMaxPlanes; ++i)
        planes[i] = other.planes[i];
    random = other.random;
    return *this;
}

// Resets the settings only; the plane references, the random state and the cache keep their
// values.
void CollisionModule::SetDefaults()
{
    enabled = false;
    type = kParticleCollisionPlanes;
    collisionMode = kParticleCollision3D;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Reset(kMinMaxStateScalar, 0.0f);
    m_Bounce.Reset(kMinMaxStateScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kMinMaxStateScalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    collidesWith.m_Bits = 0xFFFFFFFFu;
    quality = kParticleCollisionHigh;
    voxelSize = 0.5f;
    collisionMessages = false;
}

// The order of the calls is the serialized layout, so fields cannot be moved freely. Values are
// brought into range right after their transfer, which lets the rest of the module rely on those
// ranges.
template <class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    particle_transfer::SetVersion(transfer, kCollisionModuleVersion);
    TransferEnabled(transfer);
    TransferCollisionSwitch(type, transfer, "type");
    TransferCollisionSwitch(collisionMode, transfer, "collisionMode");
    TransferPositiveOrZero(colliderForce, transfer, "colliderForce");
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    // The flags before this are narrower than the fields that follow, hence the realignment; the
    // run of flags further down ends the same way.
    transfer.Align();
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlaneNames[i]);
    TransferCollisionCurve(m_Dampen, transfer, "m_Dampen", 1.0f);
    TransferCollisionCurve(m_Bounce, transfer, "m_Bounce", 2.0f);
    TransferCollisionCurve(m_EnergyLossOnCollision, transfer, "m_EnergyLossOnCollision", 1.0f);
    TransferPositiveOrZero(minKillSpeed, transfer, "minKillSpeed");
    TransferPositiveOrZero(maxKillSpeed, transfer, "maxKillSpeed");
    TransferFloatMinimum(radiusScale, transfer, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    TransferIntNonNegative(maxCollisionShapes, transfer, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    // Out-of-range values go to the nearest quality: 5 becomes low (2) and -1 becomes high (0).
    quality = std::clamp<int32_t>(quality, kParticleCollisionHigh, kParticleCollisionLow);
    TransferFloatMinimum(voxelSize, transfer, "voxelSize");
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    // Only this reader type gets the upgrade code. It runs after the normal transfer, so that old
    // data overrides what the current field names gave, and type and collisionMode are already
    // known for the radius rule.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The first versions kept the three response values as plain floats.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            transfer.Transfer(m_Dampen.scalar, "dampen");
            transfer.Transfer(m_Bounce.scalar, "bounce");
            transfer.Transfer(m_EnergyLossOnCollision.scalar, "energyLossOnCollision");
            // The scalars were just written directly, so the rebuild done in
            // TransferCollisionCurve no longer matches them.
            m_Dampen.RebuildOptimized();
            m_Bounce.RebuildOptimized();
            m_EnergyLossOnCollision.RebuildOptimized();
        }
        // World collisions used to take a fraction of the particle size as the radius.
        if (transfer.IsVersionSmallerOrEqual(2) && type == kParticleCollisionWorld &&
            collisionMode == kParticleCollision3D)
            radiusScale = 0.01f;
    }
}

void CollisionModule::PrepareStep(ParticleUpdateJob& job, ParticleSystem& system)
{
    // High quality never uses the cache, so none is made for it. Once made, the cache stays when
    // the quality or type changes, and Update decides in each call whether to use it.
    if (type == kParticleCollisionWorld && quality > kParticleCollisionHigh && collisionCache == nullptr)
        collisionCache = std::make_unique<CollisionVoxelCache>();
    // Reset first, so that a job whose system has no physics, raycast interface or game object
    // carries -1 and not an earlier handle.
    job.physicsSceneHandle = -1;
    if (type == kParticleCollisionWorld && collisionMode == kParticleCollision3D)
    {
        IPhysics* physics = GetPhysicsInterface();
        const GameObject* gameObject = system.GetGameObjectPtr();
        if (physics != nullptr && gameObject != nullptr && GetRaycastInterface() != nullptr)
            job.physicsSceneHandle = physics->GetPhysicsSceneHandle(*gameObject);
    }
    if (type != kParticleCollisionPlanes)
        return;
    // Filled without gaps: if only plane1 and plane4 resolve, they become entries 0 and 1 and
    // count is 2. The order of the slots is kept, which matters because CollidePlanes takes the
    // first plane that matches.
    Transform* resolved[kMaxPlanes];
    uint32_t count = 0;
    for (int i = 0; i < kMaxPlanes; ++i)
    {
        // A reference to an object of another class (damaged data) resolves to nothing.
        Object* object = planes[i].GetInstanceID() != 0 ? PPtrToObject(planes[i].GetInstanceID()) : nullptr;
        if (object != nullptr && object->Is<Transform>())
            resolved[count++] = static_cast<Transform*>(object);
    }
    if (count == 0)
        return;
    // Allocated for the job and released by ReleaseCollisionPlanes under the same memory label.
    // With no resolved plane nothing is allocated, and CollidePlanes returns early on a null
    // array.
    job.collisionPlanes =
        static_cast<CollisionPlane*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CollisionPlane) * count, 16));
    job.collisionPlaneCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The plane passes through the transform's position with its up axis as normal. An
        // unrotated transform at (0, 2, 0) gives normal (0, 1, 0) and distance -2, so the point
        // (0, 5, 0) lies 5 - 2 = 3 in front of it.
        Vector3f n = RotateVectorByQuaternion(resolved[i]->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        const float d = -Dot(n, resolved[i]->GetPosition());
        const float f = NormalizeWithEpsilon(n, 0.00001f);
        // The distance takes the same factor as the normal; scaling only one of them would shift
        // the plane.
        job.collisionPlanes[i] = CollisionPlane{n, d * f, resolved[i]->GetInstanceID()};
    }
    // Planes into the particles' space for the rest of the step.
    const ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    if (settings.moveWithTransform == kParticleSystemSimulationSpaceWorld)
        return;
    const Matrix4x4f& m = system.GetRuntimeState().worldToSimulation;
    for (uint32_t i = 0; i < count; ++i)
    {
        CollisionPlane& plane = job.collisionPlanes[i];
        Vector3f normal = m.MultiplyVector3(plane.normal);
        // normal * -distance is the plane's point nearest the origin, (0, 2, 0) for normal (0, 1,
        // 0) and distance -2. It is transformed as a point, because the old distance no longer
        // holds once the matrix moves or scales the space.
        const Vector3f q = m.MultiplyPoint3(plane.normal * -plane.distance);
        const float length = Magnitude(normal);
        // A normal that the matrix shrinks to almost nothing is replaced by +z, which avoids
        // dividing by a length near zero.
        normal = length > 0.00001f ? normal / length : Vector3f(0.0f, 0.0f, 1.0f);
        // The distance is derived again from the moved point: if the matrix shifts by (0, -1, 0),
        // q is (0, 1, 0) and the distance becomes -1.
        const float d = -Dot(q, normal);
        const float f = NormalizeWithEpsilon(normal, 0.00001f);
        plane.normal = normal;
        plane.distance = d * f;
    }
}

void ReleaseCollisionPlanes(ParticleUpdateJob& job)
{
    if (job.collisionPlanes != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, job.collisionPlanes);
    // Clearing the pointer and count makes a second call do nothing and lets CollidePlanes see
    // that there are no planes.
    job.collisionPlanes = nullptr;
    job.collisionPlaneCount = 0;
}

void SetCollisionMessagesEnabled(ParticleBuffer& buffer, bool on)
{
    // An unchanged setting returns before the clear, so calling this in every Update does not drop
    // events already recorded.
    if (buffer.recordCollisionEvents == on)
        return;
    buffer.recordCollisionEvents = on;
    if (!on)
        buffer.collisionEvents.clear();
}

float ParticleCollisionSize(const ParticleBuffer& buffer, size_t i)
{
    const ParticleFloatArray* size = buffer.hasSize ? buffer.size : buffer.startSize;
    if (buffer.has3DSize)
        return std::max({size[0][i], size[1][i], size[2][i]});
    return size[0][i];
}

// Tests particles by their current distance to each plane, not by sweeping their path. It only
// adds candidates and leaves the buffer as it is; RespondToCollisions applies the result.
void CollidePlanes(CollisionCandidates& candidates, const ParticleUpdateJob& job, const ParticleBuffer& buffer,
                   const CollisionStepParams& params, size_t first, size_t end, const float dt[4])
{
    const CollisionPlane* planes = job.collisionPlanes;
    const uint32_t planeCount = job.collisionPlaneCount;
    if (planes == nullptr || planeCount == 0)
        return;
    for (size_t i = first; i < end; ++i)
    {
        // Time steps come per lane, and particle i uses lane i & 3. Particles with practically no
        // step are passed over.
        if (dt[i & 3] < 0.000001f)
            continue;
        const Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        // The effective velocity is the sum of the stored and animated parts times the speed
        // modifier; RespondToCollisions composes it the same way.
        Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                   buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                   buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
        if (buffer.hasSpeedModifier)
            v = v * buffer.speedModifier[i];
        const float r = ParticleCollisionSize(buffer, i) * params.radiusFactor;
        for (uint32_t k = 0; k < planeCount; ++k)
        {
            const CollisionPlane& plane = planes[k];
            const float dist = Dot(plane.normal, p) + plane.distance;
            // Anything nearer than the radius counts, including particles that are already behind
            // the plane, where dist is negative.
            if (dist > r)
                continue;
            const float vn = Dot(v, plane.normal);
            // Motion exactly along the plane has no moment of contact, and the division below
            // would be by zero.
            if (vn == 0.0f)
                continue;
            // The time offset at which the centre is exactly r from the plane. With r = 0.5, dist
            // = 0.2 and vn = -3, t is 0.3 / -3 = -0.1, so the contact point lies 0.1 seconds back
            // along the path.
            const float t = (r - dist) / vn;
            candidates.push_back(CollisionCandidate{static_cast<int32_t>(i), p, v, plane.normal, p + v * t,
                                                    plane.instanceID, plane.instanceID});
            // One candidate per particle: the first plane in array order wins, even if a later one
            // is nearer.
            break;
        }
    }
}

// A static entry that finds its module through the job's system. The parameters hold pointers to
// the module's curves and cache, so the module has to stay unchanged while this runs.
void CollisionModule::Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end,
                             const float dt[4])
{
    if (first >= end)
        return;
    CollisionModule& module = job.system->GetModules().collision;
    ParticleRuntimeState& state = *job.runtimeState;
    // Done before any response, because RespondToCollisions looks at the buffer's flag and not at
    // the module's setting.
    SetCollisionMessagesEnabled(buffer, module.collisionMessages);
    CollisionStepParams params;
    params.bounce = &module.m_Bounce;
    params.energyLoss = &module.m_EnergyLossOnCollision;
    params.dampen = &module.m_Dampen;
    params.minKillSpeedSquared = module.minKillSpeed * module.minKillSpeed;
    params.maxKillSpeedSquared = module.maxKillSpeed * module.maxKillSpeed;
    // Half the scale, since particle sizes are diameters: size 2 with radiusScale 1 gives a radius
    // of 1.
    params.radiusFactor = module.radiusScale * 0.5f;
    params.world = module.type != kParticleCollisionPlanes;
    params.cache = params.world && module.quality > kParticleCollisionHigh ? module.collisionCache.get() : nullptr;
    // No two-dimensional physics is installed: 2D world collisions find nothing.
    params.raycast = module.collisionMode == kParticleCollision3D ? GetRaycastInterface() : nullptr;
    params.sceneHandle = job.physicsSceneHandle;
    // A window start outside this range falls back to its beginning: for particles 100..199, a
    // start of 150 is kept and 250 becomes 100.
    params.windowStart = state.raycastWindowStart >= first && state.raycastWindowStart < end ? state.raycastWindowStart
                                                                                             : first;
    params.budget = state.raycastBudget;
    params.voxelSize = module.voxelSize;
    params.query.layerMask = static_cast<int32_t>(module.collidesWith.m_Bits);
    params.query.maxCandidateShapes = module.maxCollisionShapes;
    params.query.colliderForce = module.colliderForce;
    // At medium and low quality dynamic colliders are left out, whatever collidesWithDynamic says.
    params.query.includeDynamicColliders = module.quality == kParticleCollisionHigh && module.collidesWithDynamic;
    params.query.multiplyForceBySize = module.multiplyColliderForceByParticleSize;
    params.query.multiplyForceBySpeed = module.multiplyColliderForceByParticleSpeed;
    params.query.multiplyForceByAngle = module.multiplyColliderForceByCollisionAngle;

    CollisionCandidates candidates(kMemTempJobAlloc);
    // Only a starting capacity; the list grows when more than 32 particles collide.
    candidates.reserve(std::min<size_t>(end - first, 32));
    if (!params.world)
        CollidePlanes(candidates, job, buffer, params, first, end, dt);
    else if (params.raycast != nullptr || params.cache != nullptr)
        QueryWorldCollisions(candidates, job, buffer, params, first, end, dt);
    // Returning here leaves the module's random state untouched, so it advances only in calls that
    // found candidates.
    if (candidates.empty())
        return;
    RespondToCollisions(candidates, job, buffer, params, module.random, dt);
    // Sorts the buffer's whole event list, including events that were in it before this call.
    if (buffer.recordCollisionEvents)
        SortCollisionEvents(buffer.collisionEvents);
}

PARTICLE_INSTANTIATE_TRANSFER(CollisionModule)
