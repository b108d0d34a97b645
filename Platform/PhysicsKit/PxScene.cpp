/*
 * Runs a rigid-body scene on a Bullet world and hands each step to a task dispatcher. simulate
 * prepares materials, kinematic targets and solver settings, then launches the step task; the task
 * steps the world and reports touches, and fetchResults waits for it and opens the scene to
 * changes again. Between those two calls m_Simulating is set, and addActor, removeActor and
 * resetFiltering refuse to work. Bullet's broad phase calls back into the scene for each new pair
 * of actors, which runs the host's filter shader over their shapes. The finished flag passes
 * between threads under m_StepMutex, while the pair counters are atomics. Queries take a collision
 * dispatcher of their own for each thread.
 */
#include "Platform/PhysicsKit/PxScene.h"
#include <algorithm>
#include <cmath>
#include <btBulletDynamicsCommon.h>
#include "Platform/PhysicsKit/BulletConversions.h"
#include "Platform/PhysicsKit/KitServices.h"
#include "Platform/PhysicsKit/PxMaterial.h"
#include "Platform/PhysicsKit/PxPairReports.h"
#include "Platform/PhysicsKit/PxPhysics.h"
#include "Platform/PhysicsKit/PxShape.h"

namespace physx
{
namespace
{
// Builds what the filter shader is told about one side of a pair: the actor's type as the base
// value, with the trigger and kinematic bits added on top. The trigger bit comes from the shape,
// so two shapes of one actor can carry different attributes.
PxFilterObjectAttributes AttributesOf(const PxRigidActor& actor, const PxShape& shape)
{
    PxFilterObjectAttributes attributes = actor.getType() == PxActorType::eRIGID_DYNAMIC
                                              ? PxFilterObjectType::eRIGID_DYNAMIC
                                              : PxFilterObjectType::eRIGID_STATIC;
    if ((shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    // The type test has to come first, because the cast to PxRigidDynamic is valid for dynamic
    // actors only.
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC && static_cast<const PxRigidDynamic&>(actor).isKinematic())
        attributes |= PxFilterObjectFlag::eKINEMATIC;
    return attributes;
}

// True for an actor that contacts cannot push. A kinematic body counts although its type is
// eRIGID_DYNAMIC.
bool IsKinematicOrStatic(const PxRigidActor& actor)
{
    return actor.getType() != PxActorType::eRIGID_DYNAMIC || static_cast<const PxRigidDynamic&>(actor).isKinematic();
}

// A shape with neither flag is passed over before the shader is called, so it adds to neither pair
// counter.
bool TakesPartInPairs(const PxShape& shape)
{
    return (shape.getFlags() & (PxShapeFlag::eSIMULATION_SHAPE | PxShapeFlag::eTRIGGER_SHAPE)) != 0;
}
} // namespace

// Bullet asks it for every new pair of actors in the broad phase; the pair is kept when the
// host's shader keeps any pair of their shapes.
struct PxScene::PairFilter : public btOverlapFilterCallback
{
    explicit PairFilter(PxScene& scene) : m_Scene(scene) {}

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        // Bullet keeps the collision object in the proxy's client pointer, and the body's user
        // pointer leads on to the actor. Both are void pointers, so the casts hold only if exactly
        // a btCollisionObject and a PxRigidActor pointer were stored there.
        const btCollisionObject* first = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* second = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        if (first == nullptr || second == nullptr)
            return false;
        const PxRigidActor* actor0 = static_cast<const PxRigidActor*>(first->getUserPointer());
        const PxRigidActor* actor1 = static_cast<const PxRigidActor*>(second->getUserPointer());
        if (actor0 == nullptr || actor1 == nullptr)
            return false;
        return m_Scene.FilterActorPair(*actor0, *actor1);
    }

