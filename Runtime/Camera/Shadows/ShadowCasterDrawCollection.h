#pragma once
// A shadow map's caster draws gathered from its render nodes: for each material slot whose shader
// (or, with a replacement shader and tag, the matching replacement sub-shader) has a shadow
// caster pass, one draw of the slot's sub-mesh with that pass; each node that added draws gets a
// node range over its draws.
//
//   ShadowCasterDrawList list;
//   for each caster node n: CollectShadowCasterDraws(list, queue.GetNode(n), n, replacement, tag);
//
// One thread per list (the shadow-map setup job).
#include <cstdint>
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Containers/DynamicArray.h"

class Shader;
class ShaderPass;
class SharedMaterialData;
struct RenderNode;

struct ShadowCasterDrawList
{
    dynamic_array<ShadowCasterRange> ranges{kMemTempJobAlloc};
    dynamic_array<ShadowCasterDraw> draws{kMemTempJobAlloc};
    // Parallel to draws: the shader whose pass draws and the material drawn.
    dynamic_array<const Shader*> shaders{kMemTempJobAlloc};
    dynamic_array<const SharedMaterialData*> materials{kMemTempJobAlloc};
    // Parallel to draws: the caster pass and the node's material slot it draws.
    dynamic_array<ShaderPass*> passes{kMemTempJobAlloc};
    dynamic_array<int32_t> slots{kMemTempJobAlloc};
};

// True when the node added draws (and a range). The sub-mesh is the slot index clamped to the
// node's sub-mesh count (statically batched nodes) and offset by its first sub-mesh.
bool CollectShadowCasterDraws(ShadowCasterDrawList& list, const RenderNode& node, int32_t nodeIndex,
                              const Shader* replacementShader, int32_t replacementTag);
