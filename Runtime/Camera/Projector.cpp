/*
 * Builds the matrices of a projector's frustum, queues a render node for a projector that covers
 * something, and later redraws the covered nodes with the projector's material. AddProjectorNode
 * culls the nodes before its own and keeps the hits, the matrices and a material reference in the
 * queue's pages. AddProjectorCustomNodes then lists those nodes as callback entries, sorted by
 * render queue, with DrawProjectorCustomNode as the callback and the node index as user data. The
 * queue must stay filled until the drawing is done, because its cleanup callback gives the
 * material reference back.
 */
#include "Runtime/Camera/Projector.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ApplyPassWithSharedData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Copies the third coordinate into the first and keeps the third and fourth.
Matrix4x4f ProjectorDepthToX()
{
    Matrix4x4f z;
    std::memset(z.m_Data, 0, sizeof(z.m_Data));
    // The second row stays zero and the fourth coordinate passes through, so (x, y, z, 1) becomes
    // (z, 0, z, 1).
    z.Get(0, 2) = 1.0f;
    z.Get(2, 2) = 1.0f;
    z.Get(3, 3) = 1.0f;
    return z;
}
} // namespace

// The products apply from right to left, so worldToLocal acts first in each of the four results.
// Only the distance and clip matrices divide by the clip values directly, and both replace a zero
// divisor with 1.
void ComputeProjectorMatrices(const ProjectorSettings& settings, const Matrix4x4f& worldToLocal,
                              ProjectorMatrices& out)
{
    Matrix4x4f projection;
    if (settings.orthographic)
    {
        // orthographicSize is half the height, so a size of 10 with an aspect ratio of 1.5 spans
        // -15 to 15 across and -10 to 10 upwards.
        const float halfWidth = settings.orthographicSize * settings.aspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -settings.orthographicSize, settings.orthographicSize,
                            settings.nearClip, settings.farClip);
    }
    else
        projection.SetPerspective(settings.fieldOfView, settings.aspectRatio, settings.nearClip, settings.farClip);
    // The projector looks along its local +z, while the projection takes what lies in front at
    // negative z, so z is negated before projecting.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    // Halving x and y before the projection and adding 0.5 after it maps the frustum to 0..1. The
    // translation is scaled by w, so the result still holds after a perspective divide. With
    // orthographic size 10 and aspect 1, local x = 10 is halved to 5, projects to 0.5 and ends at
    // 1, while x = -10 ends at 0.
    Matrix4x4f half;
    half.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    Matrix4x4f offset;
    offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    out.projector = offset * projection * flip * half * worldToLocal;

    const Matrix4x4f depthToX = ProjectorDepthToX();
    Matrix4x4f overFar;
    // With a far clip of 100, a point 25 units along the axis gets 0.25 in x. A far clip of zero
    // divides by 1 instead.
    const float far = settings.farClip != 0.0f ? settings.farClip : 1.0f;
    overFar.SetScale(Vector3f(1.0f / far, 1.0f / far, 1.0f / far));
    out.distance = depthToX * overFar * worldToLocal;

    // The near clip is subtracted before the scale, so the value runs from 0 at the near clip to 1
    // at the far clip. With 0.1 and 100 the range is 99.9, and a depth of 50.05 gives 49.95 / 99.9
    // = 0.5. Equal clips scale by 1.
    const float range = settings.farClip - settings.nearClip;
    const float inverseRange = range != 0.0f ? 1.0f / range : 1.0f;
    Matrix4x4f overRange;
    overRange.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    Matrix4x4f pastNear;
    pastNear.SetTranslate(Vector3f(-settings.nearClip, -settings.nearClip, -settings.nearClip));
    out.clip = depthToX * overRange * pastNear * worldToLocal;

    // This leaves out the halving and the offset of the texture matrix, since the planes are
    // extracted from the full -w to w clip range.
    out.worldToClip = projection * flip * worldToLocal;
}

