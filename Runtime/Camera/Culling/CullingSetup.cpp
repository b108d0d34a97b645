/*
 * Runs one camera's cull from its inputs to the lists of visible renderers, lights and reflection
 * probes. RunCameraCull sets the order: PrepareCullResults stores planes and masks, the culling
 * groups send their events, queued renderer changes are applied, the scene table is held still,
 * PrepareCullingNodeLists points the lists at it, and ScheduleCullingJobs culls and collects.
 * CullResults carries the state between these steps, and its parameters point back into it, so it
 * must stay in place meanwhile. Scripts can run in the middle of a cull; around those points the
 * code waits for fences, reads counts again or holds renderers by instance ID.
 */
#include "Runtime/Camera/Culling/CullingSetup.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/Culling/CullingGroupManager.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/CullingCollection.h"
#include "Runtime/Camera/Culling/CullingVisibleLists.h"
#include "Runtime/Camera/Lights/LightCulling.h"
#include "Runtime/Camera/Lights/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeCulling.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/RendererVisibilityListeners.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowCasterCullScheduling.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Renderers/RendererUpdateManager.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
// A vector of length 0.00001 or less gives zero instead of a division by a tiny number, so callers
// may get a zero direction back.
Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f::zero;
}

Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix4x4f m;
    QuaternionToMatrix(q, m);
    return m.MultiplyVector3(v);
}

// Queued scene changes go in first so that the update sees the current table. RunCameraCull calls
// this before it turns pending mode on; the later call from ScheduleCullingJobs finds the mode on,
// leaves the queue alone and only updates the renderers.
void RunRendererUpdatePass()
{
    if (!HasRendererScene())
        return;
    RendererScene& scene = GetRendererScene();
    if (!scene.IsInPendingMode())
        scene.ApplyPendingChangesAndOcclusionData();
    if (HasRendererUpdateManager())
        GetRendererUpdateManager().UpdateAll(scene);
}
} // namespace

Matrix4x4f GetProjectionMatrixForCulling(const CameraCullingInputs& camera, float zNear, float zFar)
{
    Matrix4x4f projection;
    if (camera.orthographic)
    {
        // The orthographic size is half the view height: size 5 with aspect 2 spans -10 to 10
        // across and -5 to 5 up.
        const float halfHeight = camera.orthographicSize;
        const float halfWidth = halfHeight * camera.aspect;
        projection.SetOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar);
    }
    else
        projection.SetPerspective(camera.fieldOfView, camera.aspect, zNear, zFar);
    return projection;
}

// Takes the side planes from the culling matrix and, when the view comes from the transform, the
// near and far planes from the clip distances. baseDistance is the camera position measured along
// the view direction; the planar layer distances are built on it.
void FillSceneCullingParametersFromCamera(const CameraCullingInputs& camera, SceneCullingParameters& parameters)
{
    parameters.cullingMatrix = camera.cullingMatrix;
    const Vector3f position = camera.position;
    Plane planes[6];
    ExtractProjectionPlanes(camera.cullingMatrix, planes);
    float baseDistance;
    if (camera.viewFromTransform)
    {
        // The camera looks along its negative z axis, hence the sign.
        const Vector3f view = NormalizedOrZero(-camera.cameraToWorld.GetAxisZ());
        // Both normals point into the frustum. For a camera at the origin with near 0.3 and far
        // 1000 the plane distances are -0.3 and 1000.
        planes[4] = Plane(view, -Dot(view, position + view * camera.nearClip));
        planes[5] = Plane(-view, Dot(view, position + view * camera.farClip));
        baseDistance = Dot(view, position);
    }
    else
        baseDistance = planes[5].distance - camera.farClip;

    LODParameters lod;
    lod.isOrthographic = camera.orthographic ? 1 : 0;
    lod.cameraPosition = position;
    lod.fieldOfView = camera.fieldOfView;
    lod.orthographicSize = camera.orthographicSize;
    lod.cameraPixelHeight = int32_t(camera.screenViewport.height);
    // A non-zero override wins, then the mask of the camera's own scene, then the default mask.
    const uint64_t sceneMask = camera.overrideSceneCullingMask != 0 ? camera.overrideSceneCullingMask
                               : camera.inScene                    ? camera.sceneCullingMask
                                                                   : kDefaultSceneCullingMask;
    // Has to come before the layer block below, because this call switches layer culling off.
    SetSceneCullingParameters(parameters, lod, camera.cullingMask, sceneMask, planes, 6);
    parameters.cullingPosition = position;

    if (camera.layerCullSpherical)
    {
        // Copied as they are, zeros included; the planar branch turns a zero into the far clip
        // instead.
        std::copy(camera.layerCullDistances, camera.layerCullDistances + kCullingLayerCount,
                  parameters.layerCullDistances);
        parameters.layerCullMode = kLayerCullSpherical;
    }
    else
    {
        for (int layer = 0; layer < kCullingLayerCount; ++layer)
        {
            const float distance = camera.layerCullDistances[layer];
            // Each value is the distance of a far plane for that layer. With a base of 20, a layer
            // distance of 50 gives 70, and a distance of 0 gives 20 plus the far clip, which is
            // the camera's own far plane.
            parameters.layerCullDistances[layer] = baseDistance + (distance != 0.0f ? distance : camera.farClip);
        }
        parameters.layerCullMode = kLayerCullPlanar;
    }
}

