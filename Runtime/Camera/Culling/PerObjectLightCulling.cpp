/*
 * Gives each render node a scored, sorted list of the active lights that can affect it.
 * CullPerObjectLights decides on the calling thread which nodes need a list, splits the nodes into
 * ranges and schedules one job per range. Each job fills its own list and the offsets of its own
 * nodes, so the jobs share no written data. The combine job then joins the lists in range order,
 * rebases the offsets and frees the job data. GetNodeLights reads a node's list as running from
 * its own offset to the next node's.
 */
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include <algorithm>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Lights/LightFalloff.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// The top two index values name no lightmap, so real ones end at 0xFFFD, the limit IsLightmapped
// tests.
constexpr uint16_t kNoLightmap = 0xFFFF;
constexpr uint16_t kLightmapReserved = 0xFFFE;

// Shared by all jobs of one run and destroyed by the combine job. Until then an offset counts from
// the start of the list of the job that wrote it.
struct PerObjectLightJobData
{
    const RenderNode* nodes;
    uint32_t nodeCount;
    ActiveLights lights;
    PerObjectCullingResults* results;
    // One byte per node: it needs a list.
    uint8_t* needsList;
    uint32_t* offsets;
    dynamic_array<PerObjectLightEntry> lists[kMaxJobRanges];
    BlockRange ranges[kMaxJobRanges];
    int rangeCount;
};

bool IsLightmapped(const RenderNode& node)
{
    return node.rendererData.lightmapIndex <= 0xFFFD;
}

// True as soon as one material draws past queue 2500 or has no subshader for this rendering path.
// A negative custom queue falls back to the active subshader's, or to 2000 without a shader. A
// node without materials gives false.
bool HasTransparentOrUnsupportedMaterial(const RenderNode& node, int renderingPath)
{
    for (int m = 0; m < node.materialCount && node.materials != nullptr; ++m)
    {
        const RenderNodeMaterialEntry& slot = node.materials[m];
        const SharedMaterialData* material = slot.sharedMaterialData;
        const Shader* shader = material != nullptr ? material->shader : nullptr;
        const ShaderImpl* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
        int32_t queue = slot.customRenderQueue;
        if (queue < 0)
            queue = runtime != nullptr ? runtime->GetSubShaderRenderQueue(runtime->GetActiveSubShaderIndex()) : 2000;
        if (queue > 2500)
            return true;
        if (runtime == nullptr || runtime->GetRenderPathSubShader(renderingPath) == -1)
            return true;
    }
    return false;
}

// Walking the materials costs most, so it comes last. Up to rendering path 1 every node needs a
// list; above that, one of the later conditions has to hold.
bool NodeNeedsLightList(const RenderNode& node, int renderingPath, const ActiveLights& lights, int renderTargetCount)
{
    if (renderingPath <= 1)
        return true;
    const uint16_t lightmap = node.rendererData.lightmapIndex;
    if (renderTargetCount <= 4 && lightmap != kNoLightmap)
        return true;
    if (lights.hasMainLight && lights.count > 0 && lights.lights[0].data != nullptr &&
        lights.lights[0].bakedLightingClass == 1 && lightmap < kLightmapReserved)
        return true;
    if (((node.rendererData.rendererFlags >> 15) & 7u) != 0)
        return true;
    return HasTransparentOrUnsupportedMaterial(node, renderingPath);
}

// A lightmapped node skips every light with a nonzero baking class; a light whose culling mask
// lacks the node's layer is skipped either way.
bool SkipsLight(const ActiveLight& light, uint32_t layerBit, bool lightmapped)
{
    return (lightmapped && light.bakedLightingClass != 0) || (light.cullingMask & layerBit) == 0;
}

