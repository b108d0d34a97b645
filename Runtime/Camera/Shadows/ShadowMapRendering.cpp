/*
 * Renders one light's shadow map in two stages. The first runs when the light is prepared: it
 * checks that there is something to draw, copies settings into a reference-counted header, fills a
 * node queue and schedules a job that fits the shadow cameras and assigns casters to splits. The
 * second waits for that job, takes a temporary texture from the pool and draws each split through
 * a sorted, batched caster loop, restoring the device state it saved. The texture and the header
 * are released separately, and the header keeps its light alive until the last reference goes.
 */
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/RenderLoops/LODFadeState.h"
#include "Runtime/Camera/RenderLoops/PerObjectPropertyCaches.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowKeywords.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/CommandBuffer/RenderEvents.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTextureDesc.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Bias and world transform parameters change between batches in RenderShadowCasterSplit. The light
// vectors are set at most once for a map, in RenderShadowMap, the last two for point lights alone.
BuiltinVectorSlot s_ShadowMapLightPos("_WorldSpaceLightPos0");
BuiltinVectorSlot s_ShadowMapBias("tevra_LightShadowBias");
BuiltinVectorSlot s_ShadowMapWorldTransformParams("tevra_WorldTransformParams");
BuiltinVectorSlot s_ShadowMapLightPositionRange("_LightPositionRange");
BuiltinVectorSlot s_ShadowMapLightProjectionParams("_LightProjectionParams");

constexpr int kShadowMapLODCrossfadeKeyword = 24;
constexpr int kShadowMapInstancingKeyword = 25;
constexpr int kShadowMapProceduralInstancingKeyword = 26;
constexpr uint32_t kShadowMapClearAll = 7;
// Shadow sampling modes of a render texture: raw depths (the lit passes compare them), and none,
// which the temporary pool's requests carry.
constexpr int kShadowMapRawDepthSampling = 1;
constexpr int kShadowMapPoolRequestSampling = 2;
constexpr uint64_t kShadowMapKeyTwoSided = uint64_t(1) << 63;
// Bits of the caster sort key that are read back when a new batch starts: bit 63 switches the cull
// mode, and bit 39 picks the sign written to the world transform parameters.
constexpr uint64_t kShadowMapKeySign = uint64_t(1) << 39;

// Line, trail and particle renderers draw without normal bias: their normals face the camera.
bool ShadowMapUsesFlatBias(const RenderNode& node)
{
    // The low six bits of the flags hold the renderer type; the two bits above them hold the
    // shadow casting mode, which ShadowMapSetupJob reads.
    const uint32_t type = node.rendererData.rendererFlags & 0x3Fu;
    return type == 5 || type == 6 || type == 7;
}

void ShadowMapSetupJobFunc(void* userData)
{
    ShadowMapSetupJob(*static_cast<ShadowMapJobHeader*>(userData));
}

// The passes a light's command buffers ask for by their flags: a point light's six faces (bits 0
// to 5), a directional light's four cascades (bits 6 to 9), a spot light's view (bit 10).
constexpr uint32_t kShadowMapPointPasses = 63;
constexpr uint32_t kShadowMapDirectionalPasses = 960;
constexpr uint32_t kShadowMapSpotPasses = 1024;

void ShadowMapRunLightEvent(const ShadowMapJobHeader& header, int event, uint32_t passes, ShaderPassContext& context)
{
    header.light->GetLightEvents().ExecuteCommandBuffers(event, passes, context, GetLightEventMarkers());
}

// A point light's cube: the device's cube shadow-map format, else the first float format it
// renders (the faces then hold distances); none when it has neither.
GraphicsFormat ShadowMapCubeFormat(const GraphicsCaps& caps)
{
    if (caps.hasCubemapShadowMaps && caps.IsFormatSupported(kFormatShadowAuto, kUsageRender, 0))
        return kFormatShadowAuto;
    // The order is a preference: the 16-bit format is reached only when neither 32-bit one can be
    // rendered to.
    for (GraphicsFormat format : {kFormatR32_SFloat, kFormatRG32_SFloat, kFormatR16_SFloat})
        if (caps.IsFormatSupported(format, kUsageRender, 0))
            return format;
    return kFormatNone;
}

// The tier's higher depth precision only on the renderers whose depth formats give it; 16 bits on
// all others.
uint32_t ShadowMapDepthFormat(const ShadowMapJobHeader& header, int renderer)
{
    switch (renderer)
    {
    case kGfxRendererD3D11:
    case kGfxRendererPS4:
    case kGfxRendererMetal:
    case kGfxRendererD3D12:
    case kGfxRendererSwitch:
    case kGfxRendererXboxOneD3D12:
        // A depth code of 2 is set by PrepareShadowMapJob when the graphics tier prefers 32-bit
        // shadow maps; without tier settings the code is 1 and the map gets 16 bits here too.
        return header.depthCode == 2u ? uint32_t(kDepthFormatMin24bits) : uint32_t(kDepthFormatMin16bits);
    default:
        return kDepthFormatMin16bits;
    }
}

