// The emitter's matrices: the frame that defines the simulation space, the emitter in it, and the
// scales handed to the particles and to the shape, by the main settings' scaling mode.
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Transform/Transform.h"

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
