#pragma once
// The hand-over of camera rendering to a render pipeline written in script: when the graphics
// settings name a render pipeline asset whose script object exists, the render manager calls
// the script pipeline once per camera list instead of the built-in loops.
//
//   if (UsesScriptableRenderPipeline())
//   {
//       ScriptableRenderContext context;
//       RenderCamerasWithScriptablePipeline(context, cameras, nullptr, nullptr);
//   }
//
// Main thread only.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Camera;
class Material;
struct ConstantBufferParameter;

// True when a script pipeline renders this frame: the scripting runtime is loaded and the graphics
// settings' render pipeline asset resolves to an object with a script object.
bool UsesScriptableRenderPipeline();
// The pipeline asset's script object, or null.
ScriptingObjectPtr GetRenderPipelineScriptObject();

// Calls the script pipeline's "DoRenderLoop_Internal" with the asset, an array of the cameras'
// script objects and the context's address. A call from inside another is logged once and still
// runs; the re-entry flag is cleared by whichever call ends first. The cameras' intermediate
// renderers are cleared afterwards.
void RenderCamerasWithScriptablePipeline(ScriptableRenderContext& context, const dynamic_array<Camera*>& cameras,
                                         ScriptableRenderContext::RenderCallback callback, void* userData);

// The material the pipeline asset's getter of that index (0 to 7) answers; null without a
// pipeline asset, for an index above 7, a missing getter or a null answer.
Material* GetPipelineDefaultMaterial(int index);

// End of a frame with a script pipeline: every camera's intermediate renderers are cleared.
void ResetScriptablePipelineFrameData();

// The flags of a per-draw instancing buffer (InstancingPerDrawBuffer.h's check); size receives
// the buffer's structure size.
uint32_t CheckInstancingPerDrawLayout(const ConstantBufferParameter& buffer, int32_t& size);

// True while a script render call runs (for tests and the nested-render check).
bool IsInsideScriptableRenderCall();