// Returns false before it touches data, so the caller must not read the record in that case.
// Otherwise the whole record is rewritten.
bool FillCameraCullingData(const CameraCullingInputs& camera, bool stereoCulling, CameraCullingData& data)
{
    if (!camera.validToRender)
        return false;
    // No VR device exists in this system: stereo culling has nothing to take its eyes from.
    (void)stereoCulling;
    std::memset(static_cast<void*>(&data), 0, sizeof(data));
    // The memset also wiped the parameters' non-zero defaults, such as perObjectCulling = 1 and
    // occlusionJobCount = 6; this assignment brings them back.
    data.sceneCullingParameters = SceneCullingParameters();
    data.occlusionThreshold = -1.0f;
    data.maxOcclusionCullingJobs = 6;
    FillSceneCullingParametersFromCamera(camera, data.sceneCullingParameters);
    data.shadowDistance = camera.farClip;
    data.cullingOptions = kCullFlagNeedsLighting | kCullFlagNeedsReflectionProbes;
    data.cullingMask = camera.cullingMask;
    data.cameraInstanceID = camera.instanceID;

    data.screenViewport = camera.screenViewport;
    data.viewDirection = NormalizedOrZero(-camera.cameraToWorld.GetAxisZ());
    data.projectionNear = camera.projectionNear;
    data.projectionFar = camera.projectionFar;
    data.cameraNear = camera.nearClip;
    data.cameraFar = camera.farClip;
    data.aspect = camera.aspect;

    data.worldToCamera = camera.worldToCamera;
    data.worldToClip = camera.worldToClip;
    // A matrix that cannot be inverted leaves the identity, so the code that follows still works
    // with defined values.
    if (!camera.worldToCamera.Invert_Full(data.cameraToWorld))
        data.cameraToWorld.SetIdentity();
    if (!camera.worldToClip.Invert_Full(data.clipToWorld))
        data.clipToWorld.SetIdentity();

    // Up: the world up axis in the transform's space, flattened onto its local x-y plane.
    const Quaternionf inverse = Conjugate(camera.rotation);
    Vector3f localUp = Rotate(inverse, Vector3f(0.0f, 1.0f, 0.0f));
    // Dropping local z removes the part along the view, so up is perpendicular to forward and does
    // not follow the camera's roll. For a camera that looks straight up or down almost nothing is
    // left, and up and right can both become zero.
    localUp.z = 0.0f;
    data.up = NormalizedOrZero(Rotate(camera.rotation, localUp));
    data.forward = NormalizedOrZero(Rotate(camera.rotation, Vector3f(0.0f, 0.0f, 1.0f)));
    data.right = NormalizedOrZero(Cross(data.up, data.forward));
    data.eulerAngles = QuaternionToEuler(camera.rotation, 4);
    data.velocity = camera.velocity;
    data.farPlaneWidth = camera.frustumWidthAtFar;

    // A projection whose frustum edges do not run through the camera (an oblique or otherwise
    // skewed one) culls with a plain projection rebuilt from the field of view.
    Vector3f corners[8];
    ExtractFrustumCorners(data.clipToWorld, corners);
    // How much farther the far corner lies than the near one, seen from the camera: near 0.3 and
    // far 300 give 1000.
    const float ratio = camera.projectionFar / camera.projectionNear;
    const Vector3f p = data.sceneCullingParameters.cullingPosition;
    bool plain = true;
    for (int k = 0; k < 4 && plain; ++k)
    {
        const Vector3f& n = corners[k];
        const Vector3f& f = corners[k + 4];
        // Extends the line from the camera through the near corner to the far plane and measures
        // the miss. The squared limit of 0.01 allows a tenth of the edge length: an edge 300 long
        // may miss by 30. An orthographic camera has parallel edges and can fail too; the rebuilt
        // projection then stays orthographic, because the copied inputs keep that flag.
        const Vector3f d = (p + (n - p) * ratio) - f;
        plain = SqrMagnitude(d) <= 0.01f * SqrMagnitude(f - n);
    }
    if (plain)
        data.cullingWorldToClip = data.worldToClip;
    else
    {
        CameraCullingInputs rebuilt = camera;
        rebuilt.fieldOfView = data.sceneCullingParameters.lodParameters.fieldOfView;
        data.cullingWorldToClip =
            GetProjectionMatrixForCulling(rebuilt, camera.nearClip, camera.farClip) * data.worldToCamera;
        // clipToWorld has to match the matrix used for culling, so the inverse taken from
        // worldToClip above is replaced.
        if (!data.cullingWorldToClip.Invert_Full(data.clipToWorld))
            data.clipToWorld.SetIdentity();
    }
    data.cleanProjection = GetProjectionMatrixForCulling(camera, camera.projectionNear, camera.projectionFar);
    // Non-zero entries here make clip depth depend on x or y, which a projection from
    // GetProjectionMatrixForCulling does not do.
    data.projectionIsOblique = (camera.projection.Get(2, 0) != 0.0f || camera.projection.Get(2, 1) != 0.0f) ? 1 : 0;
    data.implicitProjection = camera.projectionMatrixMode != 0 ? 1 : 0;

    // With a render pipeline asset, casters are requested out to the far clip whatever the quality
    // settings say. Without one the quality distance caps the range, so 150 with a far clip of
    // 1000 gives 150, and casters are requested only if quality shadows are on.
    float shadowCasterDistance;
    if (camera.renderPipelineAssetSet)
    {
        shadowCasterDistance = camera.farClip;
        data.cullingOptions |= kCullingOptionShadowCasters;
    }
    else
    {
        shadowCasterDistance = std::min(camera.qualityShadowDistance, camera.farClip);
        if (camera.qualityShadows != 0)
            data.cullingOptions |= kCullingOptionShadowCasters;
    }

    ExtractProjectionPlanes(data.cullingWorldToClip, data.shadowCullingPlanes);
    // This axis points backwards, so the signs below are the reverse of those in
    // FillSceneCullingParametersFromCamera, with the same plane orientation. The far plane uses
    // the shadow caster distance instead of the far clip.
    const Vector3f a = NormalizedOrZero(camera.cameraToWorld.GetAxisZ());
    const Vector3f position = camera.position;
    data.shadowCullingPlanes[4] = Plane(-a, Dot(position, a) - camera.nearClip);
    data.shadowCullingPlanes[5] = Plane(a, -Dot(position, a) + shadowCasterDistance);
    data.baseFarDistance = -Dot(position, a);
    // Copied after planes 4 and 5 were replaced, so the camera planes end at the shadow caster
    // distance as well.
    std::copy(data.shadowCullingPlanes, data.shadowCullingPlanes + 6, data.cameraCullingPlanes);

    std::copy(camera.layerCullDistances, camera.layerCullDistances + kCullingLayerCount, data.layerCullDistances);
    data.layerCullSpherical = camera.layerCullSpherical ? 1 : 0;
    data.stereoWorldToClip[0] = camera.worldToClip;
    data.stereoWorldToClip[1] = camera.worldToClip;
    data.cameraKind = camera.cameraKind;
    return true;
}