    PxScene& m_Scene;
};

// The dynamics world of a scene: after each narrow phase, before the solver, the touching
// manifolds are sorted into solved contacts, trigger overlaps and suppressed pairs.
class PxScene::ReportingWorld : public btDiscreteDynamicsWorld
{
public:
    ReportingWorld(PxScene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                   btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Scene(scene)
    {
    }

    void performDiscreteCollisionDetection() override
    {
        // The base call must come first: it runs the broad and narrow phases that fill the
        // manifolds ClassifyManifolds then sorts. The solver runs later in the same step and so
        // works on the sorted result.
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        m_Scene.m_Reports->ClassifyManifolds(*getDispatcher(), m_Scene);
    }

    // After the solver, before the poses move: no body turns faster than its limit.
    void integrateTransforms(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const PxRigidActor* actor = static_cast<const PxRigidActor*>(body->getUserPointer());
            // Static and kinematic bodies are left alone; a kinematic body's velocity comes from
            // its target, and clamping it would make the body miss that target.
            if (actor == nullptr || actor->getType() != PxActorType::eRIGID_DYNAMIC || body->isStaticOrKinematicObject())
                continue;
            const btScalar limit = static_cast<const PxRigidDynamic*>(actor)->getMaxAngularVelocity();
            const btVector3 angular = body->getAngularVelocity();
            const btScalar speed2 = angular.length2();
            // Comparing squares spares a square root for bodies within the limit. It also keeps
            // the division sound with a limit of zero, since speed2 is then greater than zero
            // here. With a limit of 7 and a speed of 14 the vector is scaled by 0.5, which keeps
            // the axis of rotation.
            if (speed2 > limit * limit)
                body->setAngularVelocity(angular * (limit / btSqrt(speed2)));
        }
        // The poses are advanced from the velocities, so the clamp has to be finished by now to
        // affect this step's rotation.
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    PxScene& m_Scene;
};

// The thresholds follow the host's units: a length scale of 1 and a speed scale of 10 give a
// bounce threshold of 2 and 0.04 for both distances. Gravity starts at zero, so a host that wants
// bodies to fall has to set it.
PxSceneDesc::PxSceneDesc(const PxTolerancesScale& scale)
    : gravity(0.0f, 0.0f, 0.0f),
      bounceThresholdVelocity(0.2f * scale.speed),
      frictionOffsetThreshold(0.04f * scale.length),
      ccdMaxSeparation(0.04f * scale.length)
{
}

bool PxSceneDesc::isValid() const
{
    // A NaN threshold fails these comparisons too, as any ordered comparison with NaN is false.
    // Gravity has no range to compare against, so its components are tested for being finite.
    return filterShader != nullptr && cpuDispatcher != nullptr && bounceThresholdVelocity > 0.0f &&
           frictionOffsetThreshold >= 0.0f && ccdMaxSeparation >= 0.0f && std::isfinite(gravity.x) &&
           std::isfinite(gravity.y) && std::isfinite(gravity.z);
}

PxScene::PxScene(const PxSceneDesc& desc)
    : m_TaskManager(desc.cpuDispatcher),
      m_StepTask(*this),
      m_FilterShader(desc.filterShader),
      m_EventCallback(desc.simulationEventCallback),
      m_Flags(desc.flags),
      m_BroadPhaseType(desc.broadPhaseType),
      m_FrictionType(desc.frictionType),
      m_Gravity(desc.gravity),
      m_BounceThreshold(desc.bounceThresholdVelocity)
{
    // The shader's data is copied, so the host may free or change its block once the scene exists.
    // Later changes to that block do not reach the shader.
    if (desc.filterShaderData != nullptr && desc.filterShaderDataSize > 0)
    {
        const uint8_t* data = static_cast<const uint8_t*>(desc.filterShaderData);
        m_FilterShaderData.assign(data, data + desc.filterShaderDataSize);
    }
    m_Configuration = new btDefaultCollisionConfiguration();
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    // One broad phase serves both kinds: the regions of multi-box pruning are kept as the host
    // gave them, and a dynamic tree needs none.
    m_Broadphase = new btDbvtBroadphase();
    m_PairFilter = new PairFilter(*this);
    // With a callback set, Bullet's pair cache asks it instead of comparing collision groups and
    // masks, so the scene's filter alone decides. The cache does not own the callback; the
    // destructor deletes it.
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_PairFilter);
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_Reports = new kit::PairReports();
    // The world comes last because it is given the dispatcher, broad phase, solver and
    // configuration, all of which must exist already.
    m_World = new ReportingWorld(*this, m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(kit::ToBullet(m_Gravity));
}

PxScene::~PxScene()
{
    // The world goes first: its destructor still uses the broad phase and dispatcher to clear the
    // proxies of remaining objects. The configuration goes last, since the dispatcher draws on its
    // pools.
    delete m_World;
    delete m_Reports;
    delete m_Solver;
    delete m_PairFilter;
    delete m_Broadphase;
    m_QueryDispatchers.clear();
    delete m_Dispatcher;
    delete m_Configuration;
}

bool PxScene::addActor(PxRigidActor& actor)
{
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the scene is simulating");
        return false;
    }
    if (actor.getScene() != nullptr)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: the actor is already in a scene");
        return false;
    }
    m_Actors.push_back(&actor);
    // The scene pointer is set before the body enters the world, so the actor already names its
    // scene if the broad phase filters its overlaps during the insertion.
    actor.setScene(this);
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        ++m_DynamicCount;
    else
        ++m_StaticCount;
    AddBody(actor);
    return true;
}

