#pragma once
// Particle collisions: with up to six infinite planes given by transforms (their up axes), or
// with the colliders of the physics scene through the physics module's batched particle
// queries. At medium and low quality a limited query budget is spread over the particles across
// frames and the other particles collide with the surfaces earlier queries found (a voxel
// cache). What a collision does to a particle (bounce, dampen, lifetime loss, kill speeds,
// collision sub-emitters, events) is the collision response.
//
// PrepareStep and SeedRandom run on the main thread while the system has no job; Update runs
// in the system's update job.
#include <cstdint>
#include <memory>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Modules/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/BitField.h"
#include "Runtime/Math/RandomSimd.h"
#include "Runtime/Math/Vector3.h"

class CollisionVoxelCache;
class IRaycast;
class ParticleBuffer;
class ParticleSystem;
class Transform;
struct ParticleUpdateJob;

enum ParticleCollisionType : int32_t
{
    kParticleCollisionPlanes = 0,
    kParticleCollisionWorld = 1,
};

enum ParticleCollisionMode : int32_t
{
    kParticleCollision3D = 0,
    kParticleCollision2D = 1,
};

enum ParticleCollisionQuality : int32_t
{
    kParticleCollisionHigh = 0,
    kParticleCollisionMedium = 1,
    kParticleCollisionLow = 2,
};

// A plane in the particles' space: x lies on it when dot(normal, x) + distance = 0.
struct CollisionPlane
{
    Vector3f normal;
    float distance;
    int32_t instanceID; // of the plane's transform
};

// One detected collision: the physics queries' hit record. For planes, direction holds the
// particle's velocity; position is where the particle's centre is when it touches the surface.
using CollisionCandidate = ParticleCollisionHit;
using CollisionCandidates = dynamic_array<CollisionCandidate>;

// What one call of the collision entry works with, built from the module and the step.
struct CollisionStepParams
{
    const MinMaxCurve* bounce = nullptr;
    const MinMaxCurve* energyLoss = nullptr;
    const MinMaxCurve* dampen = nullptr;
    float minKillSpeedSquared = 0.0f;
    float maxKillSpeedSquared = 0.0f;
    float radiusFactor = 0.5f;
    CollisionVoxelCache* cache = nullptr;
    IRaycast* raycast = nullptr;
    int32_t sceneHandle = -1;
    uint64_t budget = 0;
    uint64_t windowStart = 0;
    float voxelSize = 0.5f;
    bool world = false;
    ParticleCollisionQuery query;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    explicit CollisionModule(MemLabelId label = kMemParticles);
    ~CollisionModule() override;
    // Copies the settings and the random; the copy starts without a cache of its own.
    CollisionModule(const CollisionModule& other);
    CollisionModule& operator=(const CollisionModule& other);
    void SetDefaults() override;

    static const char* GetTypeString() { return "CollisionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }
    // Main thread, before the step's job: creates the cache when first needed, builds the plane
    // array of the job from the plane transforms, and takes the physics scene of the system.
    void PrepareStep(ParticleUpdateJob& job, ParticleSystem& system);
    // The collision entry for particles first..end - 1; dt holds the four lanes' time steps.
    static void Update(ParticleUpdateJob& job, ParticleBuffer& buffer, size_t first, size_t end, const float dt[4]);

    bool IsWorld() const { return type == kParticleCollisionWorld; }
    bool HasCache() const { return collisionCache != nullptr; }
    const CollisionVoxelCache* GetCache() const { return collisionCache.get(); }

    int32_t type = kParticleCollisionPlanes;
    int32_t collisionMode = kParticleCollision3D;
    float colliderForce = 0.0f;
    bool multiplyColliderForceByCollisionAngle = true;
    bool multiplyColliderForceByParticleSpeed = false;
    bool multiplyColliderForceByParticleSize = false;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed = 0.0f;
    float maxKillSpeed = 10000.0f;
    float radiusScale = 1.0f;
    bool collidesWithDynamic = true;
    int32_t maxCollisionShapes = 256;
    bool interiorCollisions = false;
    BitField collidesWith{0xFFFFFFFFu};
    int32_t quality = kParticleCollisionHigh;
    float voxelSize = 0.5f;
    bool collisionMessages = false;
    PPtr<Transform> planes[kMaxPlanes];
    std::unique_ptr<CollisionVoxelCache> collisionCache;
    // Draws for the collision curves; every lane x = 0, y = 1, z = 1812433254, w = 1900727103
    // until the first reseed.
    SimdRandom random;
};

// Turns collision events on or off in the buffer; off empties the list.
void SetCollisionMessagesEnabled(ParticleBuffer& buffer, bool on);
// Frees the job's plane array.
void ReleaseCollisionPlanes(ParticleUpdateJob& job);
// The plane test: at most one candidate per particle, for the first plane it touches.
void CollidePlanes(CollisionCandidates& candidates, const ParticleUpdateJob& job, const ParticleBuffer& buffer,
                   const CollisionStepParams& params, size_t first, size_t end, const float dt[4]);
// A particle's collision radius factor input: its size (current when held), the largest axis
// with three-component sizes.
float ParticleCollisionSize(const ParticleBuffer& buffer, size_t i);
