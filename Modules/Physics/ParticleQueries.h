#pragma once
// Particle collision against the physics world, four particles (lanes) at a time: one
// broad-phase pass for all groups, a box test per group against the candidates' boxes, and
// exact sphere sweeps only for lanes of groups that come near a candidate. IRaycast's batch
// operations (PhysXRaycast) forward here.
#include <cstdint>
#include "Runtime/BaseClasses/ParticleCollisionRecords.h"
#include "Runtime/Containers/DynamicArray.h"

class Collider;

void ParticleBatchIntersect(int32_t sceneHandle, const float timeSteps[4],
                            const dynamic_array<ParticleCollisionGroup>& groups, uint32_t particleCount,
                            const ParticleCollisionQuery& query, dynamic_array<ParticleCollisionHit>& hits,
                            dynamic_array<ParticleColliderForce>& forces);
void ParticleBatchAddForceAtPosition(const dynamic_array<ParticleColliderForce>& forces);
void ParticleBatchTestColliders(dynamic_array<ParticleTriggerGroup>& groups, Collider* const* colliders,
                                uint32_t colliderCount);
