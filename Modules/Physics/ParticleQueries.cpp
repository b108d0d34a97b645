/*
 * Sweeps particles as spheres along their step's path, either against a scene to report hits and
 * pushes, or against given colliders to report a yes or no. Both ways narrow the work in the same
 * order: one box around all groups, then each group's lanes against the shapes' boxes, then a
 * sweep per lane and shape. Shapes and their boxes sit in two arrays matched by index. The scene
 * query only queues pushes; ParticleBatchAddForceAtPosition applies them in a separate call.
 */
#include "Modules/Physics/ParticleQueries.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Modules/Physics/CastFilter.h"
#include "Modules/Physics/Collider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxGeometry.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/PxShapeExt.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/RaycastHit.h"

using namespace physx;

namespace
{
// Boxes grow by this much so that touching counts as overlapping.
constexpr float kInflation = 1e-5f;
constexpr float kMinSegment = 1e-6f;
constexpr float kMinTimeStep = 1e-6f;
constexpr float kSphereVolumeFactor = 4.1887903f; // 4/3 pi

struct Box
{
    Vector3f min;
    Vector3f max;
};

// Comparisons include equality, so boxes that share only a face overlap; a NaN coordinate makes
// the answer false.
bool Overlaps(const Box& a, const Box& b)
{
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// One lane of a group: its segment, direction and box.
struct Lane
{
    Vector3f start;
    Vector3f end;
    Vector3f direction; // unit, zero for a segment too short to have one
    float length;
    float radius;
    Box box;
};

// The box encloses the whole swept sphere: from x 0 to x 4 with radius 0.5, the centre is 2 and
// the half size 2.5, giving -0.5 to 4.5.
Lane LaneOf(const ParticleCollisionGroup& group, int lane)
{
    Lane l;
    l.start = Vector3f(group.startX[lane], group.startY[lane], group.startZ[lane]);
    l.end = Vector3f(group.endX[lane], group.endY[lane], group.endZ[lane]);
    l.radius = group.radius[lane];
    const Vector3f displacement = l.end - l.start;
    l.length = Magnitude(displacement);
    l.direction = l.length > kMinSegment ? displacement / l.length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f centre = (l.start + l.end) * 0.5f;
    const Vector3f half(std::fabs(displacement.x) * 0.5f + l.radius, std::fabs(displacement.y) * 0.5f + l.radius,
                        std::fabs(displacement.z) * 0.5f + l.radius);
    l.box = Box{centre - half, centre + half};
    return l;
}

// The box around every segment of the groups, grown by the largest radius and the inflation.
template <class Group>
Box BoundOfGroups(const dynamic_array<Group>& groups)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Starts inside out so that the first segment sets every side. Without groups it would stay
    // that way, so both callers return early on an empty list. All four lanes count, even one that
    // ParticleBatchIntersect later skips, so stray coordinates there widen the search.
    Box box{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
    float widest = 0.0f;
    for (const Group& group : groups)
        for (int lane = 0; lane < 4; ++lane)
        {
            box.min.x = std::min({box.min.x, group.startX[lane], group.endX[lane]});
            box.min.y = std::min({box.min.y, group.startY[lane], group.endY[lane]});
            box.min.z = std::min({box.min.z, group.startZ[lane], group.endZ[lane]});
            box.max.x = std::max({box.max.x, group.startX[lane], group.endX[lane]});
            box.max.y = std::max({box.max.y, group.startY[lane], group.endY[lane]});
            box.max.z = std::max({box.max.z, group.startZ[lane], group.endZ[lane]});
            widest = std::max(widest, group.radius[lane]);
        }
    const float grow = widest + kInflation;
    box.min -= Vector3f(grow, grow, grow);
    box.max += Vector3f(grow, grow, grow);
    return box;
}

Box WorldBoxOf(const PxShape& shape, const PxRigidActor& actor)
{
    // The factor 1.0 keeps the kit from scaling the bounds; the margin is the fixed amount added
    // below, the same for small and large shapes.
    const PxBounds3 bounds = PxShapeExt::getWorldBounds(shape, actor, 1.0f);
    return Box{Vector3f(bounds.minimum.x, bounds.minimum.y, bounds.minimum.z) -
                   Vector3f(kInflation, kInflation, kInflation),
               Vector3f(bounds.maximum.x, bounds.maximum.y, bounds.maximum.z) +
                   Vector3f(kInflation, kInflation, kInflation)};
}

// Whether any lane's box of the group overlaps any of the boxes.
bool GroupNearAny(const ParticleCollisionGroup& group, const dynamic_array<Box>& boxes)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        const Box laneBox = LaneOf(group, lane).box;
        for (const Box& box : boxes)
            if (Overlaps(laneBox, box))
                return true;
    }
    return false;
}