void PrepareCullResults(const CameraCullingInputs& camera, uint32_t requestFlags, int renderingPath,
                        CullResults& results)
{
    // No occlusion module registers in this system: occlusion data is never present, so the
    // occlusion request bit leaves plane culling in charge. Every batch renderer group slot is one
    // more list.
    const int listCount = kFixedCullingNodeListCount + GetBatchRendererGroupSlotCount();
    SceneCullingParameters& parameters = results.sceneCullingParameters;
    parameters.nodeListCount = listCount;
    // The old lists go before listCount and the pointer are overwritten, since a reused record may
    // still hold those of its previous cull.
    FreeVisibilityOutput(results.visibilityOutput);
    results.visibilityOutput.listCount = listCount;
    results.visibilityOutput.lists = static_cast<IndexList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(IndexList) * listCount));
    // Zeroed lists have null indices and size 0, so PrepareCullingNodeLists can pass each one to
    // FreeIndexList before it allocates.
    std::memset(results.visibilityOutput.lists, 0, sizeof(IndexList) * listCount);
    results.visibilityOutput.occlusionVisibility = nullptr;
    FillSceneCullingParametersFromCamera(camera, parameters);
    // Points into the same results object, which ties the parameters to its address.
    parameters.visibilityOutput = &results.visibilityOutput;
    parameters.occlusionQueryInput = nullptr;
    parameters.occlusionQueryValue = 0;
    parameters.occlusionData = nullptr;
    parameters.occlusionGateState = nullptr;
    // These bytes steer ScheduleCullingJobs: cullLights switches both light and shadow caster
    // culling, cullReflectionProbes the probe pass.
    parameters.cullLights = (requestFlags & kCullFlagNeedsLighting) != 0 ? 1 : 0;
    parameters.cullReflectionProbes = (requestFlags & kCullFlagNeedsReflectionProbes) != 0 ? 1 : 0;
    parameters.stereo = (requestFlags & kCullFlagStereoEye) != 0 ? 1 : 0;
    parameters.shadowmaskActive = 0;
    parameters.renderingPath = renderingPath;
    parameters.perObjectCulling = 1;
    results.visibilityOutput.useOcclusion = 0;
}