// The world box gives a cheap rejection. The local box under the node's matrix is the tighter
// test, since the world box of a rotated object is larger than the object.
bool ReachesNode(const ActiveLight& light, const RenderNode& node)
{
    const Sphere sphere{light.position, light.range};
    const TransformInfo& info = node.transformInfo;
    return IntersectAABBSphere(info.worldAABB, sphere) &&
           IntersectSphereTransformedAABB(info.localAABB, info.worldMatrix, info.transformType, sphere);
}

// Appends the node's lights to the job's list and stores where they start. The lights lie in
// consecutive groups whose lengths are in counts, so the group picks the test: directional lights
// pass outright, spots take the cone test, the rest the sphere test.
void CullNodeLights(PerObjectLightJobData& data, uint32_t nodeIndex, dynamic_array<PerObjectLightEntry>& list)
{
    const RenderNode& node = data.nodes[nodeIndex];
    const ActiveLights& lights = data.lights;
    const uint32_t layerBit = 1u << (uint32_t(node.layer) & 31u);
    const bool lightmapped = IsLightmapped(node);
    const TransformInfo& info = node.transformInfo;
    const Vector3f center = info.worldAABB.m_Center;
    const size_t before = list.size();
    size_t onScreenEnd = before;
    uint32_t index = 0;
    for (int group = 0; group < kActiveLightGroupCount; ++group)
    {
        const uint32_t end = index + uint32_t(lights.counts[group]);
        for (; index < end && index < lights.count; ++index)
        {
            const ActiveLight& light = lights.lights[index];
            if (SkipsLight(light, layerBit, lightmapped))
                continue;
            bool add;
            switch (group)
            {
                case kActiveDirectional:
                    add = true;
                    break;
                case kActiveSpot:
                case kActiveOffScreenSpot:
                    add = !IsNodeOutsideSpotLight(light, layerBit, lightmapped, info.worldAABB, info.localAABB, node);
                    break;
                default:
                    add = ReachesNode(light, node);
                    break;
            }
            if (add)
                AddPerObjectLight(lights, center, index, list);
        }
        index = end;
        // The groups after this one are the off-screen ones, so growth beyond this size sets the
        // flag bit below.
        if (group == kActiveArea)
            onScreenEnd = list.size();
    }
    // Sorts only this node's tail; earlier nodes' entries in the same list must keep their places.
    // Off-screen lights mix with the others here, so the bit says that the list holds some, not
    // where.
    if (list.size() > before + 1)
        std::sort(list.begin() + before, list.end(),
                  [](const PerObjectLightEntry& a, const PerObjectLightEntry& b) { return a.score > b.score; });
    uint32_t offset = uint32_t(before);
    if (list.size() > onScreenEnd)
        offset |= kPerObjectOffScreenLightsBit;
    data.offsets[nodeIndex] = offset;
}

void PerObjectLightCullingJob(void* userData, unsigned int jobIndex)
{
    PerObjectLightJobData& data = *static_cast<PerObjectLightJobData*>(userData);
    const BlockRange& range = data.ranges[jobIndex];
    dynamic_array<PerObjectLightEntry>& list = data.lists[jobIndex];
    const uint32_t end = uint32_t(range.startIndex + range.rangeSize);
    for (uint32_t i = uint32_t(range.startIndex); i < end; ++i)
    {
        // A node without a list still stores the current size: that ends the previous node's range
        // and leaves its own empty.
        if (data.needsList[i] != 0)
            CullNodeLights(data, i, list);
        else
            data.offsets[i] = uint32_t(list.size());
    }
}

