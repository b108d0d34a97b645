#pragma once
// The legacy deferred lighting path (light pre-pass): the opaque items' "PREPASSBASE" passes write
// normals and specular power into one texture, the lights accumulate into a light buffer over it
// (exponentially encoded in LDR), and the items' "PREPASSFINAL" passes draw them again reading the
// light buffer. Items without a pre-pass sub-shader go back in the leftover list for the forward
// loop. Main thread.
//
//   DoPrePassRenderLoop(context, context.opaqueItems, leftovers, results, depth, depthNormals, own);
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Containers/DynamicArray.h"

class RenderNodeQueue;
class RenderTexture;

// The deferred order with one more tie-break: the node's priority, larger first.
bool ComparePrePassEntries(bool sortFlag, const RenderNodeQueue& queue, const RenderLoopItem& a,
                           const RenderLoopItem& b);

void DoPrePassRenderLoop(RenderLoopContext& context, const dynamic_array<RenderLoopItem>& opaqueItems,
                         dynamic_array<RenderLoopItem>& leftovers, CullResults& results, RenderTexture*& depthTexture,
                         RenderTexture*& depthNormalsTexture, bool& ownDepthTarget);
