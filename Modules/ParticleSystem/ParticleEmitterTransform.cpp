// The emitter's matrices: the frame that defines the simulation space, the emitter in it, and the
// scales handed to the particles and to the shape, by the main settings' scaling mode; the
// rigidbody the emitter velocity follows; and the system's interest in its transform's changes.
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleTransformInterest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ModuleInterfaces.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

namespace
{
// The world scale along the emitter's own axes: the diagonal of the inverse world rotation
// applied to the world rotation-and-scale matrix.
Vector3f ScaleAlongOwnAxes(const Quaternionf& rotation, const Matrix3x3f& rotationAndScale)
{
    Matrix3x3f inverse;
    QuaternionToMatrix(Inverse(rotation), inverse);
    inverse *= rotationAndScale;
    return Vector3f(inverse(0, 0), inverse(1, 1), inverse(2, 2));
}
} // namespace

void ParticleSystem::UpdateEmitterMatrices()
{
    ParticleRuntimeState& state = m_State;
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        state.simulationToWorld = state.emitterToSimulation = state.worldToSimulation = Matrix4x4f::identity;
        state.emitterRotation = Quaternionf::identity();
        state.emitterRotationMatrix = Matrix3x3f::identity;
        state.hierarchyScale = state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        return;
    }
    const Vector3f position = transform->GetPosition();
    Quaternionf rotation = transform->GetRotation();
    switch (m_ReadOnlyState.scalingMode)
    {
    case 1: // the emitter's own local scale
        state.emitterScale = transform->GetLocalScale();
        state.hierarchyScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.simulationToWorld.SetTRS(position, rotation, state.emitterScale);
        break;
    case 2: // no scale on the particles; the shape takes the world scale
        state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.simulationToWorld.SetTR(position, rotation);
        state.hierarchyScale = ScaleAlongOwnAxes(rotation, transform->GetWorldRotationAndScale());
        break;
    default: // the full hierarchy
        state.hierarchyScale = Vector3f(1.0f, 1.0f, 1.0f);
        state.simulationToWorld = transform->GetLocalToWorldMatrix();
        state.emitterScale = ScaleAlongOwnAxes(rotation, transform->GetWorldRotationAndScale());
        break;
    }
    const float lengthSquared = Dot(rotation, rotation);
    state.emitterRotation = lengthSquared > 1e-30f ? Normalize(rotation) : Quaternionf::identity();
    state.emitterToSimulation = state.simulationToWorld;
    if (m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceCustom)
    {
        if (Transform* custom = m_ReadOnlyState.moveWithCustomTransform)
        {
            const Matrix4x4f w = custom->GetLocalToWorldMatrix();
            Matrix4x4f inverse;
            InvertAffineMatrix(w, inverse);
            state.emitterToSimulation = inverse * state.simulationToWorld;
            state.simulationToWorld = w;
        }
    }
    const Quaternionf local = transform->GetLocalRotation();
    QuaternionToMatrix(Dot(local, local) > 1e-30f ? Normalize(local) : Quaternionf::identity(),
                       state.emitterRotationMatrix);
    InvertAffineMatrix(state.simulationToWorld, state.worldToSimulation);
}

int ParticleSystem::ResolveEmitterTransform() const
{
    // The shape module has no renderer references yet, so only the custom space differs from
    // the system's own transform.
    if (m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceCustom)
        return kEmitterFrameCustom;
    return kEmitterFrameOwn;
}

void ParticleSystem::UpdateRigidbodyVelocity()
{
    ParticleRuntimeState& state = m_State;
    bool found = false;
    Vector3f position(0.0f, 0.0f, 0.0f);
    IPhysics* physics = GetPhysicsInterface();
    if (IsWorldPlayingThisFrame() && m_ReadOnlyState.useRigidbodyForVelocity && physics != nullptr)
    {
        // The nearest rigidbody on the game object or its ancestors; a kinematic one is not
        // followed. No 2D physics module exists, so there is no 2D body to look for.
        const TypeRecord* type = TypeManager::Get().FindTypeByName("Rigidbody");
        for (Transform* at = QueryComponent<Transform>(); at != nullptr && type != nullptr; at = at->GetParent())
        {
            const GameObject* gameObject = at->GetGameObjectPtr();
            Component* component = gameObject != nullptr ? gameObject->QueryComponentByType(type) : nullptr;
            if (component == nullptr)
                continue;
            // Rigidbody derives from Component alone, so the pointers coincide.
            const Rigidbody& body = *reinterpret_cast<const Rigidbody*>(component);
            if (!physics->IsRigidbodyKinematic(body))
            {
                state.rigidbodyVelocity = physics->GetRigidbodyVelocity(body);
                position = at->GetPosition();
                found = true;
            }
            break;
        }
    }
    if (found)
    {
        state.rigidbodyPreviousPosition =
            state.firstUpdate || !state.hasRigidbody ? position : state.rigidbodyPosition;
        state.rigidbodyPosition = position;
    }
    state.hasRigidbody = found;
}

void ParticleSystem::SetTransformInterest(bool on)
{
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr || !HasTransformChangeDispatch() || !HasTransformHierarchyChangeDispatch())
        return;
    const ParticleTransformInterests& interests = GetParticleTransformInterests();
    if (interests.trs < 0 || interests.hierarchy < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    TransformHierarchyChangeDispatch& hierarchyDispatch = GetTransformHierarchyChangeDispatch();
    if (hierarchyDispatch.GetSystemInterested(*access.hierarchy, access.index, interests.hierarchy) == on)
        return;
    GetTransformChangeDispatch().SetSystemInterested(*access.hierarchy, access.index, interests.trs, on);
    hierarchyDispatch.SetSystemInterested(*access.hierarchy, access.index, interests.hierarchy, on);
}