void PxScene::removeActor(PxRigidActor& actor, bool)
{
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::removeActor: the scene is simulating");
        return;
    }
    auto found = std::find(m_Actors.begin(), m_Actors.end(), &actor);
    if (found == m_Actors.end())
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::removeActor: the actor is not in this scene");
        return;
    }
    // The reports hear of each shape while it is still attached and the body is still in the
    // world, before the pairs go with the body.
    for (const PxShape* shape : actor.shapes())
        m_Reports->ShapeRemoved(*shape);
    RemoveBody(actor);
    // Erasing keeps the order of the remaining actors but moves later ones down by one, so a start
    // index held for getActors no longer points at the same actor.
    m_Actors.erase(found);
    actor.setScene(nullptr);
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC)
        --m_DynamicCount;
    else
        --m_StaticCount;
}

void PxScene::AddBody(PxRigidActor& actor)
{
    m_World->addRigidBody(actor.getBulletBody());
}

void PxScene::UpdateBodyBounds(PxRigidActor& actor)
{
    // A body without a broad-phase proxy has no bounds to refresh, and Bullet would follow the
    // null handle.
    if (actor.getBulletBody()->getBroadphaseHandle() != nullptr)
        m_World->updateSingleAabb(actor.getBulletBody());
}

void PxScene::RemoveBody(PxRigidActor& actor)
{
    m_World->removeRigidBody(actor.getBulletBody());
}

// Copies matching actors in the order they were added and returns how many were written.
// startIndex counts matches, not positions in the list: with a static actor followed by dynamic
// ones A and B, asking for dynamic actors from index 1 gives B.
uint32_t PxScene::getActors(PxActorTypeFlags types, PxRigidActor** buffer, uint32_t bufferSize,
                            uint32_t startIndex) const
{
    uint32_t index = 0;
    uint32_t written = 0;
    for (PxRigidActor* actor : m_Actors)
    {
        const PxActorTypeFlags flag = actor->getType() == PxActorType::eRIGID_DYNAMIC ? PxActorTypeFlag::eRIGID_DYNAMIC
                                                                                      : PxActorTypeFlag::eRIGID_STATIC;
        if ((types & flag) == 0)
            continue;
        if (index++ < startIndex)
            continue;
        if (written == bufferSize)
            break;
        buffer[written++] = actor;
    }
    return written;
}

// Answers from the counts addActor and removeActor maintain, without walking the list; both must
// change together with m_Actors.
uint32_t PxScene::getNbActors(PxActorTypeFlags types) const
{
    uint32_t count = 0;
    if ((types & PxActorTypeFlag::eRIGID_STATIC) != 0)
        count += m_StaticCount;
    if ((types & PxActorTypeFlag::eRIGID_DYNAMIC) != 0)
        count += m_DynamicCount;
    return count;
}