// Builds the inputs of CullScene: where each list's nodes are, room for its visible indices, and
// the LOD choice. The node pointers lead into the scene's tables, so RunCameraCull turns pending
// mode on before this call.
void PrepareCullingNodeLists(const CameraCullingInputs& camera, CullResults& results)
{
    SceneCullingParameters& parameters = results.sceneCullingParameters;
    // Counted again because the culling groups' events ran after PrepareCullResults and may have
    // changed the number of batch renderer group slots. If it differs, the output lists are
    // rebuilt below so that both arrays keep the same length and index.
    const int listCount = kFixedCullingNodeListCount + GetBatchRendererGroupSlotCount();
    if (parameters.nodeLists != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, parameters.nodeLists);
    parameters.nodeLists = static_cast<CullingNodeList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(CullingNodeList) * listCount));
    std::memset(parameters.nodeLists, 0, sizeof(CullingNodeList) * listCount);
    parameters.nodeListCount = listCount;
    if (results.visibilityOutput.lists != nullptr && results.visibilityOutput.listCount != listCount)
        FreeVisibilityOutput(results.visibilityOutput);
    if (results.visibilityOutput.lists == nullptr)
    {
        results.visibilityOutput.listCount = listCount;
        results.visibilityOutput.lists = static_cast<IndexList*>(TEVRA_MALLOC(kMemTempJobAlloc, sizeof(IndexList) * listCount));
        std::memset(results.visibilityOutput.lists, 0, sizeof(IndexList) * listCount);
    }
    if (HasRendererScene())
    {
        RendererScene& scene = GetRendererScene();
        const uint32_t staticCount = scene.GetStaticCount();
        parameters.nodeLists[kCullingListStaticScene] = CullingNodeList{scene.GetBounds(), scene.GetEntries(), staticCount};
        parameters.nodeLists[kCullingListDynamicScene] =
            CullingNodeList{scene.GetDynamicBounds(), scene.GetDynamicEntries(), scene.GetDynamicCount()};
    }
    for (int slot = 0; slot + kFixedCullingNodeListCount < listCount; ++slot)
    {
        // A free slot's list stays empty.
        if (const BatchRendererGroup* group = GetBatchRendererGroupInSlot(slot))
            parameters.nodeLists[kFixedCullingNodeListCount + slot] =
                CullingNodeList{group->GetBounds(), group->GetNodes(), uint64_t(group->GetBatchCount())};
    }
    for (int i = 0; i < listCount; ++i)
    {
        FreeIndexList(results.visibilityOutput.lists[i]);
        // Sized for the case that every node of the list passes, so culling can append without a
        // capacity problem.
        AllocateIndexList(results.visibilityOutput.lists[i], uint32_t(parameters.nodeLists[i].nodeCount));
    }

    // One LOD group manager: the renderers'. Slot 0 holds its choice for this camera.
    results.lodSelection.clear();
    LODSelection selection{nullptr, nullptr, 0};
    if (LODGroupManager* manager = GetLODGroupManagerPtr())
    {
        LODCameraParameters lod;
        lod.orthographic = parameters.lodParameters.isOrthographic != 0;
        lod.position = parameters.lodParameters.cameraPosition;
        lod.fieldOfView = parameters.lodParameters.fieldOfView;
        lod.orthographicSize = parameters.lodParameters.orthographicSize;
        // Brings the groups' transforms up to date before the levels are chosen from them.
        manager->UpdateTransforms();
        const LODCameraResult chosen = manager->UpdateCamera(camera.instanceID, lod, camera.lodDeltaTime);
        selection = LODSelection{chosen.states, chosen.fades, chosen.groupCount};
        // States of cameras that stopped culling (longer ago than a cross-fade lasts) go; this
        // camera's was just updated and stays.
        manager->GarbageCollectCameraStates();
    }
    // Pushed without a manager too, as an all-zero slot, so lodSelection always has a first
    // element. The pointer is taken after the push because growing the array may move it.
    results.lodSelection.push_back(selection);
    parameters.lodSelection = results.lodSelection.data();
}