void PerObjectLightCullingCombineJob(void* userData)
{
    PerObjectLightJobData* data = static_cast<PerObjectLightJobData*>(userData);
    PerObjectCullingResults& results = *data->results;
    size_t total = 0;
    for (int j = 0; j < data->rangeCount; ++j)
        total += data->lists[j].size();
    results.lightEntries.clear();
    results.lightEntries.reserve(total, true);
    results.lightOffsets.resize_uninitialized(size_t(data->nodeCount) + 1, true);
    uint32_t running = 0;
    for (int j = 0; j < data->rangeCount; ++j)
    {
        const BlockRange& range = data->ranges[j];
        const uint32_t end = uint32_t(range.startIndex + range.rangeSize);
        for (uint32_t i = uint32_t(range.startIndex); i < end; ++i)
        {
            uint32_t offset = data->offsets[i];
            // The flag bit is kept out of the addition. With 7 entries from earlier jobs,
            // 0x80000003 becomes 0x8000000A.
            if (running != 0)
                offset = (offset & kPerObjectOffScreenLightsBit) | ((offset & ~kPerObjectOffScreenLightsBit) + running);
            results.lightOffsets[i] = offset;
        }
        const dynamic_array<PerObjectLightEntry>& list = data->lists[j];
        results.lightEntries.insert(results.lightEntries.end(), list.begin(), list.end());
        running += uint32_t(list.size());
    }
    // The extra last element gives the final node an end to its range.
    results.lightOffsets[data->nodeCount] = running;
    TEVRA_FREE(kMemTempJobAlloc, data->offsets);
    TEVRA_FREE(kMemTempJobAlloc, data->needsList);
    // The data was built with placement new, so its destructor is called by hand to release the
    // per-job lists before the block itself is freed.
    data->~PerObjectLightJobData();
    TEVRA_FREE(kMemTempJobAlloc, data);
}
} // namespace

// The combine jobs write through a pointer to this object, so it must outlive them.
PerObjectCullingResults::~PerObjectCullingResults()
{
    SyncFence(lightFence);
    SyncFence(probeFence);
}

// Returns null and count 0 for an empty list, a node past the end, or offsets not yet filled. Both
// ends are masked because the next node's offset can carry the flag bit too.
const PerObjectLightEntry* PerObjectCullingResults::GetNodeLights(uint32_t node, uint32_t& count, bool& offScreen) const
{
    count = 0;
    offScreen = false;
    if (lightOffsets.size() < size_t(node) + 2)
        return nullptr;
    const uint32_t first = lightOffsets[node] & ~kPerObjectOffScreenLightsBit;
    const uint32_t last = lightOffsets[node + 1] & ~kPerObjectOffScreenLightsBit;
    offScreen = (lightOffsets[node] & kPerObjectOffScreenLightsBit) != 0;
    if (last <= first || last > lightEntries.size())
        return nullptr;
    count = last - first;
    return lightEntries.data() + first;
}

const int32_t* PerObjectCullingResults::GetNodeProbes(uint32_t node, uint32_t& count) const
{
    count = 0;
    if (probeOffsets.size() < size_t(node) + 2)
        return nullptr;
    const uint32_t first = probeOffsets[node];
    const uint32_t last = probeOffsets[node + 1];
    if (last <= first || last > probeIndices.size())
        return nullptr;
    count = last - first;
    return probeIndices.data() + first;
}

// Directional lights have no distance term, but shadows multiply their importance by 16. Other
// lights fade with the squared distance to the node's centre. The bias is added last, so distance
// does not shrink it.
void AddPerObjectLight(const ActiveLights& lights, const Vector3f& nodeWorldCenter, uint32_t lightIndex,
                       dynamic_array<PerObjectLightEntry>& list)
{
    const ActiveLight& light = lights.lights[lightIndex];
    float score = light.importance;
    if (light.type == kLightDirectional)
    {
        if (light.data != nullptr && light.data->m_Shadows.m_Type != 0)
            score *= 16.0f;
    }
    else
        score *= LightAttenuationEstimate1(SqrMagnitude(nodeWorldCenter - light.position), light.range * light.range);
    score += LightRenderModeBias(light.renderMode);
    list.push_back(PerObjectLightEntry{lightIndex, score});
}