PxVec3 ToKit(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

Vector3f FromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

bool IsFinite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The particle's sweep over the candidates: a slightly smaller sphere from a little behind,
// so that a particle resting on a surface still finds it; the hit nearest along the path.
bool SweepParticle(const Lane& lane, const dynamic_array<BroadphaseCandidate>& candidates,
                   const dynamic_array<Box>& boxes, ParticleCollisionHit& record, Collider*& hitCollider)
{
    // With radius 1 the sphere swept from the start has radius 0.849 and may travel 0.151 further.
    // Facing a wall 2 away it touches after 1.151; taking off 0.151 gives 1.0, where the full-size
    // particle touches. A particle resting on the wall gets t = 0.151 instead of an initial
    // overlap.
    const float backOff = 0.151f * lane.radius;
    const PxSphereGeometry sphere(std::max(lane.radius - backOff, 1e-6f));
    const PxHitFlags flags = PxHitFlag::eNORMAL | PxHitFlag::eDISTANCE | PxHitFlag::eMTD;
    float best = std::numeric_limits<float>::infinity();
    bool found = false;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if (!Overlaps(boxes[i], lane.box))
            continue;
        PxSweepHit hit;
        if (!PxShapeExt::sweep(*candidates[i].shape, *candidates[i].actor, ToKit(lane.direction),
                               lane.length + backOff, sphere, PxTransform(ToKit(lane.start)), hit, flags))
            continue;
        const float t = hit.distance;
        Vector3f normal = FromKit(hit.normal);
        // Without a finite normal, the direction from the start to the hit point is used, or +z if
        // the two nearly coincide.
        if (!IsFinite(hit.normal))
        {
            const Vector3f towards = FromKit(hit.position) - lane.start;
            const float length = Magnitude(towards);
            normal = length > 1e-5f ? towards / length : Vector3f(0.0f, 0.0f, 1.0f);
        }
        Collider* collider = ColliderOfShape(candidates[i].shape);
        // The strict comparison lets the earlier candidate win a tie. Triggers are dropped here,
        // whatever the collector's filter let through.
        if (!(t - backOff < best) || collider == nullptr || collider->GetIsTrigger())
            continue;
        // Record and collider are filled as soon as a nearer hit turns up, so the caller may use
        // them only when the result is true.
        best = t - backOff;
        const Rigidbody* body = collider->GetAttachedRigidbody();
        record.colliderInstanceID = collider->GetInstanceID();
        record.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider->GetInstanceID();
        record.start = lane.start;
        record.direction = lane.direction;
        record.normal = normal;
        hitCollider = collider;
        if (t > 0.0f)
        {
            record.position = lane.start + lane.direction * (t - backOff);
            found = true;
            continue;
        }
        // Started inside: pushed out along the depenetration direction, and no further search.
        if (t == 0.0f)
            return false;
        // t is negative here, so this moves along the kit's normal. With radius 1 and t = -0.2 the
        // particle moves 0.351: the small sphere's depth plus the 0.151 it was shrunk by.
        record.position = lane.start - normal * (t - backOff);
        record.normal = -normal;
        return true;
    }
    return found;
}

float PushStrength(const ParticleCollisionQuery& query, const Vector3f& direction, float speed,
                   const Vector3f& normal, float radius)
{
    float force = query.colliderForce;
    // A head-on path gives 1, a glancing one nearly 0; a path along the normal is cut to 0 rather
    // than pulling the body.
    if (query.multiplyForceByAngle)
        force *= std::max(-Dot(direction, normal), 0.0f);
    if (query.multiplyForceBySpeed)
        force *= speed;
    if (query.multiplyForceBySize)
        force *= radius * radius * radius * kSphereVolumeFactor;
    return force;
}
} // namespace