// Builds the bias for one split from the light's settings and the projection in use. The texel
// size is filled in for directional lights alone, since it comes from the fitted cascade, and the
// range check on the split guards the four-entry cascade array. The projection's depth scale goes
// in as well, so the split's projection must already be on the device when the matrix passed here
// is read.
Vector4f ShadowMapBiasOf(const ShadowMapJobHeader& header, int split, const Matrix4x4f& deviceProjection)
{
    ShadowBiasInput input;
    input.lightType = header.lightType;
    input.bias = header.bias;
    input.normalBias = header.normalBias;
    input.projection22 = deviceProjection.Get(2, 2);
    if (header.lightType == kLightDirectional && split >= 0 && split < 4)
    {
        input.texelSizeX = header.cascades[split].texelSizeX;
        input.texelSizeY = header.cascades[split].texelSizeY;
    }
    input.softScreenSpaceFilter = header.softScreenSpaceFilter;
    input.capsDoubleBias = header.capsDoubleBias;
    input.reversedDepth = header.reversedDepth;
    return CalculateShadowBiasVector(input);
}
} // namespace

ShadowMapJobHeader::ShadowMapJobHeader(SharedLightData& lightData)
    : light(&lightData), queue(kMemTempJobAlloc), splitMasks(kMemTempJobAlloc), nodeInfos(kMemTempJobAlloc)
{
    // The header is read by a job and later by the rendering code, so it holds its own reference
    // to the light data; the destructor gives it back.
    light->AddRef();
    for (int k = 0; k < 4; ++k)
    {
        worldToShadow[k] = Matrix4x4f::identity;
        splitSpheres[k] = Vector4f(0, 0, 0, 0);
    }
}

ShadowMapJobHeader::~ShadowMapJobHeader()
{
    // Readers of the queue are waited for before its nodes are cleared, as they would otherwise
    // read nodes that are gone.
    queue.SyncReadFences();
    queue.Clear(false);
    light->Release();
}