void PxScene::setGravity(const PxVec3& gravity)
{
    m_Gravity = gravity;
    m_World->setGravity(kit::ToBullet(gravity));
}

uint32_t PxScene::addBroadPhaseRegion(const PxBroadPhaseRegion& region, bool)
{
    m_Regions.push_back(region);
    // The handle is the region's position in the list, so the first region gets 0.
    return static_cast<uint32_t>(m_Regions.size() - 1);
}

// Decides one pair of shapes and hands back the flags the shader chose. Callers should read
// pairFlags only when the result is true.
bool PxScene::FilterShapePair(const PxRigidActor& actor0, const PxShape& shape0, const PxRigidActor& actor1,
                              const PxShape& shape1, PxPairFlags& pairFlags)
{
    pairFlags = 0;
    if (!TakesPartInPairs(shape0) || !TakesPartInPairs(shape1))
        return false;
    // Without filter data the shader gets a null block and a size of 0, so a shader that reads its
    // block must allow for that.
    const void* block = m_FilterShaderData.empty() ? nullptr : m_FilterShaderData.data();
    const uint32_t blockSize = static_cast<uint32_t>(m_FilterShaderData.size());
    const PxFilterFlags result =
        m_FilterShader(AttributesOf(actor0, shape0), shape0.getSimulationFilterData(), AttributesOf(actor1, shape1),
                       shape1.getSimulationFilterData(), pairFlags, block, blockSize);
    if ((result & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) != 0)
        return false;
    // Neither side can be pushed: such a contact is only heard of when the scene asks for it.
    // Trigger overlaps are reported whatever the actors' kinds.
    const bool trigger = ((shape0.getFlags() | shape1.getFlags()) & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    if (!trigger && IsKinematicOrStatic(actor0) && IsKinematicOrStatic(actor1))
    {
        // Two kinematic bodies need eENABLE_KINEMATIC_PAIRS; a kinematic body against a static one
        // needs eENABLE_KINEMATIC_STATIC_PAIRS. The shader has already run by then, so its flags
        // are cleared along with the refusal.
        const bool bothKinematic =
            actor0.getType() == PxActorType::eRIGID_DYNAMIC && actor1.getType() == PxActorType::eRIGID_DYNAMIC;
        const uint32_t enabling =
            bothKinematic ? PxSceneFlag::eENABLE_KINEMATIC_PAIRS : PxSceneFlag::eENABLE_KINEMATIC_STATIC_PAIRS;
        if ((m_Flags & enabling) == 0)
        {
            pairFlags = 0;
            return false;
        }
    }
    return true;
}

void PxScene::resetFiltering(PxRigidActor& actor)
{
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION, "PxScene::resetFiltering: the scene is simulating");
        return;
    }
    btRigidBody* body = actor.getBulletBody();
    // An actor of another scene, or one whose body has no proxy, has no pairs here to filter
    // again, so the call does nothing.
    if (actor.getScene() != this || body->getBroadphaseHandle() == nullptr)
        return;
    // A new broad-phase proxy at the same place: every overlap of the actor goes through the
    // filter again at once, and the next step finds the touches of the pairs it keeps.
    m_World->refreshBroadphaseProxy(body);
    // A body at rest would not look at its new pairs.
    if (actor.getType() == PxActorType::eRIGID_DYNAMIC && !static_cast<PxRigidDynamic&>(actor).isKinematic())
        body->activate(true);
}

