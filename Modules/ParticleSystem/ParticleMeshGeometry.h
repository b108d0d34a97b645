#pragma once
// Mesh particles: each particle drawn as one of up to four meshes. On the vertex path the job
// copies the particle's mesh into its vertex and index ranges (vertices transformed, indices
// rebased onto the vertices written before them); under GPU instancing it writes one fixed record
// per particle (transform, colour, stream values) that the instanced draw reads.
//
//   if (PrepareMeshGeometry(renderer, system, frame, settings, info))   // main thread
//       GenerateMeshParticles(info, frame, particles, scratch, settings, sheet, vertices, indices); // job
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
class ParticleSystemRenderer;
class UVModule;
struct ParticleFrameParams;
struct ParticleMeshInfo;
struct ParticleRenderScratch;
struct ParticleRendererSettings;

// The mesh counts of a Mesh-mode renderer for this frame: the meshes (one reference on each taken),
// the output index width and the vertex and index totals. Refuses (false) when the meshes need
// 32-bit indices the device lacks. Under instancing (info.gpuInstancing set by the caller) the
// per-mesh instance counts, record size and instance-data buffer instead.
bool PrepareMeshGeometry(ParticleSystemRenderer& renderer, const ParticleSystem& system, const ParticleFrameParams& frame,
                         ParticleRendererSettings& settings, ParticleMeshInfo& info);
// Drops the references PrepareMeshGeometry took.
void ReleaseMeshGeometry(ParticleMeshInfo& info);

// The instance record of a particle: size and custom part from the effective stream list.
void ComputeMeshInstanceRecordSize(const uint8_t* streams, uint32_t& outSize, uint32_t& outCustomBytes);

// Writes the particles' meshes (or instance records). Instances land at vertices + stride x slot.
void GenerateMeshParticles(const ParticleMeshInfo& info, const ParticleFrameParams& frame,
                           const ParticleBuffer& particles, const ParticleRenderScratch& scratch,
                           const ParticleRendererSettings& settings, const UVModule* sheet, uint8_t* vertices,
                           uint16_t* indices);