// A null result means the light gets no shadow map: a missing input, an unsupported light type, no
// casters, or no usable cube format. Those checks come before the header is allocated, so they
// have nothing to undo. A returned header may still be in use by its setup job, and the caller
// gives it up through ReleaseShadowMapJob, not by deleting it.
ShadowMapJobHeader* PrepareShadowMapJob(CullResults& results, const ShadowedLight& shadowed, const ActiveLight& light,
                                        const MinMaxAABB& receivers, int32_t pixelWidth, int32_t pixelHeight)
{
    if (light.data == nullptr || shadowed.casterCulling == nullptr || results.shadowCullData == nullptr)
        return nullptr;
    if (light.type != kLightDirectional && light.type != kLightSpot && light.type != kLightPoint)
        return nullptr;
    // A local light without a reach has no shadow camera (its projection and the cube's distance
    // scale would be degenerate).
    if (light.type != kLightDirectional && !(light.data->m_Range > 0.0f))
        return nullptr;
    const SceneCullingParameters& scene = results.sceneCullingParameters;
    if (scene.nodeLists == nullptr)
        return nullptr;
    // The caster culling's groups are the scene's static and dynamic lists, in that order, then
    // the batch renderer groups' lists.
    const ShadowCasterCullJob& culling = *shadowed.casterCulling;
    dynamic_array<RenderNodeVisibleList> lists(kMemTempAlloc);
    dynamic_array<RenderNodeListSceneData> sceneData(kMemTempAlloc);
    // Both arrays are sized for all groups, but only the first listCount entries are filled and
    // passed on.
    lists.resize_initialized(size_t(culling.GetGroupCount()));
    sceneData.resize_initialized(size_t(culling.GetGroupCount()));
    int listCount = 0;
    uint32_t casterCount = 0;
    for (int group = 0; group < culling.GetGroupCount(); ++group)
    {
        // Groups 0 and 1 map to the static list and the one after it; group 2 maps to the first
        // list behind the fixed ones, group 3 to the next. The indices of a group's casters refer
        // to the nodes of that same list, so the two arrays must stay in step.
        const int list = group < 2 ? kCullingListStaticScene + group : kFixedCullingNodeListCount + group - 2;
        if (list >= scene.nodeListCount)
            break;
        uint32_t count = 0;
        const int32_t* casters = culling.GetCasters(group, count);
        lists[listCount] = RenderNodeVisibleList{casters, int32_t(count), 0};
        sceneData[listCount] = RenderNodeListSceneData{scene.nodeLists[list].bounds, scene.nodeLists[list].nodes,
                                                       int32_t(scene.nodeLists[list].nodeCount)};
        ++listCount;
        casterCount += count;
    }
    if (casterCount == 0)
        return nullptr;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsFormat cubeFormat = light.type == kLightPoint ? ShadowMapCubeFormat(caps) : kFormatNone;
    if (light.type == kLightPoint && cubeFormat == kFormatNone)
        return nullptr;
    const QualitySettings* qualitySettings = GetQualitySettingsPtr();
    // Without quality settings a default-constructed setting is used. The tier pointer can also be
    // null, so each use of it below is guarded and falls back to one cascade, lower depth
    // precision and no soft screen-space filter.
    const QualitySettings::QualitySetting quality =
        qualitySettings != nullptr ? qualitySettings->GetCurrent() : QualitySettings::QualitySetting();
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const TierGraphicsSettings* tier = graphics != nullptr ? &graphics->GetTierSettings(caps.activeTier) : nullptr;
    const SharedLightData& data = *light.data;

    ShadowMapJobHeader* header = TEVRA_NEW(ShadowMapJobHeader, kMemTempJobAlloc)(*light.data);
    header->lightType = light.type;
    header->shadowType = data.m_Shadows.m_Type;
    header->bias = data.m_Shadows.m_Bias;
    header->normalBias = data.m_Shadows.m_NormalBias;
    header->shadowNearPlane = data.m_Shadows.m_NearPlane;
    header->range = data.m_Range;
    header->spotAngle = data.m_SpotAngle;
    header->lightToWorld = data.GetWorldMatrix();
    header->worldToLight = data.GetInverseWorldMatrix();
    header->lightPosition = data.GetWorldMatrix().GetPosition();
    const Vector3f axis = data.GetWorldMatrix().GetAxisZ();
    // A light whose matrix has collapsed to zero scale has no usable axis, and normalizing it
    // would divide by zero; it shines along +Z instead. Scaled matrices are the reason for
    // normalizing at all.
    header->lightDirection = Magnitude(axis) > 1e-6f ? Normalize(axis) : Vector3f(0, 0, 1);
    header->cullData = *results.shadowCullData;
    // The culling data is copied by value, and the copy's pointer to the scene parameters is
    // cleared so that the header, which lives on into the job and the rendering, does not refer to
    // them.
    header->cullData.sceneCullingParameters = nullptr;
    header->receiverBounds = receivers;
    const ShadowCasterCullInput& cullInput = culling.GetInput();
    // The plane count is clamped to the size of the header's array before the copy loop.
    header->lightPlaneCount = std::clamp(cullInput.planeCount, 0, kMaxShadowCasterPlanes);
    for (int i = 0; i < header->lightPlaneCount; ++i)
        header->lightPlanes[i] = cullInput.planes[i];
    header->projectionMode = quality.shadowProjection;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;
    header->reversedDepth = caps.reversedDepth;
    header->depthCode = tier != nullptr && tier->prefer32BitShadowMaps ? 2u : 1u;

    // An orthographic projection leaves clip-space w at 1 for all points, so the matrix has a last
    // row of 0, 0, 0, 1. Two elements of that row are tested here, and an orthographic camera then
    // gets a single cascade.
    const bool orthographic = results.shadowCullData->worldToClip.Get(3, 3) == 1.0f &&
                              results.shadowCullData->worldToClip.Get(3, 2) == 0.0f;
    header->cascadeCount = GetShadowCascadeCount(light.type, orthographic, tier != nullptr && tier->useCascadedShadowMaps,
                                                 quality.shadowCascades);
    float distances[5];
    const float cascade4[3] = {quality.shadowCascade4Split.x, quality.shadowCascade4Split.y,
                               quality.shadowCascade4Split.z};
    // Only the fractions are kept. The distances go to a local array that is not read again,
    // because the cascade fit in the setup job fills the header's split distances itself.
    CalculateShadowCascadeSplits(header->cascadeCount, results.shadowCullData->nearClip,
                                 results.shadowCullData->shadowDistance, quality.shadowCascade2Split, cascade4, distances,
                                 header->splitFractions);
    const ShadowSupport support = GetShadowSupport();
    header->softScreenSpaceFilter = header->lightType == kLightDirectional && tier != nullptr &&
                                    tier->useCascadedShadowMaps &&
                                    UsesSoftScreenSpaceShadows(support, header->shadowType);

    const int32_t shift = GetShadowResolutionShift(data.m_Shadows.m_Resolution, quality.shadowResolution);
    // Example for a directional light at 1280 by 720 with shift 1 and no custom resolution: the
    // raw size is 4096, and 480 MB or more of graphics memory limits it to 2048. Four cascades
    // then get tiles of 1024 by 1024 texels. The screen rectangle matters to spot and point lights
    // alone.
    const int32_t size =
        CalculateShadowMapSize(light.type, pixelWidth, pixelHeight, light.screenRects[0].width,
                               light.screenRects[0].height, shift, data.m_Shadows.m_CustomResolution,
                               GetShadowMapLimits());
    header->dimensions = GetShadowMapDimensions(light.type, size, header->cascadeCount);
    header->cube = light.type == kLightPoint;
    if (header->cube)
        header->format = cubeFormat;
    else
        header->format =
            caps.IsFormatSupported(kFormatShadowAuto, kUsageRender, 0) ? kFormatShadowAuto : kFormatDepthAuto;

    RenderNodeCullResults input;
    input.lists = lists.data();
    input.sceneData = sceneData.data();
    input.listCount = listCount;
    // Casting batches copy the instances their group found visible to the light.
    SyncBatchRendererGroupJobs(shadowed.batchRendererGroupCulling);
    // PrepareRenderNodes picks this culling up from shared state rather than from its arguments,
    // so it is set just before the call and reset to null just after. Leaving it set would let a
    // later prepare use this light's visible instances.
    SetBatchRendererGroupCullingForPrepare(shadowed.batchRendererGroupCulling);
    PrepareRenderNodes(input, 0, header->queue);
    SetBatchRendererGroupCullingForPrepare(nullptr);
    // Casters were counted, yet preparing them can still leave the queue empty. The job has not
    // been scheduled at this point, and the header goes back the normal way so that the light
    // reference is dropped too.
    if (header->queue.GetNodeCount() == 0)
    {
        ReleaseShadowMapJob(header);
        return nullptr;
    }
    // Whoever lets the header go waits for this job first.
    ScheduleJob(header->setupFence, &ShadowMapSetupJobFunc, header);
    return header;
}

