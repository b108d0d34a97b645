#pragma once
// The records particle collision exchanges with the physics module's batch queries (IRaycast):
// particles travel in groups of four, one lane per particle, each coordinate a row of four.
#include <cstdint>
#include "Runtime/Math/Vector3.h"

class Rigidbody;

// Four particles' segments this step: index, start and end position and radius per lane.
struct ParticleCollisionGroup
{
    int32_t index[4];
    float startX[4], startY[4], startZ[4];
    float endX[4], endY[4], endZ[4];
    float radius[4];
};

// A group that also receives one answer per lane from BatchTestColliders (1: the lane's swept
// sphere touches a listed collider, 0: it touches none).
struct ParticleTriggerGroup : ParticleCollisionGroup
{
    int32_t result[4];
};

// What a batch of particles collides with and how hard it pushes bodies.
struct ParticleCollisionQuery
{
    int32_t layerMask = -1;
    int32_t maxCandidateShapes = 0;
    float colliderForce = 0.0f;
    bool includeDynamicColliders = false;
    bool multiplyForceBySize = false;
    bool multiplyForceBySpeed = false;
    bool multiplyForceByAngle = false;
};

struct ParticleCollisionHit
{
    int32_t particleIndex;
    Vector3f start;
    Vector3f direction; // unit
    Vector3f normal;
    Vector3f position;
    int32_t colliderInstanceID;
    int32_t bodyInstanceID; // the collider's attached body, else the collider itself
};

struct ParticleColliderForce
{
    Vector3f force;
    Vector3f point;
    Rigidbody* body;
};