namespace
{
ProfilerMarker s_ProjectorRenderMarker(kProfilerCategoryRender, "Projector.Render");

// A projector node's per-frame data, in the queue's pages; the covered node indices follow it.
struct ProjectorNodeData
{
    ProjectorMatrices matrices;
    // One reference held until the queue is cleared.
    SharedMaterialData* material;
    // Taken from the shader when the node is added. The draw checks both against the shader's
    // current state, so a shader that changed in between is not indexed out of range.
    int32_t subShaderIndex;
    int32_t passCount;
    int32_t affectedCount;
    // Indices into the same queue, each lower than the projector node's own index.
    uint32_t* affected;
};

// Positions in the device's builtin matrix array. A negative slot means there is nowhere to write,
// and the draw skips that matrix.
struct ProjectorBuiltinSlots
{
    int32_t projector = -1;
    int32_t distance = -1;
    int32_t clip = -1;
};

const ProjectorBuiltinSlots& GetProjectorBuiltinSlots()
{
    // The lookup by name runs once, on the first call, and later draws reuse the result.
    static const ProjectorBuiltinSlots slots = [] {
        ProjectorBuiltinSlots s;
        FindBuiltinMatrixProperty("_Projector", &s.projector);
        FindBuiltinMatrixProperty("_ProjectorDistance", &s.distance);
        FindBuiltinMatrixProperty("_ProjectorClip", &s.clip);
        return s;
    }();
    return slots;
}

// Gives back the reference that AddProjectorNode acquired. The pointer is cleared afterwards, so a
// second call on the same node releases nothing. The data itself is not freed here, as it belongs
// to the queue's pages.
void CleanupProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    ProjectorNodeData* data = static_cast<ProjectorNodeData*>(node.customData);
    if (data != nullptr && data->material != nullptr)
    {
        data->material->Release();
        data->material = nullptr;
    }
}

// Redraws every covered node with each pass of the projector's sub-shader, the projector's
// matrices taken into each node's object space.
void DrawProjectorCustomNode(RenderLoopContext& context, uint32_t customIndex, ShaderPassContext& pass)
{
    if (context.nodeQueue == nullptr || customIndex >= context.customNodes.size())
        return;
    RenderNodeQueue& queue = *context.nodeQueue;
    // The user data holds a node index cast to a pointer, not an address, so it is checked against
    // the node count before use.
    const uint32_t projectorIndex = uint32_t(reinterpret_cast<uintptr_t>(context.customNodes[customIndex].userData));
    if (projectorIndex >= queue.GetNodeCount())
        return;
    const ProjectorNodeData* data = static_cast<const ProjectorNodeData*>(queue.GetNode(projectorIndex).customData);
    if (data == nullptr || data->material == nullptr || data->material->shader == nullptr)
        return;
    Shader* shader = data->material->shader;
    const ShaderImpl* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr || data->subShaderIndex < 0 || data->subShaderIndex >= runtime->GetSubShaderCount())
        return;
    const SubShader& subShader = runtime->GetSubShader(data->subShaderIndex);

    ProfilerMarkerScope marker(s_ProjectorRenderMarker);
    GfxDevice& device = GetGfxDevice();
    // Saved after the early returns, so that each path that reaches the draws also reaches the
    // restore at the end.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const ProjectorBuiltinSlots& slots = GetProjectorBuiltinSlots();
    BuiltinShaderValues& builtins = device.GetBuiltinParamValues();
    for (int32_t a = 0; a < data->affectedCount; ++a)
    {
        const uint32_t nodeIndex = data->affected[a];
        const RenderNode& node = queue.GetNode(nodeIndex);
        if (node.drawCallback == nullptr)
            continue;
        // The stored matrices start from world space. Multiplying by the node's world matrix on
        // the right lets the shader feed them object space positions, so they must be rebuilt for
        // each covered node.
        const Matrix4x4f& world = node.transformInfo.worldMatrix;
        if (slots.projector >= 0)
            builtins.matrices[slots.projector] = data->matrices.projector * world;
        if (slots.distance >= 0)
            builtins.matrices[slots.distance] = data->matrices.distance * world;
        if (slots.clip >= 0)
            builtins.matrices[slots.clip] = data->matrices.clip * world;
        // Set before the pass is applied, because the builtin values were written straight into
        // the array and not through a setter.
        builtins.dirty = true;
        device.SetWorldMatrixAndType(world, node.transformInfo.transformType);
        // The node's matrices are in place before any pass is applied, and each pass is applied
        // again for each node.
        for (int p = 0; p < data->passCount && p < subShader.GetPassCount(); ++p)
        {
            const int32_t channels = ApplyPassWithSharedDataKeywords(*data->material, pass, shader,
                                                                     *subShader.GetPass(p), p, nullptr, nullptr);
            // -1 means the pass could not be applied, so it is skipped and the next one is tried.
            // Other values are the vertex channels handed to the draw callback.
            if (channels == -1)
                continue;
            for (int slot = 0; slot < node.materialCount; ++slot)
            {
                // The node's own materials are read only to see whether their shader ignores
                // projectors. A slot without a material, shader or runtime shader cannot opt out
                // and is drawn.
                const SharedMaterialData* own = node.materials != nullptr ? node.materials[slot].sharedMaterialData : nullptr;
                const ShaderImpl* ownRuntime =
                    own != nullptr && own->shader != nullptr ? own->shader->GetRuntimeShader() : nullptr;
                if (ownRuntime != nullptr && ownRuntime->GetIgnoreProjector())
                    continue;
                // One call for each material slot, so a renderer with three slots is drawn up to
                // three times in each projector pass.
                node.drawCallback(queue, nodeIndex, uint32_t(channels), GetRenderNodeSlotSubMesh(node, slot));
            }
        }
    }
    // Puts back what was loaded before the node, so the draws that follow in the loop do not
    // inherit the last covered node's world matrix.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
} // namespace

