#pragma once
// The render loop dispatch: one camera's visible render nodes turned into draw items, split into
// an opaque (queue 2500 and below) and a transparent list, and drawn with the loop of the camera's
// rendering path (0 and 1 forward, 2 light pre-pass, 3 deferred shading) in the fixed order of a
// frame: opaque geometry, skybox, motion vectors, halos, opaque image effects, transparent
// geometry. Main thread.
//
//   PrepareRenderLoopContext(&camera, results.GetOrCreateSharedRenderData(), loop);
//   DoRenderLoop(loop, results.sceneCullingParameters.renderingPath, results);
//   ReleaseRenderLoopContext(loop);       // the camera's clean-up after the render
#include <atomic>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class CullResults;
class RenderNodeQueue;
class Shader;
class SharedMaterialData;
class Texture;
struct RenderLoop;
struct SharedRenderData;
struct ShaderPassContext;

enum RenderingPath : int
{
    kRenderPathVertexLit = 0,
    kRenderPathForward = 1,
    kRenderPathPrePass = 2,
    kRenderPathDeferred = 3,
};

enum TransparencySortMode : int
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

// Queues up to this one are opaque work; the forward loop draws [0, 2501) and [2501, 5000).
constexpr int kLastOpaqueRenderQueue = 2500;
constexpr int kRenderQueueEnd = 5000;
// A camera of this kind draws without GPU instancing.
constexpr int kCameraKindWithoutInstancing = 4;

// One visible render node and material slot.
struct RenderLoopItem
{
    // The replacement shader when the camera renders with one, else the material's shader.
    Shader* shader;
    // Bits 20-31 the low 12 bits of the material's instance ID; bits 0-19 the low 20 bits of the
    // node's mesh key (0 when the material enables instancing variants).
    uint32_t materialMeshKey;
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subMeshIndex;
    // -1 until chosen.
    int16_t subShaderIndex;
    // The node's flags word.
    uint32_t nodeFlags;
    // The material slot shifted left by one.
    uint16_t materialSlot;
    float sortDistance;
    // Positive in front of the camera.
    float viewDepth;
    // (mesh key << 16) | sub-mesh index with instancing variants, else 0.
    uint32_t instancingKey;
    uint32_t sortingKey;
    // From 0xFFFFF000 up: the node is in no sorting group.
    uint32_t sortingGroup;

    int GetMaterialSlot() const { return materialSlot >> 1; }
};

struct RenderLoopContext;
// A node of custom drawing (projectors, callbacks) that the forward loop draws at its place in
// render-queue order between the items' passes.
typedef void RenderLoopCustomNodeFunc(RenderLoopContext& context, uint32_t customIndex, ShaderPassContext& pass);
struct RenderLoopCustomNode
{
    int32_t renderQueue;
    // 2: a callback node; other kinds are passed over.
    int32_t kind;
    RenderLoopCustomNodeFunc* callback;
    void* userData;
};
constexpr int32_t kRenderLoopCallbackNode = 2;

// Everything one render of one camera shares with the loops, commands and jobs it starts. The last
// holder frees it.
struct RenderLoopContext
{
    MemLabelId memoryLabel;
    std::atomic<int> referenceCount;
    Camera* camera;
    // Sort parameters.
    Matrix4x4f worldToCamera;
    Rectf pixelRect;
    Vector3f cameraPosition;
    Vector3f transparencySortAxis;
    int cameraKind;
    // 1 to 3 once resolved.
    int transparencySortMode;
    bool replacementShader;
    int rendererFrame;
    // The render mode of the camera stack being rendered.
    int stackRenderMode;
    // One reference held.
    SharedRenderData* sharedRenderData;
    RenderNodeQueue* nodeQueue;
    dynamic_array<RenderLoopItem> opaqueItems;
    dynamic_array<RenderLoopItem> transparentItems;
    // In ascending queue order.
    dynamic_array<RenderLoopCustomNode> customNodes;
    RenderLoop* owner;

    explicit RenderLoopContext(MemLabelId label);
    void AddReference() { referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero: drops the shared render data, frees the lists and the context.
    void Release();
};

// One per camera, kept by the camera for its lifetime.
struct RenderLoop
{
    // Null between renders.
    RenderLoopContext* context = nullptr;
};

RenderLoop* CreateRenderLoop();
void DestroyRenderLoop(RenderLoop* loop);

// Before a culled render: a fresh context with a reference on the shared data, in the loop.
void PrepareRenderLoopContext(Camera* camera, SharedRenderData& shared, RenderLoop& loop);
// Drops the loop's reference and clears its pointer (also when others still hold the context).
void ReleaseRenderLoopContext(RenderLoop& loop);
// Renders one camera; nothing without a prepared context.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results);

// The sort parameters of the camera (graphics settings' sort mode and axis, default resolved by
// the projection).
void SetupRenderLoopSortParameters(RenderLoopContext& context, const Camera& camera, bool replacementShader);
// The sort distance of a position with a bias; viewDepth gets minus the view-space z.
float ComputeItemSortDistance(const RenderLoopContext& context, const Vector3f& position, float bias,
                              float& viewDepth);
// Both item lists from the context's prepared nodes.
void BuildRenderLoopItems(RenderLoopContext& context, Shader* replacementShader, int32_t replacementTag);

// The forward-drawn objects of a deferred path added to the deferred loop's depth textures.
void RenderForwardObjectsIntoDepthTextures(RenderLoopContext& context, Texture* depthTexture,
                                           Texture* depthNormalsTexture, const dynamic_array<RenderLoopItem>& items,
                                           bool depthIsOwnTarget, bool skipDepth, uint32_t setupFlags,
                                           ShaderPassContext& passContext);
// The built-in motion vectors shader is set, loaded and supported, and the device renders to the
// two-channel half format.
bool IsMotionVectorRenderingSupported();
