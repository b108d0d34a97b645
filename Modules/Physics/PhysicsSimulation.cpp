#include "Modules/Physics/PhysicsSimulation.h"
#include <algorithm>
#include <cmath>
#include <vector>
#include "Modules/Physics/CompletionTask.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/PhysicsModuleStartup.h"
#include "Modules/Physics/PhysicsSDKRecord.h"
#include "Modules/Physics/PhysicsTransformSync.h"
#include "Modules/Physics/Public/PhysicsScene.h"
#include "Modules/Physics/Public/SimulationCallbackReceiver.h"
#include "Modules/Physics/Rigidbody.h"
#include "Platform/PhysicsKit/PxRigidActor.h"
#include "Platform/PhysicsKit/PxScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

using namespace physx;

namespace
{
struct BodyAtDepth
{
    Rigidbody* body;
    int depth;
    // Checked before the body is touched once a message handler may have destroyed objects.
    int32_t instanceID;
};

int TransformDepth(const Transform& transform)
{
    int depth = 0;
    for (const Transform* parent = transform.GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

// The scene's bodies, parents before children (stable within one depth). One collection sorted
// by depth each step stands for per-depth lists of bodies kept up to date on hierarchy changes:
// a parent's pose is written (and restored, and interpolated) before any child's, which is all
// the order decides, because two transforms of one depth are never ancestor and descendant, so
// their poses do not depend on which goes first. Depths are not capped, so a body nested deeper
// than any fixed number of lists still follows its ancestors. Within one depth the bodies keep
// the kit scene's order (the order they joined it).
std::vector<BodyAtDepth> BodiesByDepth(const PhysicsScene& scene, bool interpolatedOnly)
{
    std::vector<BodyAtDepth> bodies;
    const uint32_t count = scene.kitScene->getNbActors(PxActorTypeFlag::eRIGID_DYNAMIC);
    std::vector<PxRigidActor*> actors(count);
    scene.kitScene->getActors(PxActorTypeFlag::eRIGID_DYNAMIC, actors.data(), count);
    bodies.reserve(count);
    for (PxRigidActor* actor : actors)
    {
        Rigidbody* body = static_cast<Rigidbody*>(actor->userData);
        const Transform* transform = body != nullptr ? body->QueryTransform() : nullptr;
        if (transform == nullptr || (interpolatedOnly && body->GetInterpolation() == Rigidbody::kNoInterpolation))
            continue;
        bodies.push_back({body, TransformDepth(*transform), body->GetInstanceID()});
    }
    // Most scenes have their bodies at the root: then there is nothing to sort, and the stable
    // sort's buffer would be allocated and filled for nothing every step.
    const auto byDepth = [](const BodyAtDepth& a, const BodyAtDepth& b) { return a.depth < b.depth; };
    if (!std::is_sorted(bodies.begin(), bodies.end(), byDepth))
        std::stable_sort(bodies.begin(), bodies.end(), byDepth);
    return bodies;
}

Vector3f FromKit(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf FromKit(const PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// The nearest body up the parents, if any.
const Rigidbody* AncestorBody(const Rigidbody& body)
{
    const Transform* transform = body.QueryTransform();
    for (const Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
        if (const Rigidbody* ancestor = parent->GetGameObject().QueryComponent<Rigidbody>())
            return ancestor;
    return nullptr;
}

bool ListensToVelocityChange(const GameObject& gameObject)
{
    const int32_t id = kOnDidVelocityChange.GetMessageID();
    return id >= 0 && id < 32 && (gameObject.GetSupportedMessages() & (1u << id)) != 0;
}

// Components that follow their body's motion (a listener's or source's velocity, say) hear of
// the velocity the step left it with, right after its pose is written. Answers whether the
// message went out.
bool SendVelocity(Rigidbody& body, const PxRigidDynamic& actor)
{
    GameObject* gameObject = body.GetGameObjectPtr();
    if (gameObject == nullptr || !ListensToVelocityChange(*gameObject))
        return false;
    const Vector3f velocity = FromKit(actor.getLinearVelocity());
    MessageData data;
    data.SetData(&velocity, TypeOf<Vector3f>());
    gameObject->SendMessageAny(kOnDidVelocityChange, data);
    return true;
}

void WriteBack(const std::vector<BodyAtDepth>& bodies)
{
    // A receiver of the velocity message may destroy bodies still to come; from the first
    // message on, each body is looked up again before it is touched.
    bool sent = false;
    for (const BodyAtDepth& entry : bodies)
    {
        if (sent && Object::IDToPointer(entry.instanceID) != entry.body)
            continue;
        Rigidbody& body = *entry.body;
        PxRigidDynamic* actor = body.GetActor();
        if (actor->isSleeping())
        {
            const Rigidbody* ancestor = AncestorBody(body);
            if (ancestor == nullptr || ancestor->GetActor() == nullptr || ancestor->GetActor()->isSleeping())
                continue;
        }
        if (body.GetIsKinematic() && body.IsKinematicTargetPending())
        {
            body.SyncFromTransform(true);
            continue;
        }
        if (body.GetConstraints() != 0)
            body.ApplyConstraints();
        const PxTransform pose = actor->getGlobalPose();
        body.QueryTransform()->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
        sent = SendVelocity(body, *actor) || sent;
    }
}

void SnapshotInterpolation(const std::vector<BodyAtDepth>& bodies)
{
    for (const BodyAtDepth& entry : bodies)
    {
        if (entry.body->GetInterpolation() == Rigidbody::kNoInterpolation)
            continue;
        Rigidbody::InterpolationState& state = entry.body->GetInterpolationState();
        state.reset = false;
        if (entry.body->GetInterpolation() == Rigidbody::kInterpolate)
        {
            const PxTransform pose = entry.body->GetActor()->getGlobalPose();
            state.previousPosition = FromKit(pose.p);
            state.previousRotation = FromKit(pose.q);
        }
    }
}

// The poses just written come from the kit: they must not be pushed into it again.
void DropWrittenChanges()
{
    if (!HasTransformChangeDispatch())
        return;
    const PhysicsTransformSystems& systems = GetPhysicsTransformSystems();
    uint64_t mask = 0;
    for (int32_t system :
         {systems.colliderScale, systems.colliderPositionRotation, systems.bodyPosition, systems.bodyRotation})
        if (system >= 0)
            mask |= uint64_t(1) << system;
    GetTransformChangeDispatch().HasAnyChanged(mask);
}

void WarnRefused(const char* message)
{
    TEVRA_LOG_WARNING("%s", message);
}
} // namespace

bool SimulatePhysicsScene(int32_t handle, float step)
{
    PhysicsScene* scene = GetPhysicsScene(handle);
    if (scene == nullptr)
    {
        WarnRefused("Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not "
                    "run.");
        return false;
    }
    // NaN and infinity are refused with the non-positive steps: the kit cannot integrate them.
    if (!(step > 0.0f) || !std::isfinite(step))
    {
        WarnRefused("Physics.Simulate(...) was called with a negative time. This is not supported therefore the "
                    "simulation was not run.");
        return false;
    }
    if (scene->simulating)
    {
        WarnRefused("Physics.Simulate(...) was called from a physics callback. This is not supported as it can cause "
                    "many side effects therefore the simulation was not run.");
        return false;
    }
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->LogDeferredWarnings();
    if (GetKitPhysics() == nullptr || scene->kitScene == nullptr)
        return true;
    SyncTransforms();
    CompletePhysicsJobs();

    PxSimulationStatistics statistics;
    scene->kitScene->getSimulationStatistics(statistics);
    if (statistics.nbStaticBodies == 0 && statistics.nbDynamicBodies == 0)
        return true;

    const std::vector<BodyAtDepth> bodies = BodiesByDepth(*scene, false);
    SnapshotInterpolation(bodies);
    scene->simulating = true;
    const TimeManager* time = GetTimeManagerPtr();
    scene->lastStepTime = time != nullptr ? time->GetFixedTime() : scene->lastStepTime + step;
    scene->lastStepLength = step;

    CompletionTask& completion = GetPhysicsCompletionTask();
    completion.Prepare(scene->kitScene);
    if (scene->kitScene->simulate(step, &completion))
    {
        completion.removeReference();
        completion.WaitUntilDone();
        scene->kitScene->fetchResults(true);
        WriteBack(bodies);
        DropWrittenChanges();
        if (scene->callbackReceiver != nullptr)
            scene->callbackReceiver->DeliverReports();
    }
    else
        completion.removeReference();
    scene->simulating = false;
    return true;
}

float ComputeInterpolationFactor(double elapsed, float stepLength)
{
    if (!(stepLength > 0.0f))
        return 1.0f;
    const double t = elapsed / static_cast<double>(stepLength);
    if (!(t > 0.0))
        return 0.0f;
    return t >= 1.0 ? 1.0f : static_cast<float>(t);
}

void InterpolateBodies(double currentTime)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (manager == nullptr || !manager->GetInterpolationEnabled() || scene == nullptr || scene->kitScene == nullptr)
        return;
    const std::vector<BodyAtDepth> bodies = BodiesByDepth(*scene, true);
    if (bodies.empty())
        return;
    SyncTransforms();
    const double elapsed = currentTime - scene->lastStepTime;
    const float t = ComputeInterpolationFactor(elapsed, scene->lastStepLength);
    for (const BodyAtDepth& entry : bodies)
    {
        Rigidbody& body = *entry.body;
        const Rigidbody::InterpolationState& state = body.GetInterpolationState();
        if (state.reset || body.GetActor()->isSleeping())
            continue;
        const PxTransform pose = body.GetActor()->getGlobalPose();
        Vector3f position = FromKit(pose.p);
        Quaternionf rotation = FromKit(pose.q);
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            const float seconds = static_cast<float>(elapsed);
            position = position + FromKit(body.GetActor()->getLinearVelocity()) * seconds;
            const Vector3f omega = FromKit(body.GetActor()->getAngularVelocity());
            const float speed = Magnitude(omega);
            if (speed > 1e-5f)
            {
                const float half = speed * seconds * 0.5f;
                const Vector3f axis = omega * (std::sin(half) / speed);
                Quaternionf turn(axis.x, axis.y, axis.z, std::cos(half));
                turn = Magnitude(turn) < 1e-5f ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f) : Normalize(turn);
                rotation = turn * rotation;
            }
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            position = position * t + state.previousPosition * (1.0f - t);
            rotation = Slerp(state.previousRotation, rotation, t);
        }
        else
            continue;
        body.QueryTransform()->SetPositionAndRotation(position, rotation);
    }
    DropWrittenChanges();
}

void ResetInterpolatedTransformPositions()
{
    PhysicsScene* scene = GetPhysicsScene(GetDefaultPhysicsSceneHandle());
    if (scene == nullptr || scene->kitScene == nullptr)
        return;
    const std::vector<BodyAtDepth> bodies = BodiesByDepth(*scene, true);
    if (bodies.empty())
        return;
    SyncTransforms();
    for (const BodyAtDepth& entry : bodies)
    {
        if (entry.body->GetActor()->isSleeping())
            continue;
        const PxTransform pose = entry.body->GetActor()->getGlobalPose();
        entry.body->QueryTransform()->SetPositionAndRotation(FromKit(pose.p), FromKit(pose.q));
    }
    DropWrittenChanges();
}