int32_t GetProjectorRenderQueue(const Projector& projector)
{
    const Material* material = projector.material;
    if (material == nullptr)
        return 0;
    // Zero counts as a custom queue; only a negative value falls through to the shader.
    if (material->GetCustomRenderQueue() >= 0)
        return material->GetCustomRenderQueue();
    const Shader* shader = material->GetShader();
    const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // A material without a runtime shader gets 2000, while a projector without a material got 0
    // above.
    return runtime != nullptr ? runtime->GetSubShaderRenderQueue(runtime->GetActiveSubShaderIndex()) : 2000;
}

// Everything that can fail is done before the node is written, so a return of 0 leaves the node at
// nodeIndex untouched.
int AddProjectorNode(int32_t key, int32_t nodeIndex, const Projector& projector, RenderNodeQueue& queue,
                     PageAllocatorCursor& allocator)
{
    Material* material = projector.material;
    GameObject* go = projector.gameObject;
    if (material == nullptr || go == nullptr || nodeIndex < 0 || uint32_t(nodeIndex) >= queue.GetNodeCount())
        return 0;
    Transform* transform = go->QueryComponent<Transform>();
    if (transform == nullptr)
        return 0;
    // Without a current camera the layer and scene tests are skipped and the projector counts as
    // seen.
    if (const Camera* camera = GetRenderManager().GetCurrentCamera())
    {
        if ((camera->GetCullingMask() & go->GetLayerMask()) == 0)
            return 0;
        const GameObject* cameraObject = camera->GetGameObjectPtr();
        if (cameraObject != nullptr && (cameraObject->GetSceneCullingMask() & go->GetSceneCullingMask()) == 0)
            return 0;
    }
    // This takes a reference. Each return below must either release it or hand it to the node.
    SharedMaterialData* shared = material->AcquireSharedMaterialData();
    const ShaderImpl* runtime =
        shared != nullptr && shared->shader != nullptr ? shared->shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
    {
        if (shared != nullptr)
            shared->Release();
        return 0;
    }

    ProjectorMatrices matrices;
    ComputeProjectorMatrices(projector.settings, transform->GetWorldToLocalMatrix(), matrices);
    Plane planes[kPlaneFrustumCount];
    // The planes come from a world-to-clip matrix, so they are in world space and can be tested
    // directly against each node's world bounds.
    ExtractProjectionPlanes(matrices.worldToClip, planes);
    dynamic_array<uint32_t> affected(kMemTempAlloc);
    // Only nodes before this one are looked at, and the kind test below drops earlier projector
    // nodes, so projectors do not project onto each other.
    for (int32_t n = 0; n < nodeIndex; ++n)
    {
        const RenderNode& node = queue.GetNode(uint32_t(n));
        // The range test must come before the shift below, which is undefined for a negative layer
        // or one above 31. Layer 8, for example, tests bit 0x100 of ignoreLayers.
        if (node.kind != kRenderNodeRenderer || node.layer < 0 || node.layer > 31)
            continue;
        if ((projector.settings.ignoreLayers & (1u << node.layer)) != 0)
            continue;
        if (IntersectAABBFrustum(node.transformInfo.worldAABB, planes))
            affected.push_back(uint32_t(n));
    }
    if (affected.empty())
    {
        shared->Release();
        return 0;
    }
    ProjectorNodeData* data = static_cast<ProjectorNodeData*>(allocator.Allocate(sizeof(ProjectorNodeData)));
    uint32_t* indices = static_cast<uint32_t*>(allocator.Allocate(sizeof(uint32_t) * affected.size()));
    if (data == nullptr || indices == nullptr)
    {
        TEVRA_LOG_ERROR("A projector could not get memory for its render node.");
        shared->Release();
        return 0;
    }
    // The hit list is temporary memory that ends with this function, so the indices are copied
    // into pages that last until the draw.
    std::memcpy(indices, affected.data(), sizeof(uint32_t) * affected.size());
    data->matrices = matrices;
    data->material = shared;
    data->subShaderIndex = runtime->GetActiveSubShaderIndex();
    data->passCount = runtime->GetSubShader(data->subShaderIndex).GetPassCount();
    data->affectedCount = int32_t(affected.size());
    data->affected = indices;

    RenderNode& node = queue.GetNode(uint32_t(nodeIndex));
    // Zeroing leaves the draw callback null, so nothing can draw this node as a renderer. It has
    // to happen before the fields below are set.
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    node.kind = kRenderNodeProjector;
    // AddProjectorCustomNodes reads this field back as the render queue, so the key is a queue
    // value here and not an object layer.
    node.layer = key;
    node.customData = data;
    node.cleanupCallback = &CleanupProjectorNode;
    return 1;
}

