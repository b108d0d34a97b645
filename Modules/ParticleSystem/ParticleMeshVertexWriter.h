#pragma once
// The vertices of one mesh particle: every vertex of its mesh carried by the particle's transform
// (ParticleMeshTransform.h), its normal and tangent turned by the transform's inverse transpose,
// its colour tinted by the particle's colour, its UV sets copied or remapped onto the particle's
// texture-sheet tile, and, with custom vertex streams, the particle's block of stream values.
#include <cstdint>

struct ParticleMeshEntry;
struct ParticleMeshTransform;
struct ParticleFrameParams;
struct ParticleRendererSettings;
class ParticleBuffer;
class UVModule;

// What every particle of one job shares.
struct ParticleMeshVertexContext
{
    const ParticleRendererSettings* settings = nullptr;
    const ParticleFrameParams* frame = nullptr;
    const ParticleBuffer* particles = nullptr;
    const UVModule* sheet = nullptr;
    uint8_t* const* slots = nullptr; // the stream slots in particle 0's block
    uint8_t* blocks = nullptr;       // particle i's block at blocks + i * blockBytes
    uint32_t blockBytes = 0;         // custom-data bytes per vertex (0 without custom streams)
    const float* frames = nullptr;   // the scratch's frame positions, or null
};

// Writes the mesh's vertices for particle index at out and returns the end of what it wrote. The
// texture-sheet form remaps the UV sets the sheet animates.
uint8_t* WriteMeshParticleVertices(uint8_t* out, const ParticleMeshVertexContext& context, const ParticleMeshEntry& mesh,
                                   uint32_t index, uint32_t color, const ParticleMeshTransform& transform);
uint8_t* WriteMeshParticleVerticesTextureSheet(uint8_t* out, const ParticleMeshVertexContext& context,
                                               const ParticleMeshEntry& mesh, uint32_t index, uint32_t color,
                                               const ParticleMeshTransform& transform);