// Fills in what rendering needs, in an order that matters. Draws and caster bounds come first
// because the directional fit uses the bounds; the cameras come next because the split culling
// uses their spheres or face matrices; the split masks come last. It works on the header alone,
// and RenderShadowMap waits for it before reading the results.
void ShadowMapSetupJob(ShadowMapJobHeader& header)
{
    // A directional light's casters in the camera's view make its caster box; those outside it
    // only when no caster is in view, so that far casters do not stretch the cascades' depth.
    Plane cameraPlanes[kPlaneFrustumCount];
    const bool directional = header.lightType == kLightDirectional;
    if (directional)
        ExtractProjectionPlanes(header.cullData.worldToClip, cameraPlanes);
    MinMaxAABB outsideView = MinMaxAABB::Empty();
    const uint32_t nodeCount = header.queue.GetNodeCount();
    // The array starts uninitialized, so the loop resets each entry before filling it. Entries
    // exist for all nodes, including those without draws, because they are looked up by node
    // index.
    header.nodeInfos.resize_uninitialized(nodeCount);
    for (uint32_t n = 0; n < nodeCount; ++n)
    {
        const RenderNode& node = header.queue.GetNode(n);
        ShadowCasterNodeInfo& info = header.nodeInfos[n];
        info = ShadowCasterNodeInfo();
        info.center = node.transformInfo.worldAABB.m_Center;
        info.negativeScale = (node.transformInfo.transformType & kTransformOddNegativeScale) != 0;
        info.castShadows = uint8_t((node.rendererData.rendererFlags >> 6) & 3u);
        // A node that yields no shadow draws adds nothing to the caster bounds, so it cannot
        // stretch the fit.
        if (!CollectShadowCasterDraws(header.drawList, node, int32_t(n), header.cullData.replacementShader, 0))
            continue;
        const AABB& bounds = node.transformInfo.worldAABB;
        // Local lights put all their casters in the main box; the split between in view and out of
        // view is made for directional lights alone.
        MinMaxAABB& box = !directional || IntersectAABBPlanes(bounds, cameraPlanes, kPlaneFrustumCount)
                              ? header.casterBounds
                              : outsideView;
        box.Encapsulate(bounds.m_Center - bounds.m_Extent);
        box.Encapsulate(bounds.m_Center + bounds.m_Extent);
    }
    // A minimum above the maximum marks a box that nothing was added to. Testing one axis is
    // enough, since a caster extends all three together.
    if (directional && header.casterBounds.min.x > header.casterBounds.max.x)
        header.casterBounds = outsideView;

    if (header.lightType == kLightDirectional)
    {
        ShadowCascadeFitInput fit;
        const ShadowCullData& camera = header.cullData;
        // A camera matrix that cannot be inverted falls back to identity, so the fit still gets
        // defined input.
        if (!camera.worldToClip.Invert_Full(fit.clipToWorld))
            fit.clipToWorld = Matrix4x4f::identity;
        fit.nearClip = camera.nearClip;
        fit.farClip = camera.farClip;
        // Shadows cannot reach past the far clip plane: a shadow distance of 150 with a far plane
        // at 100 is fitted to 100. The split fractions are relative, so they apply to the
        // shortened distance unchanged.
        fit.shadowDistance = std::min(camera.shadowDistance, camera.farClip);
        fit.stableFitDepthScale = camera.stableFitDepthScale;
        fit.lightToWorld = header.lightToWorld;
        fit.casterBounds = header.casterBounds;
        fit.receiverBounds = header.receiverBounds;
        fit.cascadeCount = header.cascadeCount;
        for (int i = 0; i < 5; ++i)
            fit.splitFractions[i] = header.splitFractions[i];
        fit.columns = header.dimensions.columns;
        fit.rows = header.dimensions.rows;
        fit.tileWidth = header.dimensions.tileWidth;
        fit.tileHeight = header.dimensions.tileHeight;
        fit.projectionMode = header.projectionMode;
        fit.nearPlaneOffset = header.nearPlaneOffset;
        fit.reversedDepth = header.reversedDepth;
        // Besides the cascades this fills the split spheres, which CullDirectionalCascades needs
        // further down.
        FitDirectionalShadowCascades(fit, header.cascades, header.splitDistances, header.splitSpheres);
        header.splitCount = header.cascadeCount;
        // Slots beyond the last cascade are set to identity, so all four matrices are defined
        // whatever the count.
        for (int k = 0; k < 4; ++k)
            header.worldToShadow[k] = k < header.cascadeCount ? header.cascades[k].worldToShadow : Matrix4x4f::identity;
    }
    else if (header.lightType == kLightPoint)
    {
        // A point light uses one projection and six views. Its world-to-shadow matrices keep the
        // identity that the constructor gave them.
        header.point = CalculatePointLightShadowCameras(header.lightPosition, header.range, header.shadowNearPlane);
        header.splitCount = 6;
    }
    else
    {
        header.spot = CalculateSpotLightShadowCamera(header.worldToLight, header.spotAngle, header.range,
                                                     header.shadowNearPlane, header.reversedDepth);
        header.worldToShadow[0] = header.spot.worldToShadow;
        header.splitCount = 1;
    }
    // There is one mask byte for each draw range, left uninitialized here because all three
    // branches below write them. The bounds arrays are built in the same range order, so entry r
    // of the bounds matches mask r.
    header.splitMasks.resize_uninitialized(header.drawList.ranges.size());
    if (header.lightType == kLightDirectional)
    {
        // Each caster goes into the cascades its shadow can reach.
        dynamic_array<AABB> bounds(kMemTempJobAlloc);
        bounds.resize_uninitialized(header.drawList.ranges.size());
        for (size_t r = 0; r < bounds.size(); ++r)
            bounds[r] = header.queue.GetNode(uint32_t(header.drawList.ranges[r].nodeIndex)).transformInfo.worldAABB;
        CullDirectionalCascades(bounds.data(), bounds.size(), header.cascadeCount, header.splitSpheres,
                                header.lightDirection, header.lightPlanes, header.lightPlaneCount,
                                header.projectionMode, header.splitMasks.data());
    }
    else if (header.lightType == kLightPoint)
    {
        // Each caster goes into the cube faces it can be seen from.
        dynamic_array<AABB> bounds(kMemTempJobAlloc);
        bounds.resize_uninitialized(header.drawList.ranges.size());
        for (size_t r = 0; r < bounds.size(); ++r)
            bounds[r] = header.queue.GetNode(uint32_t(header.drawList.ranges[r].nodeIndex)).transformInfo.worldAABB;
        Matrix4x4f faces[6];
        // Projection times view gives each face's world-to-clip matrix, the form in which the face
        // culling takes its frusta.
        for (int face = 0; face < 6; ++face)
            faces[face] = header.point.projection * header.point.views[face];
        CullPointLightFaces(bounds.data(), bounds.size(), faces, header.splitMasks.data());
    }
    else
    {
        // A spot light has a single split, so bit 0 is set for all ranges and nothing is culled
        // further.
        for (uint8_t& mask : header.splitMasks)
            mask = 1;
    }
}