bool PxScene::FilterActorPair(const PxRigidActor& first, const PxRigidActor& second)
{
    // Two static actors never pair, not even when one holds a trigger shape; the shader is not
    // asked.
    if (first.getType() == PxActorType::eRIGID_STATIC && second.getType() == PxActorType::eRIGID_STATIC)
        return false;
    // The loops go on after keep turns true so that the counters cover every shape pair. Two
    // shapes against three, all taking part, add 6 across the two counters, even if the first pair
    // already decided the result.
    bool keep = false;
    for (const PxShape* shape0 : first.shapes())
    {
        if (!TakesPartInPairs(*shape0))
            continue;
        for (const PxShape* shape1 : second.shapes())
        {
            if (!TakesPartInPairs(*shape1))
                continue;
            PxPairFlags pairFlags = 0;
            if (!FilterShapePair(first, *shape0, second, *shape1, pairFlags))
            {
                m_SuppressedPairs.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            m_FilteredPairs.fetch_add(1, std::memory_order_relaxed);
            // Trigger pairs go through the narrow phase for their touches but are never solved
            // (see ReportingWorld).
            if ((pairFlags & (PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
                              PxPairFlag::eNOTIFY_TOUCH_LOST)) != 0)
                keep = true;
        }
    }
    return keep;
}

void PxScene::ShapeRemoved(const PxShape& shape)
{
    m_Reports->ShapeRemoved(shape);
}

void PxScene::ApplyMaterials()
{
    // Each solved contact point gets its shapes' materials combined after the narrow phase; the
    // bodies' own values (the first shape's first material) serve the speculative contacts
    // Bullet makes for continuous detection.
    for (PxRigidActor* actor : m_Actors)
    {
        if (actor->shapes().empty())
            continue;
        // The first shape's material stands for the whole body. An actor without shapes or without
        // that material keeps the friction and restitution its body already has.
        const PxMaterial* material = actor->shapes().front()->getMaterial(0);
        if (material == nullptr)
            continue;
        actor->getBulletBody()->setFriction(material->getDynamicFriction());
        actor->getBulletBody()->setRestitution(material->getRestitution());
    }
}

// Starts one step and returns without waiting for it. A true result must be followed by a
// successful fetchResults before the next call, which is refused otherwise.
bool PxScene::simulate(float elapsedTime, PxBaseTask* completionTask, void*, uint32_t, bool)
{
    if (m_Simulating)
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_OPERATION,
                      "PxScene::simulate: the previous step's results were not fetched");
        return false;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative steps;
    // infinity passes it and is caught by isfinite.
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        PX_KIT_REPORT(PxErrorCode::eINVALID_PARAMETER, "PxScene::simulate: the step must be greater than zero");
        return false;
    }
    ApplyMaterials();
    // Bullet has one iteration count per world: the largest any awake body asks for (the kit
    // takes the largest of an island's bodies).
    uint32_t iterations = 0;
    for (PxRigidActor* actor : m_Actors)
        if (actor->getType() == PxActorType::eRIGID_DYNAMIC)
        {
            PxRigidDynamic* body = static_cast<PxRigidDynamic*>(actor);
            // Targets are applied here, before the task starts, because the distance to a target
            // and the step length together decide how fast the kinematic body has to move.
            body->moveToKinematicTarget(elapsedTime);
            if (!body->isKinematic() && !body->isSleeping())
            {
                uint32_t position = 0, velocity = 0;
                body->getSolverIterationCounts(position, velocity);
                // Bodies asking for 4 and 8 iterations make the whole world use 8.
                iterations = std::max(iterations, position);
            }
        }
    btContactSolverInfo& solverInfo = m_World->getSolverInfo();
    // With no awake dynamic body the count stays 0, and the solver keeps the number from an
    // earlier step.
    if (iterations > 0)
        solverInfo.m_numIterations = static_cast<int>(iterations);
    // Contacts approaching slower than the threshold do not bounce.
    solverInfo.m_restitutionVelocityThreshold = m_BounceThreshold;
    m_StepLength = elapsedTime;
    m_Simulating = true;
    {
        // The flag must be cleared before the task can run. Cleared later, it could wipe out the
        // mark of a step that had already finished, and fetchResults would wait forever.
        std::lock_guard<std::mutex> lock(m_StepMutex);
        m_StepFinished = false;
    }
    // The counters start afresh, so pairs filtered between steps, for example by resetFiltering,
    // do not show in this step's statistics.
    m_FilteredPairs.store(0, std::memory_order_relaxed);
    m_SuppressedPairs.store(0, std::memory_order_relaxed);
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    // Dropping the reference held since setContinuation lets the task go to the dispatcher.
    // Everything the step reads, m_StepLength included, has to be written before this line.
    m_StepTask.removeReference();
    return true;
}

