#pragma once
// The draw side of mesh particles drawn from their vertices: one indexed range per node over the
// vertices and indices its job wrote, in the index width the job chose.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct DrawBuffersRange;
struct ParticleRendererRenderData;

// Whether the node's render data holds mesh particles to draw from its ranges.
bool DrawsMeshParticleVertices(const ParticleRendererRenderData& render);
// 4 for 32-bit output indices, else 2.
int MeshParticleIndexSize(const ParticleRendererRenderData& render);
void AppendMeshParticleRange(const ParticleRendererRenderData& render, dynamic_array<DrawBuffersRange>& ranges);
// The node flag word of a Mesh-mode renderer: bit 0 for 16-bit indices; 12 or 13 (the pass's
// procedural-instancing variant) when this frame's particles are drawn instanced.
int32_t MeshParticleNodeFlags(const ParticleRendererRenderData& render);