void AddProjectorCustomNodes(RenderLoopContext& context)
{
    // Emptied before the early return, so entries from an earlier use of the context do not stay
    // behind when there is nothing to list.
    context.customNodes.resize_uninitialized(0);
    if (context.nodeQueue == nullptr || context.replacementShader)
        return;
    const RenderNodeQueue& queue = *context.nodeQueue;
    // Projector nodes sit directly after the filled ones. With 40 filled nodes and 3 projectors,
    // indices 40 to 42 are visited, cut short if the node array ends earlier.
    const uint32_t first = uint32_t(queue.GetFilledNodeCount());
    const uint32_t end = std::min(queue.GetNodeCount(), first + uint32_t(queue.GetProjectorNodeCount()));
    for (uint32_t n = first; n < end; ++n)
    {
        const RenderNode& node = queue.GetNode(n);
        if (node.kind != kRenderNodeProjector)
            continue;
        context.customNodes.push_back(RenderLoopCustomNode{node.layer, kRenderLoopCallbackNode,
                                                           &DrawProjectorCustomNode,
                                                           reinterpret_cast<void*>(uintptr_t(n))});
    }
    // The sort must be stable: for queues 3000, 2000, 2000 the two equal entries move to the front
    // and keep their order.
    std::stable_sort(context.customNodes.begin(), context.customNodes.end(),
                     [](const RenderLoopCustomNode& a, const RenderLoopCustomNode& b) {
                         return a.renderQueue < b.renderQueue;
                     });
}
