#pragma once
// The per-particle values a particle vertex can carry besides its fixed channels, by stream
// number, and the writer that lays them out for all particles of a geometry job: one block per
// particle, the streams in list order, packed, which the vertex generators copy behind the fixed
// channels of each of the particle's vertices.
//
//   const void* slots[kParticleVertexStreamCount];
//   WriteParticleVertexStreams(list, scratch, blockBytes, false, frame, nullptr, particles, render, slots, false);
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/ParticleRandom.h"

class ParticleBuffer;
struct ParticleFrameParams;
struct ParticleRenderScratch;

enum ParticleSystemVertexStream : uint8_t
{
    kParticleStreamPosition = 0,
    kParticleStreamNormal = 1,
    kParticleStreamTangent = 2,
    kParticleStreamColor = 3,
    kParticleStreamUV0 = 4,
    kParticleStreamUV1 = 5,
    kParticleStreamUV2 = 6,
    kParticleStreamUV3 = 7,
    kParticleStreamFrameBlend = 8,
    kParticleStreamFrameIndex = 9,
    kParticleStreamCenter = 10,
    kParticleStreamCornerIndex = 11,
    kParticleStreamSizeX = 12,
    kParticleStreamSizeXY = 13,
    kParticleStreamSizeXYZ = 14,
    kParticleStreamRotation = 15,
    kParticleStreamRotation3D = 16,
    kParticleStreamRotationSpeed = 17,
    kParticleStreamRotationSpeed3D = 18,
    kParticleStreamVelocity = 19,
    kParticleStreamSpeed = 20,
    kParticleStreamNormalizedAge = 21,
    kParticleStreamInverseStartLifetime = 22,
    kParticleStreamFixedRandomX = 23,
    kParticleStreamFixedRandomXY = 24,
    kParticleStreamFixedRandomXYZ = 25,
    kParticleStreamFixedRandomXYZW = 26,
    kParticleStreamAgeRandomX = 27,
    kParticleStreamAgeRandomXY = 28,
    kParticleStreamAgeRandomXYZ = 29,
    kParticleStreamAgeRandomXYZW = 30,
    kParticleStreamCustom1X = 31,
    kParticleStreamCustom1XY = 32,
    kParticleStreamCustom1XYZ = 33,
    kParticleStreamCustom1XYZW = 34,
    kParticleStreamCustom2X = 35,
    kParticleStreamCustom2XY = 36,
    kParticleStreamCustom2XYZ = 37,
    kParticleStreamCustom2XYZW = 38,
    kParticleStreamNoiseAccumulatedX = 39,
    kParticleStreamNoiseAccumulatedXY = 40,
    kParticleStreamNoiseAccumulatedXYZ = 41,
    kParticleStreamNoiseCurrentX = 42,
    kParticleStreamNoiseCurrentXY = 43,
    kParticleStreamNoiseCurrentXYZ = 44,
    kParticleStreamMeshIndex = 45,
    kParticleVertexStreamEnd = 46,
};

constexpr int kMaxParticleVertexStreams = 46;
constexpr int kParticleVertexStreamCount = 46;
// The in-object list: up to 46 stream numbers, the end marker, zero bytes after it.
constexpr int kParticleStreamListBytes = 47;

// The bytes a stream takes in a particle's block (0 for the fixed channels and unknown numbers).
uint32_t GetParticleStreamBytes(uint32_t stream);

// A float in [0, 1): the low 23 bits of the particle generator's first draw for key, times 2^-23.
inline float ParticleRenderRandom(uint32_t key)
{
    return float(ParticleRandomBits(key)) * (1.0f / 8388608.0f);
}

// The mesh a particle draws: its stored index clamped to the count when it has one (not -1),
// else chosen from its seed; with a count of 0 the raw draw.
int32_t GetParticleMeshIndex(uint32_t meshCount, const ParticleBuffer& particles, size_t index);

// Fills the block of every particle (base + i * blockBytes) with its stream values and records in
// slots where the streams the generators fill themselves lie in particle 0's block (the fixed
// channels get the base as a present mark); unlisted streams stay null. Unknown numbers are
// logged and take no room. meshCount is 0 for billboards.
void WriteParticleVertexStreams(const uint8_t* list, uint8_t* base, uint32_t blockBytes, bool threeAxisRotation,
                                const ParticleFrameParams& frame, uint32_t meshCount, const ParticleBuffer& particles,
                                const ParticleRenderScratch& render, uint8_t** slots, bool gpuInstancing);
