#pragma once
// One collision of one particle in the last update, for the "OnParticleCollision" message:
// where it hit, the surface normal, the particle's velocity, and the collider and component
// hit.
#include <cstdint>
#include "Runtime/Math/Vector3.h"

struct ParticleCollisionEvent
{
    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& inIntersection, const Vector3f& inNormal, const Vector3f& inVelocity,
                           int32_t inColliderInstanceID, int32_t inComponentInstanceID)
        : intersection(inIntersection), normal(inNormal), velocity(inVelocity), colliderInstanceID(inColliderInstanceID),
          componentInstanceID(inComponentInstanceID)
    {
    }

    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
    int32_t componentInstanceID = 0;
};
static_assert(sizeof(ParticleCollisionEvent) == 44, "the collision event's layout");
