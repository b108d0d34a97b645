#pragma once
// Two small render loops that draw render nodes with passes other than their forward ones: the
// depth pass draws opaque work (queue up to 2500) with the shadow caster pass of its sub-shader,
// for the camera's depth texture; the replacement pass draws every pass of the sub-shader a
// replacement shader picks by a tag (the depth-normals shader by "RenderType", for example). Each
// walks either a list of render loop items or every prepared node of the shared render data. The
// draws are compact sortable records, sorted by a job and drawn by jobs that the device runs as
// an asynchronous command.
//
//   RenderDepthPassForAllNodes(shared, nullptr, 0, false, passContext);
//   RenderReplacementPassForAllNodes(shared, depthNormalsShader, "RenderType", passContext);
//
// Main thread; the jobs reach only the device they are handed.
#include <atomic>
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Math/Matrix4x4.h"

class RenderNodeQueue;
class Shader;
struct RenderLoopItem;
struct RenderNode;
struct SharedRenderData;
struct ShaderPassContext;

struct DepthPassDraw
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    // The replacement shader when there is one, else the material's.
    const Shader* shader;
    int32_t materialSlot;
};

struct ReplacementPassDraw
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShaderIndex;
    const Shader* shader;
    int32_t materialSlot;
    uint32_t sortingKey;
    uint32_t sortingGroup;
    uint16_t priority;
};

// Low 32 bits ((m >> 1) << 24) | (k & 0xFFFF) | (s << 16) for material instance ID m, mesh key k
// and first sub-mesh s; high 32 bits (((k if statically batched, else -1) << 10) & 0xFFFFFF) |
// (bits of z >> 22) | (c << 24) for depth z and sub-shader c: by sub-shader, static batch and
// coarse depth, then material and mesh.
uint64_t ComputeDepthPassSortKey(int32_t materialID, int32_t meshKey, uint16_t firstSubMesh, bool staticallyBatched,
                                 float depth, int32_t subShader);

// The draws of a depth pass: nodes that only cast shadows are left out of the all-nodes walk;
// a slot draws when its queue (its custom queue, else its shader's) is 2500 or less and the
// chosen sub-shader (by the replacement rule with a replacement shader and tag, else the
// material shader's active one) has a shadow caster pass, its fallback's included.
void BuildDepthPassDrawsForAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                                    const Shader* replacement, int32_t replacementTag,
                                    dynamic_array<DepthPassDraw>& draws);
void BuildDepthPassDrawsForItems(const RenderNodeQueue& queue, const dynamic_array<RenderLoopItem>& items,
                                 const Shader* replacement, int32_t replacementTag,
                                 dynamic_array<DepthPassDraw>& draws);
// The draws of a replacement pass: every node (shadows-only ones too) and queue, each slot whose
// replacement sub-shader the tag finds.
void BuildReplacementPassDrawsForAllNodes(const RenderNodeQueue& queue, const Matrix4x4f& worldToCamera,
                                          const Shader& replacement, int32_t tag,
                                          dynamic_array<ReplacementPassDraw>& draws);
void BuildReplacementPassDrawsForItems(const RenderNodeQueue& queue, const dynamic_array<RenderLoopItem>& items,
                                       const Shader& replacement, int32_t tag,
                                       dynamic_array<ReplacementPassDraw>& draws);

// Depth draws by key, then material slot; replacement draws by the node's sorting key, then the
// key, then the node's priority (larger first). All unsigned.
void SortDepthPassDraws(dynamic_array<DepthPassDraw>& draws);
void SortReplacementPassDraws(dynamic_array<ReplacementPassDraw>& draws);

// How many jobs draw a pass's draws: min(deviceJobs, draws / 256 + 1), at least 1; job i takes
// draws / jobs from i * (draws / jobs), the last one also the remainder.
int CountDepthPassJobs(uint32_t drawCount, int deviceJobs);

// The entries. The item variants draw nothing for an empty list, the all-nodes ones nothing
// without prepared nodes; no pass object is made then.
void RenderDepthPassForItems(const dynamic_array<RenderLoopItem>& items, SharedRenderData& shared,
                             const Shader* replacement, int32_t replacementTag, bool disableDynamicBatching,
                             const Matrix4x4f& worldToCamera, ShaderPassContext& passContext);
void RenderDepthPassForAllNodes(SharedRenderData& shared, const Shader* replacement, int32_t replacementTag,
                                bool disableDynamicBatching, const Matrix4x4f& worldToCamera,
                                ShaderPassContext& passContext);
void RenderReplacementPassForItems(const dynamic_array<RenderLoopItem>& items, SharedRenderData& shared,
                                   const Shader& replacement, const char* tagName, const Matrix4x4f& worldToCamera,
                                   ShaderPassContext& passContext);
void RenderReplacementPassForAllNodes(SharedRenderData& shared, const Shader& replacement, const char* tagName,
                                      const Matrix4x4f& worldToCamera, ShaderPassContext& passContext);
