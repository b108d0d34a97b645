#include "Platform/PhysicsKit/PxPairReports.h"
#include <algorithm>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/BroadphaseCollision/btDispatcher.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Platform/PhysicsKit/PxShape.h"
#include "Platform/PhysicsKit/PxSimulationEventCallback.h"

namespace physx
{
namespace
{
constexpr PxPairFlags kTouchEvents =
    PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;

bool IsTrigger(const PxShape& shape)
{
    return (shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
}

bool IsAsleep(const PxRigidActor* actor)
{
    return actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC ||
           static_cast<const PxRigidDynamic*>(actor)->isSleeping();
}

// Below this sliding speed at a contact point (m/s) the surfaces hold by their static friction.
constexpr btScalar kStickingSpeed = btScalar(0.01);

btVector3 PointVelocity(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    return body != nullptr ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// The combined values of one pair of shapes' materials.
struct CombinedMaterials
{
    const PxShape* shapes[2] = {nullptr, nullptr};
    bool valid = false;
    float stickingFriction = 0.0f;
    float slidingFriction = 0.0f;
    float restitution = 0.0f;

    void Combine(const PxShape* shape0, const PxShape* shape1)
    {
        shapes[0] = shape0;
        shapes[1] = shape1;
        const PxMaterial* material0 = shape0 != nullptr ? shape0->getMaterial(0) : nullptr;
        const PxMaterial* material1 = shape1 != nullptr ? shape1->getMaterial(0) : nullptr;
        valid = material0 != nullptr && material1 != nullptr;
        if (!valid)
            return;
        stickingFriction = PxCombineMaterialValues(material0->getStaticFriction(), material0->getFrictionCombineMode(),
                                                   material1->getStaticFriction(), material1->getFrictionCombineMode());
        slidingFriction = PxCombineMaterialValues(material0->getDynamicFriction(), material0->getFrictionCombineMode(),
                                                  material1->getDynamicFriction(), material1->getFrictionCombineMode());
        restitution = PxCombineMaterialValues(material0->getRestitution(), material0->getRestitutionCombineMode(),
                                              material1->getRestitution(), material1->getRestitutionCombineMode());
    }
};

// Bullet's solver reads one friction and one restitution per contact point: each point gets the
// two shapes' materials combined as their modes ask, with the static frictions while the
// surfaces stick and the dynamic ones once they slide. The points of one manifold nearly always
// name the same two shapes (an actor of one shape has no other), so the combination is made once
// per pair of shapes met; and where sticking and sliding combine to the same friction (the
// default material's), the points' sliding speeds are not needed.
// `only0` and `only1`: the actor's one shape when it is not a compound (it then has that shape
// for every point), else null: a compound answers per point.
void CombineMaterials(btPersistentManifold& manifold, const PxRigidActor& actor0, const PxShape* only0,
                      const PxRigidActor& actor1, const PxShape* only1)
{
    CombinedMaterials combined;
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        btManifoldPoint& point = manifold.getContactPoint(i);
        const PxShape* shape0 = only0 != nullptr ? only0 : actor0.shapeOfChild(point.m_index0);
        const PxShape* shape1 = only1 != nullptr ? only1 : actor1.shapeOfChild(point.m_index1);
        if (i == 0 || shape0 != combined.shapes[0] || shape1 != combined.shapes[1])
            combined.Combine(shape0, shape1);
        if (!combined.valid)
            continue;
        bool sticks = true;
        if (combined.stickingFriction != combined.slidingFriction)
        {
            const btVector3 relative = PointVelocity(manifold.getBody0(), point.getPositionWorldOnA()) -
                                       PointVelocity(manifold.getBody1(), point.getPositionWorldOnB());
            const btVector3 sliding = relative - point.m_normalWorldOnB * relative.dot(point.m_normalWorldOnB);
            sticks = sliding.length2() <= kStickingSpeed * kStickingSpeed;
        }
        point.m_combinedFriction = sticks ? combined.stickingFriction : combined.slidingFriction;
        point.m_combinedRestitution = combined.restitution;
    }
}
} // namespace

uint32_t PxContactPair::extractContacts(PxContactPairPoint* buffer, uint32_t bufferSize) const
{
    if (manifold == nullptr || buffer == nullptr)
        return 0;
    const uint32_t count = std::min(bufferSize, static_cast<uint32_t>(manifold->getNumContacts()));
    for (uint32_t i = 0; i < count; ++i)
    {
        const btManifoldPoint& point = manifold->getContactPoint(static_cast<int>(i));
        PxContactPairPoint& out = buffer[i];
        out.position = kit::FromBullet(point.getPositionWorldOnB());
        out.normal = kit::FromBullet(point.m_normalWorldOnB);
        out.separation = point.getDistance();
        out.impulse = kit::FromBullet(point.m_normalWorldOnB * point.getAppliedImpulse());
        out.internalFaceIndex0 = static_cast<uint32_t>(point.m_index0);
        out.internalFaceIndex1 = static_cast<uint32_t>(point.m_index1);
    }
    return count;
}

namespace kit
{
void PairReports::ClassifyManifolds(btDispatcher& dispatcher, PxScene& scene)
{
    ++m_Stamp;
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        PxRigidActor* actor0 = static_cast<PxRigidActor*>(manifold->getBody0()->getUserPointer());
        PxRigidActor* actor1 = static_cast<PxRigidActor*>(manifold->getBody1()->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr)
            continue;
        // An actor of several shapes is a compound: the points name the child shapes they touch.
        // No child index names a shape of an actor that is not a compound: it has its one shape.
        const btManifoldPoint& point = manifold->getContactPoint(0);
        PxShape* only0 = actor0->shapeOfChild(-1);
        PxShape* only1 = actor1->shapeOfChild(-1);
        PxShape* shape0 = only0 != nullptr ? only0 : actor0->shapeOfChild(point.m_index0);
        PxShape* shape1 = only1 != nullptr ? only1 : actor1->shapeOfChild(point.m_index1);
        if (shape0 == nullptr || shape1 == nullptr)
            continue;
        PxPairFlags requested = 0;
        const bool kept = scene.FilterShapePair(*actor0, *shape0, *actor1, *shape1, requested);
        const bool trigger = IsTrigger(*shape0) || IsTrigger(*shape1);
        const bool solved = kept && !trigger && (requested & PxPairFlag::eSOLVE_CONTACT) != 0;
        // The solver skips every point of a manifold whose processing threshold is below them.
        manifold->setContactProcessingThreshold(
            solved ? std::min(manifold->getBody0()->getContactProcessingThreshold(),
                              manifold->getBody1()->getContactProcessingThreshold())
                   : -BT_LARGE_FLOAT);
        if (solved)
            CombineMaterials(*manifold, *actor0, only0, *actor1, only1);
        if (!kept || (requested & kTouchEvents) == 0)
            continue;
        if (!trigger)
            Note(shape0, actor0, shape1, actor1, manifold, requested, false);
        else if (!IsTrigger(*shape0) || !IsTrigger(*shape1)) // two triggers never report each other
        {
            if (IsTrigger(*shape0))
                Note(shape0, actor0, shape1, actor1, nullptr, requested, true);
            else
                Note(shape1, actor1, shape0, actor0, nullptr, requested, true);
        }
    }
}

void PairReports::Note(PxShape* shape0, PxRigidActor* actor0, PxShape* shape1, PxRigidActor* actor1,
                       const btPersistentManifold* manifold, PxPairFlags requested, bool trigger)
{
    const Key key = KeyOf(shape0, shape1);
    auto found = m_Index.find(key);
    if (found == m_Index.end())
    {
        m_Index.emplace(key, m_Pairs.size());
        m_Pairs.push_back({{shape0, shape1}, {actor0, actor1}, manifold, requested, m_Stamp, 0, trigger, false});
        return;
    }
    Pair& pair = m_Pairs[found->second];
    if (pair.lastSeen == m_Stamp)
        return; // a second manifold of the same shapes adds nothing
    pair.lastSeen = m_Stamp;
    pair.requested = requested;
    pair.manifold = manifold;
    // The points are oriented by the manifold, which may have swapped its bodies.
    pair.shapes[0] = shape0;
    pair.shapes[1] = shape1;
    pair.actors[0] = actor0;
    pair.actors[1] = actor1;
}

void PairReports::Emit(PxSimulationEventCallback& callback, const Pair& pair, PxPairFlags events) const
{
    if (pair.trigger)
    {
        PxTriggerPair report;
        report.triggerShape = pair.shapes[0];
        report.triggerActor = pair.actors[0];
        report.otherShape = pair.shapes[1];
        report.otherActor = pair.actors[1];
        report.status = static_cast<PxPairFlag::Enum>(events);
        report.flags = static_cast<uint8_t>(pair.removed);
        callback.onTrigger(&report, 1);
        return;
    }
    PxContactPairHeader header;
    header.actors[0] = pair.actors[0];
    header.actors[1] = pair.actors[1];
    PxContactPair report;
    report.shapes[0] = pair.shapes[0];
    report.shapes[1] = pair.shapes[1];
    report.events = events;
    report.flags = pair.removed;
    if ((events & PxPairFlag::eNOTIFY_TOUCH_LOST) == 0 && pair.manifold != nullptr)
    {
        report.manifold = pair.manifold;
        report.contactCount = static_cast<uint16_t>(pair.manifold->getNumContacts());
        report.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
    }
    callback.onContact(header, &report, 1);
}

void PairReports::Report(PxSimulationEventCallback* callback)
{
    std::vector<Pair> removed;
    removed.swap(m_Removed);
    if (callback != nullptr)
        for (const Pair& pair : removed)
            if ((pair.requested & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0)
                Emit(*callback, pair, PxPairFlag::eNOTIFY_TOUCH_LOST);

    bool lostAny = false;
    for (Pair& pair : m_Pairs)
    {
        PxPairFlags events;
        if (pair.lastSeen != m_Stamp)
        {
            events = PxPairFlag::eNOTIFY_TOUCH_LOST;
            lostAny = true;
        }
        else if (!pair.found)
        {
            events = PxPairFlag::eNOTIFY_TOUCH_FOUND;
            pair.found = true;
        }
        else if (!pair.trigger && !(IsAsleep(pair.actors[0]) && IsAsleep(pair.actors[1])))
            events = PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
        else
            continue; // triggers report no persisting touches, resting pairs neither
        if (callback != nullptr && (events & pair.requested) != 0)
            Emit(*callback, pair, events);
    }
    if (lostAny)
    {
        const uint32_t stamp = m_Stamp;
        m_Pairs.erase(std::remove_if(m_Pairs.begin(), m_Pairs.end(),
                                     [stamp](const Pair& pair) { return pair.lastSeen != stamp; }),
                      m_Pairs.end());
        RebuildIndex();
    }
}

void PairReports::ShapeRemoved(const PxShape& shape)
{
    bool any = false;
    for (Pair& pair : m_Removed)
        for (int side = 0; side < 2; ++side)
            if (pair.shapes[side] == &shape)
            {
                pair.removed |= static_cast<uint16_t>(1u << side);
                pair.actors[side] = nullptr;
            }
    for (Pair& pair : m_Pairs)
    {
        for (int side = 0; side < 2; ++side)
            if (pair.shapes[side] == &shape)
            {
                pair.removed |= static_cast<uint16_t>(1u << side);
                pair.actors[side] = nullptr;
            }
        if (pair.removed != 0)
        {
            m_Removed.push_back(pair);
            any = true;
        }
    }
    if (!any)
        return;
    m_Pairs.erase(
        std::remove_if(m_Pairs.begin(), m_Pairs.end(), [](const Pair& pair) { return pair.removed != 0; }),
        m_Pairs.end());
    RebuildIndex();
}

void PairReports::RebuildIndex()
{
    m_Index.clear();
    for (size_t i = 0; i < m_Pairs.size(); ++i)
        m_Index.emplace(KeyOf(m_Pairs[i].shapes[0], m_Pairs[i].shapes[1]), i);
}
} // namespace kit
} // namespace physx