// Draws the casters of one split into the target that is already bound. The caller must have
// waited for the setup job and set the split's projection, view and viewport. The result is the
// number of records collected, which includes draws skipped because their pass could not be
// applied; zero means that no device state was touched.
size_t RenderShadowCasterSplit(ShadowMapJobHeader& header, int split, ShaderPassContext& passContext)
{
    ShadowCasterSplitInput input;
    input.ranges = header.drawList.ranges.data();
    input.rangeCount = header.drawList.ranges.size();
    input.splitMasks = header.splitMasks.data();
    input.nodes = header.nodeInfos.data();
    input.nodeCount = header.nodeInfos.size();
    input.draws = header.drawList.draws.data();
    input.drawCount = header.drawList.draws.size();
    input.worldToClip = header.cullData.worldToClip;
    dynamic_array<ShadowCasterSortRecord> records(kMemTempAlloc);
    uint64_t statistics = 0;
    // Returning here is possible without restoring anything, because device state is first changed
    // below.
    if (CollectShadowCasterSplitRecords(split, input, records, statistics) == 0)
        return 0;

    GfxDevice& device = GetGfxDevice();
    device.GetFrameStats().state.shadowCasters += uint32_t(statistics);
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f deviceProjection = device.GetDeviceProjectionMatrix();
    float savedBias = 0.0f;
    float savedSlope = 0.0f;
    device.GetDepthBias(savedBias, savedSlope);
    // One unit of constant and of slope bias is added to whatever the caller had set, and the
    // saved pair is put back at the end.
    device.SetDepthBias(savedBias + 1.0f, savedSlope + 1.0f);
    // The keyword state is shared by all splits of a map, and the previous split may have ended on
    // a cross-fading caster. Turning the keyword off matches the crossFade flag, which starts as
    // false.
    passContext.keywords.Disable(kShadowMapLODCrossfadeKeyword);

    const Vector4f bias = ShadowMapBiasOf(header, split, deviceProjection);
    RenderNodeBatcher batcher(header.queue, false, false, false);
    // Starts "tevra_LODFade" at zero; each caster's fade is handed over before it draws.
    LODFadeState lodFade;
    lodFade.Init(device, &batcher, false);
    // While this is set the next record cannot join a batch, and the bias vector is written
    // whatever its class. It is true at the start and again after a failed pass.
    bool first = true;
    bool twoSided = false;
    bool flatBias = false;
    // Cross-fading casters draw with the dithering variant, so they never share a batch with others.
    bool crossFade = false;
    uint64_t previousKey = 0;
    const SharedMaterialData* previousMaterial = nullptr;
    const ShaderPass* previousPass = nullptr;
    for (const ShadowCasterSortRecord& record : records)
    {
        const RenderNode& node = header.queue.GetNode(uint32_t(record.nodeIndex));
        const size_t d = size_t(record.drawIndex);
        const SharedMaterialData* material = header.drawList.materials[d];
        ShaderPass* pass = header.drawList.passes[d];
        const bool nodeFlatBias = ShadowMapUsesFlatBias(node);
        const bool nodeCrossFade = node.lodFadeMode == 2 || node.lodFadeMode == 3;
        const int slot = header.drawList.slots[d];
        // Equal key bits 39 to 63: the bias class and cross-fade state, then the batch's own test
        // decide; the batcher also needs the pass it applied and a mesh its pending draws can take.
        int reason = ShadowCasterBatchBreakReason(previousKey, record.key, first);
        // The cheap comparisons run first, and the batcher is asked only when bias class,
        // cross-fade state, material and pass all match the previous draw. The bias class and fade
        // state are compared separately because a key match alone does not settle them.
        if (reason == kRenderNodeBatchJoins)
            reason = nodeFlatBias != flatBias || nodeCrossFade != crossFade || material != previousMaterial ||
                             pass != previousPass
                         ? kRenderNodeBatchBreakState
                         : batcher.CanJoinBatch(uint32_t(record.nodeIndex), slot);
        if (reason == kRenderNodeBatchJoins && !batcher.FitsPendingBatch(uint32_t(record.nodeIndex)))
            reason = kRenderNodeBatchBreakState;
        if (reason != kRenderNodeBatchJoins)
        {
            // Pending draws must go out before any state below changes, or they would be drawn
            // with the next batch's bias, keywords or culling.
            batcher.Flush();
            if (first || nodeFlatBias != flatBias)
            {
                flatBias = nodeFlatBias;
                // The z component carries the normal bias, so flat-biased renderers get zero there
                // and keep the other three. The vector is sent again only when the class changes.
                s_ShadowMapBias.Set(device, nodeFlatBias ? Vector4f(bias.x, bias.y, 0.0f, bias.w) : bias);
            }
            crossFade = nodeCrossFade;
            // The keyword is set ahead of ApplyPass so that the pass is applied with the matching
            // variant.
            if (crossFade)
                passContext.keywords.Enable(kShadowMapLODCrossfadeKeyword);
            else
                passContext.keywords.Disable(kShadowMapLODCrossfadeKeyword);
            s_ShadowMapWorldTransformParams.Set(device,
                                                Vector4f(0, 0, 0, (record.key & kShadowMapKeySign) != 0 ? -1.0f : 1.0f));
            const bool nodeTwoSided = (record.key & kShadowMapKeyTwoSided) != 0;
            // The cull override is touched only on a change: 0 for two-sided casters, -1 to go
            // back to the state without an override, the same value that is set after the loop.
            if (nodeTwoSided != twoSided)
            {
                twoSided = nodeTwoSided;
                device.SetForceCullMode(twoSided ? 0 : -1);
            }
            if (batcher.ApplyPass(passContext, *material, header.drawList.shaders[d], *pass,
                                  header.drawList.draws[d].passIndex, uint32_t(node.nodeFlags), false) < 0)
            {
                // A pass that cannot be applied draws nothing; the next draw tries again.
                first = true;
                // Clearing both pointers keeps the next record from matching a pass that was never
                // applied.
                previousMaterial = nullptr;
                previousPass = nullptr;
                continue;
            }
            previousMaterial = material;
            previousPass = pass;
        }
        // A fade that changes at its mode's precision flushes the draws before it.
        lodFade.Set(node.lodFade, node.lodFadeMode);
        // The node joins the pending batch after its fade is set, because a changed fade flushes
        // what was pending; adding it earlier would draw it with the previous caster's fade.
        batcher.Add(uint32_t(record.nodeIndex), header.drawList.draws[d].subMeshIndex, slot);
        previousKey = record.key;
        first = false;
    }
    // The last batch is still pending when the loop ends and needs the split's state, so it is
    // flushed before anything is restored.
    batcher.Flush();
    // The instancing keywords are switched off so that the light's command buffers and the next
    // split do not inherit them.
    passContext.keywords.Disable(kShadowMapInstancingKeyword);
    passContext.keywords.Disable(kShadowMapProceduralInstancingKeyword);
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetDepthBias(savedBias, savedSlope);
    device.SetForceCullMode(-1);
    return records.size();
}

