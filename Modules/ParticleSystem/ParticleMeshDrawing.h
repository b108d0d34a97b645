#pragma once
// The draw side of mesh particles. Drawn from their vertices: one indexed range per node over the
// vertices and indices its job wrote, in the index width the job chose. Drawn instanced: the
// node's meshes themselves, each once per instance record of its run in the renderer's
// instance-data buffer, which the pass's procedural-instancing variant reads.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct DrawBuffersRange;
class GfxDevice;
class PageAllocatorCursor;
struct ParticleRenderNodeData;
struct ParticleRendererRenderData;
class ParticleSystemRenderer;
class RenderNodeReferenceRun;

// Whether the node's render data holds mesh particles to draw from its ranges.
bool DrawsMeshParticleVertices(const ParticleRendererRenderData& render);
// 4 for 32-bit output indices, else 2.
int MeshParticleIndexSize(const ParticleRendererRenderData& render);
void AppendMeshParticleRange(const ParticleRendererRenderData& render, dynamic_array<DrawBuffersRange>& ranges);
// The node flag word of a Mesh-mode renderer: bit 0 for 16-bit indices; 12 or 13 (the pass's
// procedural-instancing variant) when this frame's particles are drawn instanced.
int32_t MeshParticleNodeFlags(const ParticleRendererRenderData& render);

// Whether the node's render data holds mesh particles drawn instanced.
bool DrawsInstancedMeshParticles(const ParticleRendererRenderData& render);
// Whether the renderer's meshes must be uploaded before their draw records can be taken (only the
// main thread may).
bool InstancedMeshesNeedUpload(const ParticleSystemRenderer& renderer);
// Main thread: uploads the meshes that need it.
void UploadInstancedMeshes(const ParticleSystemRenderer& renderer);
// The draw records of the meshes the node's instances use, from the node's pages, each holding a
// reference on its mesh's shared data (counted by run in a preparation job).
void AttachInstancedMeshes(const ParticleSystemRenderer& renderer, ParticleRenderNodeData& data,
                           PageAllocatorCursor& cursor, RenderNodeReferenceRun* run);
// Drops the references the draw records hold.
void ReleaseInstancedMeshes(ParticleRenderNodeData& data);
// The instanced draw of one node: the job's records uploaded into the instance-data buffer (the
// job's slot ended), then per mesh with instances: "tevra_BaseInstanceID" (its first record, plus
// a half), "tevra_ParticleUVShiftData", "tevra_ParticleUseMeshColors" and the buffer as
// "tevra_ParticleInstanceData" handed to the device, and the mesh drawn its instance count times.
void DrawInstancedMeshParticles(GfxDevice& device, const ParticleRenderNodeData& data, uint32_t channelMask);