// Clears the list first, so a reused record does not keep old probes when there is no probe
// manager.
void CollectVisibleReflectionProbes(CullResults& results)
{
    results.visibleReflectionProbes.clear();
    const ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    // Anchors are updated first so that the probes are culled with their current placement.
    UpdateProbeAnchors();
    const SceneCullingParameters& parameters = results.sceneCullingParameters;
    dynamic_array<CulledReflectionProbe> culled(kMemTempAlloc);
    CullReflectionProbesForCamera(parameters.cullingPlanes, parameters.cullingPlaneCount, parameters.sceneCullingMask,
                                  *probes, culled);
    for (const CulledReflectionProbe& probe : culled)
    {
        // The culled array also holds probes that failed the test, so the flag has to be checked
        // here.
        if (probe.visible)
            results.visibleReflectionProbes.push_back(VisibleReflectionProbe{probe.bounds, probe.probeIndex});
    }
}

// Starts the culling jobs and carries the cull through its script callbacks. The order matters:
// the fences are synced before the lists are read, renderers are turned into instance IDs before
// scripts run, and shadow casters are culled after the scripts are done.
void ScheduleCullingJobs(CullResults& results)
{
    SceneCullingParameters& parameters = results.sceneCullingParameters;
    // A reused record drops the groups' culling of its previous cull first.
    SyncBatchRendererGroupJobs(results.batchRendererGroupCulling);
    // Released only after the sync above, since running jobs could still be using it.
    ReleaseBatchRendererGroupCulling(results.batchRendererGroupCulling);
    results.batchRendererGroupCulling =
        CullBatchRendererGroups(parameters.cullingPlaneCount, parameters.cullingPlanes, parameters.lodParameters,
                                parameters.sceneCullingMask);
    CullScene(results.sceneCullingFence, results.occlusionFence, parameters, results.visibilityOutput);
    CollectVisibleRenderersByType(results);
    // The lights-ready fence is left running for the render. Probe culling is a short pass on
    // the main thread over the manager's records (taken under its data mutex), so the probe
    // fences stay empty.
    if (parameters.cullLights != 0)
        CullLights(results);
    if (parameters.cullReflectionProbes != 0)
        CollectVisibleReflectionProbes(results);
    // The index lists are read on this thread below, and their sizes are final only when scene
    // culling has finished.
    SyncFence(results.sceneCullingFence);
    // The scene-culled listeners change renderers and run scripts ("OnBecameVisible"), so the
    // collection, which reads the renderers, finishes first; from here on a renderer may be
    // destroyed, so the collected ones are held by instance ID.
    SyncFence(results.collectionFence);
    dynamic_array<int32_t> willRenderIDs(kMemTempAlloc);
    GetRendererInstanceIDs(results.willRenderRenderers, willRenderIDs);
    for (uint32_t type = 0; type < kRendererVisibilityTypeCount; ++type)
        GetRendererInstanceIDs(results.visibleRenderersByType[type], results.visibleRendererIDsByType[type]);

    CullingVisibleLists visible;
    // Stops at the shorter of the two counts. The view only points at the index lists, so it is
    // valid for as long as they are.
    for (int list = 0; list < CullingVisibleLists::kListCount && list < results.visibilityOutput.listCount; ++list)
    {
        visible.indices[list] = results.visibilityOutput.lists[list].indices;
        visible.counts[list] = results.visibilityOutput.lists[list].size;
    }
    GlobalCallbacks::Get().afterSceneCulled.Invoke(visible, parameters.nodeLists);

    SendWillRenderObjectMessagesByID(willRenderIDs);
    // What the scripts destroyed leaves the lists the render hands out.
    RemoveDestroyedRenderers(results.willRenderRenderers, willRenderIDs);
    RemoveDestroyedVisibleRenderersByType(results);
    // The callbacks may have changed renderers, so they are updated once more before the casters
    // are culled. Pending mode is on, so the table stays as it is.
    RunRendererUpdatePass();
    // The scripts are done: caster culling reads the renderers of the scene's nodes.
    if (parameters.cullLights != 0)
        ScheduleShadowCasterCulling(results);
}

