#pragma once
// World collisions: particles as swept spheres sent to the physics module's batched query, four
// to a group. Without a cache every particle of the range is queried; with one (medium and low
// quality) only a window of the frame's query budget is, continuing where the last window
// ended, the hits fill the cache, and the other particles are answered from it.
#include <cstddef>
#include "Modules/ParticleSystem/Modules/CollisionModule.h"

// Appends the candidates of particles first..end - 1 and moves the runtime state's query window
// and budget on.
void QueryWorldCollisions(CollisionCandidates& candidates, const ParticleUpdateJob& job, const ParticleBuffer& buffer,
                          const CollisionStepParams& params, size_t first, size_t end, const float dt[4]);
// The cached surfaces met by particles from..to - 1 this step.
void LookupCachedCollisions(CollisionCandidates& candidates, const ParticleUpdateJob& job,
                            const ParticleBuffer& buffer, const CollisionStepParams& params, size_t from, size_t to,
                            const float dt[4]);
