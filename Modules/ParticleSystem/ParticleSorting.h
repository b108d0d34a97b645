#pragma once
// The draw order of a sorted particle renderer: one 8-byte entry per particle (index in the low
// half, key bits in the high half), the farthest or the oldest first, or the youngest first. Keys
// compare as their unsigned bit patterns; the entries past the count repeat the last one.
#include <cstdint>

class ParticleBuffer;
struct ParticleFrameParams;
struct ParticleRenderScratch;

void SortParticles(const ParticleFrameParams& frame, const ParticleBuffer& particles, uint32_t sortMode,
                   ParticleRenderScratch& scratch);

// The camera's position in the particle space of the frame's view and system (the zero vector
// when the transform has no inverse).
void GetCameraPositionInParticleSpace(const ParticleFrameParams& frame, float out[3]);