// Appends at most one hit per lane, and a force only alongside a hit; neither array is cleared
// here, and on an early return both stay as they were. timeSteps holds one step per lane position,
// shared by every group.
void ParticleBatchIntersect(int32_t sceneHandle, const float timeSteps[4],
                            const dynamic_array<ParticleCollisionGroup>& groups, uint32_t particleCount,
                            const ParticleCollisionQuery& query, dynamic_array<ParticleCollisionHit>& hits,
                            dynamic_array<ParticleColliderForce>& forces)
{
    PhysicsScene* scene = GetPhysicsScene(sceneHandle);
    if (scene == nullptr || scene->kitScene == nullptr || query.maxCandidateShapes <= 0 || groups.empty())
        return;
    // A zero step gives infinity here, but lanes with a step under 1e-6 are skipped before the
    // value is used.
    float inverseSteps[4];
    for (int lane = 0; lane < 4; ++lane)
        inverseSteps[lane] = 1.0f / timeSteps[lane];

    const Box bound = BoundOfGroups(groups);
    const uint32_t capacity = static_cast<uint32_t>(query.maxCandidateShapes);
    dynamic_array<BroadphaseCandidate> candidates(kMemTempAlloc);
    // The collector is given a raw pointer, so the array has its full size before the query and is
    // cut to the number collected afterwards.
    candidates.resize_uninitialized(capacity);
    CollectBroadphaseTerrain collector(static_cast<uint32_t>(query.layerMask), HitsTriggers(kQueryTriggerUseGlobal),
                                       candidates.data(), capacity);
    // Results come through the collector, not the overlap buffer: ePREFILTER makes the kit call it
    // for shapes it finds. Without that flag nothing would be gathered.
    PxQueryFlags flags = PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER;
    if (query.includeDynamicColliders)
        flags |= PxQueryFlag::eDYNAMIC;
    PxOverlapBuffer ignored;
    // The kit takes half extents and a centre: x from -1 to 5 becomes half extent 3 at 2.
    scene->kitScene->overlap(PxBoxGeometry(ToKit((bound.max - bound.min) * 0.5f)),
                             PxTransform(ToKit((bound.max + bound.min) * 0.5f)), ignored, PxQueryFilterData(flags),
                             &collector);
    candidates.resize_uninitialized(collector.Finish());
    if (candidates.empty())
        return;
    // Computed once and reused for all groups, in the order of candidates, which SweepParticle
    // relies on.
    dynamic_array<Box> boxes(kMemTempAlloc);
    boxes.reserve(candidates.size());
    for (const BroadphaseCandidate& candidate : candidates)
        boxes.push_back(WorldBoxOf(*candidate.shape, *candidate.actor));

    const bool pushing = IsSimulationActive() && query.colliderForce > 0.0f;
    for (const ParticleCollisionGroup& group : groups)
    {
        if (!GroupNearAny(group, boxes))
            continue;
        for (int laneIndex = 0; laneIndex < 4; ++laneIndex)
        {
            // Lanes may be unfilled: with a count of 6, indices 6 and 7 or a negative one are
            // passed over.
            if (timeSteps[laneIndex] < kMinTimeStep || group.index[laneIndex] < 0 ||
                static_cast<uint32_t>(group.index[laneIndex]) >= particleCount)
                continue;
            const Lane lane = LaneOf(group, laneIndex);
            ParticleCollisionHit record;
            record.particleIndex = group.index[laneIndex];
            Collider* collider = nullptr;
            if (!SweepParticle(lane, candidates, boxes, record, collider))
                continue;
            hits.push_back(record);
            Rigidbody* body = collider->GetAttachedRigidbody();
            if (!pushing || body == nullptr || body->GetIsKinematic())
                continue;
            // Moving 2 units in a step of 0.5 gives a speed of 4. The push follows the path, not
            // the surface normal.
            const Vector3f velocity = (lane.end - lane.start) * inverseSteps[laneIndex];
            const float speed = Magnitude(velocity);
            const Vector3f direction = speed > 0.0f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
            const float force = PushStrength(query, direction, speed, record.normal, lane.radius);
            forces.push_back(ParticleColliderForce{direction * force, record.position, body});
        }
    }
}

void ParticleBatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>& forces)
{
    for (const ParticleColliderForce& push : forces)
        if (push.body != nullptr)
            push.body->AddForceAtPosition(push.force, push.point, 0);
}

// Writes a group's results only once a lane of it comes near a kept collider; otherwise, as on an
// early return, they keep the values they came with. A caller that wants 0 there has to set it
// beforehand.
void ParticleBatchTestColliders(dynamic_array<ParticleTriggerGroup>& groups, Collider* const* colliders,
                                uint32_t colliderCount)
{
    if (groups.empty() || colliders == nullptr)
        return;
    const Box bound = BoundOfGroups(groups);
    dynamic_array<Collider*> kept(kMemTempAlloc);
    dynamic_array<Box> boxes(kMemTempAlloc);
    for (uint32_t i = 0; i < colliderCount; ++i)
    {
        Collider* collider = colliders[i];
        if (collider == nullptr || collider->GetShape() == nullptr || collider->GetShape()->getActor() == nullptr ||
            collider->GetGameObjectPtr() == nullptr || !collider->GetGameObject().IsActive())
            continue;
        const Box box = WorldBoxOf(*collider->GetShape(), *collider->GetShape()->getActor());
        if (!Overlaps(box, bound))
            continue;
        kept.push_back(collider);
        boxes.push_back(box);
    }
    if (kept.empty())
        return;
    // No hit details are requested, as only whether the sweep touches matters.
    const PxHitFlags flags = PxHitFlags(0);
    for (ParticleTriggerGroup& group : groups)
    {
        if (!GroupNearAny(group, boxes))
            continue;
        for (int laneIndex = 0; laneIndex < 4; ++laneIndex)
        {
            const Lane lane = LaneOf(group, laneIndex);
            // The sweep needs a unit direction; for a particle that hardly moved the axis is
            // arbitrary, since the distance is at most 1e-6.
            const PxVec3 direction = lane.length > kMinSegment ? ToKit(lane.direction) : PxVec3(0.0f, 1.0f, 0.0f);
            const PxSphereGeometry sphere(lane.radius);
            int32_t result = 0;
            // The first touch ends the loop, so the result is 0 or 1 and not a number of
            // colliders.
            for (size_t i = 0; i < kept.size() && result == 0; ++i)
            {
                if (!Overlaps(boxes[i], lane.box))
                    continue;
                PxShape& shape = *kept[i]->GetShape();
                PxSweepHit hit;
                if (PxShapeExt::sweep(shape, *shape.getActor(), direction, lane.length, sphere,
                                      PxTransform(ToKit(lane.start)), hit, flags))
                    result = 1;
            }
            group.result[laneIndex] = result;
        }
    }
}