// After the cheap rejections, builds the light's projection and carries its planes into the node's
// local space, where the local box is tested directly. The volume is a square pyramid around the
// cone, so a node in a corner of it is kept though the cone misses it.
bool IsNodeOutsideSpotLight(const ActiveLight& light, uint32_t nodeLayerBit, bool nodeIsLightmapped,
                            const AABB& nodeWorldBounds, const AABB& nodeLocalBounds, const RenderNode& node)
{
    if (SkipsLight(light, nodeLayerBit, nodeIsLightmapped) || light.data == nullptr)
        return true;
    if (!IntersectAABBAABB(light.bounds, nodeWorldBounds))
        return true;
    const SharedLightData& data = *light.data;
    const float range = light.range;
    // Keeps near above zero and far at least 0.0001 beyond it, so the divisions by near minus far
    // stay finite. A range of 50 gives a near plane of 0.0005.
    const float nearPlane = std::max(range * 0.00001f, 0.0001f);
    const float farPlane = nearPlane + 0.0001f < range ? range : nearPlane + 0.0001f;
    const float cotangent = data.GetSpotCotangent();
    Matrix4x4f projection;
    for (float& value : projection.m_Data)
        value = 0.0f;
    projection.Get(0, 0) = cotangent;
    projection.Get(1, 1) = cotangent;
    projection.Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    projection.Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    projection.Get(3, 2) = -1.0f;
    // The projection looks down negative z while the light shines along its positive z, so z is
    // mirrored in between.
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f m = projection * flip * data.GetInverseWorldMatrix() * node.transformInfo.worldMatrix;
    Plane planes[6];
    ExtractProjectionPlanes(m, planes);
    return !IntersectAABBPlanes(nodeLocalBounds, planes, 6);
}

void CullPerObjectLights(int renderingPath, const RenderNode* nodes, uint32_t nodeCount, const ActiveLights& lights,
                         PerObjectCullingResults& results)
{
    if (nodeCount == 0 || lights.count == 0 || nodes == nullptr)
        return;
    // An earlier run may still be writing to these results.
    SyncFence(results.lightFence);
    void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(PerObjectLightJobData));
    PerObjectLightJobData* data = new (memory) PerObjectLightJobData();
    data->nodes = nodes;
    data->nodeCount = nodeCount;
    data->lights = lights;
    data->results = &results;
    data->needsList = static_cast<uint8_t*>(TEVRA_MALLOC(kMemTempJobAlloc, nodeCount));
    data->offsets = static_cast<uint32_t*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(uint32_t) * nodeCount, 16));
    const int renderTargets = renderingPath > 1 ? GetGraphicsCaps().maxRenderTargets : 0;
    // Settled before scheduling, so that the jobs read one byte per node instead of walking
    // materials and shaders.
    for (uint32_t i = 0; i < nodeCount; ++i)
        data->needsList[i] = NodeNeedsLightList(nodes[i], renderingPath, lights, renderTargets) ? 1 : 0;

    // Sizes ranges by work rather than by nodes: 100 nodes and 20 lights make 2000 pairs, 4 blocks
    // and at least 25 nodes per range. With more blocks than nodes the division gives 0, which is
    // raised to 1.
    const uint64_t pairs = uint64_t(nodeCount) * lights.count;
    const uint64_t blocks = (pairs + kPerObjectLightPairsPerJob - 1) / kPerObjectLightPairsPerJob;
    const uint64_t minimumNodes = std::max<uint64_t>(blocks != 0 ? nodeCount / blocks : 1, 1);
    data->rangeCount = CalculateJobBlockRanges(data->ranges, nodeCount, minimumNodes);
    for (int j = 0; j < data->rangeCount; ++j)
    {
        data->lists[j].set_memory_label(kMemTempJobAlloc);
        // Five lights per node is only a starting capacity; the lists can grow past it.
        data->lists[j].reserve(size_t(data->ranges[j].rangeSize) * 5);
    }
    // From here the combine job owns the data and may free it at any moment, so it must not be
    // touched after this call.
    ScheduleJobForEach(results.lightFence, PerObjectLightCullingJob, data, unsigned(data->rangeCount),
                       PerObjectLightCullingCombineJob, 0);
}
