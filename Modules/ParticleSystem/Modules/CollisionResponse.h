#pragma once
// What a collision does to a particle: its lifetime loss and the kill speeds, the part of its
// step past the contact mirrored across the surface with bounce and dampen, the collision
// sub-emitters, and one event for "OnParticleCollision" when events are recorded.
#include "Modules/ParticleSystem/Modules/CollisionModule.h"
#include "Modules/ParticleSystem/Modules/ParticleCollisionEvent.h"

// Applies the candidates (walked from the last to the first); random draws the curves' values,
// three steps per group of four candidates.
void RespondToCollisions(const CollisionCandidates& candidates, ParticleUpdateJob& job, ParticleBuffer& buffer,
                         const CollisionStepParams& params, SimdRandom& random, const float dt[4]);
// Orders the events by component instance ID (the receiving object), ascending.
void SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events);