// On return the results are complete except for work left on fences, such as the lights. A record
// may be reused: the steps free or replace what the previous cull left in it.
void RunCameraCull(const CameraCullingInputs& camera, uint32_t requestFlags, int renderingPath, CullResults& results)
{
    // Proxy volumes follow their renderers before anything is culled against them.
    if (LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->UpdateAll();
    // Comes before the culling groups because they test their spheres against the planes stored
    // here.
    PrepareCullResults(camera, requestFlags, renderingPath, results);
    CameraCullingData cullingData;
    const bool hasCullingData = FillCameraCullingData(camera, false, cullingData);
    if (CullingGroupManager* groups = GetCullingGroupManager())
        groups->CullAndSendEvents(results.sceneCullingParameters, camera.instanceID, results.visibilityOutput,
                                  results.occlusionFence);
    // Applies what the groups' events changed in the scene while that is still possible; pending
    // mode follows directly.
    RunRendererUpdatePass();
    // The node lists point into the renderer scene's table and the visible lists index it: from
    // here to the end of the camera's render (the cull results' end) scripts that add or remove
    // renderers only queue the change, so the table does not move under them.
    if (HasRendererScene() && !results.holdsScenePendingMode)
    {
        GetRendererScene().SetPendingMode(true);
        results.holdsScenePendingMode = true;
    }
    PrepareCullingNodeLists(camera, results);
    results.replacementShader = camera.replacementShader;
    results.replacementTag = camera.replacementShader != nullptr ? camera.replacementTag : 0;
    // Made once per record and only when lights are culled. Without hasCullingData the local
    // cullingData was never filled, so it must not be read.
    if (hasCullingData && results.sceneCullingParameters.cullLights != 0 && results.shadowCullData == nullptr)
    {
        void* memory = TEVRA_MALLOC(kMemTempJobAlloc, sizeof(ShadowCullData));
        // Constructed in raw memory, so whoever releases it has to run the destructor and then
        // free the memory under the same label.
        results.shadowCullData = new (memory) ShadowCullData();
        PrepareShadowCullData(cullingData, results.replacementShader, &results.sceneCullingParameters,
                              camera.qualityShadowProjection,
                              std::min(camera.farClip, camera.qualityShadowDistance), *results.shadowCullData);
    }
    ScheduleCullingJobs(results);
    results.cullingDone = 1;
}

// The view matrix is a separate argument, so a caller can give listeners one that differs from the
// camera's worldToCamera, which is passed along as well.
void FillListenerViewParameters(ListenerViewParameters& parameters, const CameraCullingInputs& camera,
                                const Matrix4x4f& viewMatrix)
{
    parameters.source = camera.cameraKind;
    parameters.viewMatrix = viewMatrix;
    parameters.worldToCamera = camera.worldToCamera;
    parameters.cullingMatrix = camera.cullingMatrix;
    parameters.viewRotation = camera.rotation;
    parameters.velocity = camera.velocity;
    parameters.viewWidthAtFar = camera.frustumWidthAtFar;
    parameters.nearClip = camera.nearClip;
    parameters.farClip = camera.farClip;
    parameters.orthographic = camera.orthographic ? 1 : 0;
    parameters.fromLight = 0;
}