// Draws the whole map and returns it with the caller's device state restored. It returns null when
// there is no device or pool, or when the texture cannot be obtained, created or bound. The caller
// hands the texture back through ReleaseShadowMap; the header stays the caller's in either case.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, const ShaderPassContext& passContext)
{
    if (!IsGfxDevice())
        return nullptr;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // Cascades, cameras, draws and split masks are written by the setup job, so none of them may
    // be read before this wait.
    SyncFence(header.setupFence);
    const ShadowMapDimensions& dims = header.dimensions;
    // A distance cube keeps its depth buffer for the faces' depth test.
    RenderTexture* map = pool->GetTempBuffer(dims.width, dims.height, 1,
                                             ShadowMapDepthFormat(header, GetGfxDevice().GetRenderer()), header.format,
                                             kTempFlagNoAutoGenerateMips | (header.cube ? kTempFlagCube : 0u), 1, 0);
    if (map == nullptr)
        return nullptr;
    map->SetName("Shadowmap");
    // The lit passes read the map's raw depth and compare it themselves, so that either format
    // samples alike: no comparison sampling and no filtering of depths.
    map->SetFilterMode(0);
    // The texture goes straight back to the pool here because its sampling mode has not been
    // changed yet. Failures after the next step go through ReleaseShadowMap, which resets that
    // mode first.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    map->SetShadowSamplingMode(kShadowMapRawDepthSampling);

    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colors[8] = {};
    RenderSurfaceBase* depth = nullptr;
    // The count is raised to at least one so that the restore at the end always has a colour
    // target entry to pass, even if none was reported.
    const int colorCount = std::max(device.GetActiveRenderTargets(colors, &depth), 1);
    RenderTexture* previous = RenderTexture::GetActive(0);
    const Rectf viewport = device.GetViewport();
    const bool scissorWasOn = device.IsScissorEnabled();
    const Rectf scissor = device.GetScissorRect();
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();

    if (!RenderTexture::SetActive(map))
    {
        ReleaseShadowMap(map);
        return nullptr;
    }
    const ColorRGBAf white(1, 1, 1, 1);
    // All cascades share one surface, so a single clear covers them. A cube is cleared face by
    // face in its loop instead, as each face is bound separately.
    if (!header.cube)
        device.Clear(kShadowMapClearAll, &white, 1.0f, 0);
    // The cube faces' cameras mirror the scene: their front faces are the user's back faces.
    const bool savedBackfaceMode = device.GetUserBackfaceMode();
    device.SetUserBackfaceMode(header.cube);
    // Keyword changes are made on a copy, which leaves the caller's constant context as it was.
    ShaderPassContext jobContext(passContext);
    // The caster passes write distances into a point light's cube, depths everywhere else.
    if (header.cube)
        jobContext.keywords.Enable(kShadowKeywordCube);
    else
        jobContext.keywords.Disable(kShadowKeywordCube);
    if (header.lightType == kLightDirectional)
        s_ShadowMapLightPos.Set(device, Vector4f(-header.lightDirection.x, -header.lightDirection.y,
                                                 -header.lightDirection.z, 0.0f));
    else
        s_ShadowMapLightPos.Set(device,
                                Vector4f(header.lightPosition.x, header.lightPosition.y, header.lightPosition.z, 1.0f));
    if (header.cube)
    {
        // The w component is the reciprocal of the range, so a range of 10 gives 0.1. The division
        // is defined because PrepareShadowMapJob turns away local lights whose range is not above
        // zero.
        s_ShadowMapLightPositionRange.Set(device, Vector4f(header.lightPosition.x, header.lightPosition.y,
                                                           header.lightPosition.z, 1.0f / header.range));
        s_ShadowMapLightProjectionParams.Set(device, CalculatePointLightProjectionParams(header.point, header.bias));
    }

    // Billboard casters turn to the light while its map is drawn (to the split's view, or round
    // a point light's position); the camera's billboard values come back when the scope ends.
    BillboardParamsScope billboards(jobContext.keywords, device.GetBuiltinParamValues());
    if (header.cube)
        billboards.Set(true, Matrix4x4f::identity, header.lightPosition);

    // Around the whole map and around each split the light's command buffers of the passes
    // drawn run.
    uint32_t passes = kShadowMapSpotPasses;
    if (header.lightType == kLightDirectional)
    {
        passes = kShadowMapDirectionalPasses;
        ShadowMapRunLightEvent(header, kLightEventBeforeShadowMap, passes, jobContext);
        for (int k = 0; k < header.cascadeCount && k < 4; ++k)
        {
            const ShadowCascade& cascade = header.cascades[k];
            // A skipped cascade leaves its tile at the clear depth of 1, and its pass events do
            // not run.
            if (!cascade.valid)
                continue;
            device.SetProjectionMatrix(cascade.projection);
            device.SetViewMatrix(cascade.view);
            // The viewport confines each cascade to its tile, which is what lets them share the
            // map without clearing in between.
            device.SetViewport(cascade.tile);
            billboards.Set(false, cascade.view, Vector3f(0.0f, 0.0f, 0.0f));
            // One cascade: its outermost texels keep the clear value, so that what lies outside
            // the map reads as lit.
            if (header.cascadeCount == 1)
                device.SetScissorRect(Rectf(cascade.tile.x + 1.0f, cascade.tile.y + 1.0f, cascade.tile.width - 2.0f,
                                            cascade.tile.height - 2.0f));
            // Cascade k owns bit 6 + k: the third one, k = 2, passes 256, which lies inside the
            // directional mask of 960. The events run with the cascade's matrices and viewport in
            // place.
            ShadowMapRunLightEvent(header, kLightEventBeforeShadowMapPass, 64u << k, jobContext);
            RenderShadowCasterSplit(header, k, jobContext);
            ShadowMapRunLightEvent(header, kLightEventAfterShadowMapPass, 64u << k, jobContext);
            // The scissor stays on through the event after the pass and goes off here; the
            // caller's own scissor is restored at the end.
            device.DisableScissor();
        }
    }
    else if (header.cube)
    {
        passes = kShadowMapPointPasses;
        for (int face = 0; face < 6; ++face)
        {
            if (!RenderTexture::SetActive(map, 0, face))
                continue;
            device.Clear(kShadowMapClearAll, &white, 1.0f, 0);
            // The event before the map waits until the first face is bound and cleared, because
            // the clear would wipe anything its commands had drawn there.
            if (face == 0)
                ShadowMapRunLightEvent(header, kLightEventBeforeShadowMap, passes, jobContext);
            device.SetProjectionMatrix(header.point.projection);
            device.SetViewMatrix(header.point.views[face]);
            device.SetViewport(Rectf(0, 0, float(dims.width), float(dims.height)));
            // The face number is the bit number, so face 3 passes 8. All six bits together make
            // the mask of 63 used for the whole-map events.
            ShadowMapRunLightEvent(header, kLightEventBeforeShadowMapPass, 1u << face, jobContext);
            RenderShadowCasterSplit(header, face, jobContext);
            ShadowMapRunLightEvent(header, kLightEventAfterShadowMapPass, 1u << face, jobContext);
        }
    }
    else
    {
        ShadowMapRunLightEvent(header, kLightEventBeforeShadowMap, passes, jobContext);
        device.SetProjectionMatrix(header.spot.projection);
        device.SetViewMatrix(header.spot.view);
        device.SetViewport(Rectf(0, 0, float(dims.width), float(dims.height)));
        // Billboards must face the light's view before casters are drawn, as they would otherwise
        // keep the camera's orientation in the shadow.
        billboards.Set(false, header.spot.view, Vector3f(0.0f, 0.0f, 0.0f));
        // A spot light has one pass, so the same bit serves the events around the map and around
        // the pass.
        ShadowMapRunLightEvent(header, kLightEventBeforeShadowMapPass, passes, jobContext);
        RenderShadowCasterSplit(header, 0, jobContext);
        ShadowMapRunLightEvent(header, kLightEventAfterShadowMapPass, passes, jobContext);
    }
    // Runs while the map, or a cube's last bound face, is still the target, so its commands can
    // still draw into it.
    ShadowMapRunLightEvent(header, kLightEventAfterShadowMap, passes, jobContext);

    // The targets come back first, then the viewport and scissor, so that the restored rectangles
    // apply to the caller's targets and not to the shadow map.
    RenderTexture::SetActive(colorCount, colors, depth, previous, 0, -1, 0, 0);
    device.SetUserBackfaceMode(savedBackfaceMode);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetViewport(viewport);
    if (scissorWasOn)
        device.SetScissorRect(scissor);
    else
        device.DisableScissor();
    return map;
}

// Null is accepted, so callers may pass on a failed render's result. The sampling mode is put back
// before the texture returns to the pool, because later requests look for textures in that mode
// and a raw-depth one would not match. If the pool is already gone, only the mode changes.
void ReleaseShadowMap(RenderTexture* map)
{
    if (map == nullptr)
        return;
    map->SetShadowSamplingMode(kShadowMapPoolRequestSampling);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(map);
}

void ReleaseShadowMapJob(ShadowMapJobHeader* header)
{
    if (header == nullptr)
        return;
    // The subtraction returns the count before it, so a value of 1 means that this was the last
    // reference. Acquire and release ordering makes writes by earlier holders visible before the
    // header is destroyed.
    if (header->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The setup job writes into the header, so it must be finished before the memory goes. This
    // covers a header that is dropped without ever being rendered.
    SyncFence(header->setupFence);
    TEVRA_DELETE(header, kMemTempJobAlloc);
}