// Does the step's work on whichever thread the dispatcher provides. Touches are reported after
// stepSimulation has returned, so the callback sees a completed step.
void PxScene::StepTask::run()
{
    // One fixed step of exactly the given length: no sub-steps, no interpolation inside Bullet.
    m_Scene.m_World->stepSimulation(m_Scene.m_StepLength, 0, m_Scene.m_StepLength);
    // The host hears of touches on this thread; it only records them until the results are
    // fetched.
    m_Scene.m_Reports->Report(m_Scene.m_EventCallback);
}

void PxScene::StepTask::release()
{
    // The scene is taken into a local first, so nothing is read from the task once its base
    // release has run. That release lets the completion task go ahead, possibly before the flag
    // below is set; a blocking fetchResults made there simply waits for it.
    PxScene& scene = m_Scene;
    PxLightCpuTask::release();
    std::lock_guard<std::mutex> lock(scene.m_StepMutex);
    scene.m_StepFinished = true;
    scene.m_StepDone.notify_all();
}

// Ends the step and returns true once per successful simulate. False means either that no step is
// open or that, without blocking, the step is still running.
bool PxScene::fetchResults(bool block)
{
    if (!m_Simulating)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_StepMutex);
        if (!block && !m_StepFinished)
            return false;
        // The predicate lets a finished step through without waiting and sends the thread back to
        // sleep after a spurious wake-up.
        m_StepDone.wait(lock, [this] { return m_StepFinished; });
    }
    m_Simulating = false;
    // The counts are copied so that getSimulationStatistics keeps giving the last fetched step's
    // numbers while the next step is counting.
    m_LastFilteredPairs = m_FilteredPairs.load(std::memory_order_relaxed);
    m_LastSuppressedPairs = m_SuppressedPairs.load(std::memory_order_relaxed);
    return true;
}

// Mixes two moments: actor, shape and activity counts are taken at the time of the call, the pair
// counts from the last fetched step.
void PxScene::getSimulationStatistics(PxSimulationStatistics& statistics) const
{
    statistics = PxSimulationStatistics();
    statistics.nbStaticBodies = m_StaticCount;
    statistics.nbDynamicBodies = m_DynamicCount;
    for (const PxRigidActor* actor : m_Actors)
    {
        statistics.nbShapes += actor->getNbShapes();
        if (actor->getType() == PxActorType::eRIGID_DYNAMIC && actor->getBulletBody()->isActive())
            ++statistics.nbActiveDynamicBodies;
    }
    statistics.nbFilteredPairs = m_LastFilteredPairs;
    statistics.nbSuppressedPairs = m_LastSuppressedPairs;
}

void PxScene::release()
{
    // A running step has to end first: removeActor refuses while simulating, so the actors could
    // not leave the list.
    if (m_Simulating)
        fetchResults(true);
    // The loop ends because each released actor leaves its scene and so drops out of m_Actors.
    // Taking the last one avoids shifting the others.
    while (!m_Actors.empty())
        m_Actors.back()->release();
    // The scene is destroyed here; no pointer to it may be used afterwards.
    kit::Delete(this);
}
} // namespace physx

// The pools of algorithms and manifolds belong to the configuration: each dispatcher has its own.
struct physx::PxScene::QueryDispatcher
{
    // The configuration is declared before the dispatcher because the dispatcher is built from its
    // address. Members are destroyed in reverse order, so it also outlives the dispatcher.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
};

// Gives the calling thread its own dispatcher, made on its first call. The lock covers the lookup
// only, so the reference must not be passed to another thread.
btCollisionDispatcher& physx::PxScene::getQueryDispatcher() const
{
    const std::thread::id self = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(m_QueryDispatchersMutex);
    for (const auto& entry : m_QueryDispatchers)
        if (entry.first == self)
            return entry.second->dispatcher;
    // Entries hold their dispatcher by pointer, so references handed out earlier stay valid when
    // the list grows.
    m_QueryDispatchers.emplace_back(self, std::make_unique<QueryDispatcher>());
    return m_QueryDispatchers.back().second->dispatcher;
}
