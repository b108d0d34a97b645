#include "Runtime/Camera/Shadows/ShadowCasterCullScheduling.h"
#include <cmath>
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Lights/LightUtil.h"
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Graphics/LightmapSettings/LightmapSettings.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Misc/QualitySettings.h"

bool FillShadowCasterCullInput(const ShadowCullData& camera, const SceneCullingParameters& scene,
                               const ActiveLight& light, bool excludeLightmapped, ShadowCasterCullInput& input)
{
    input = ShadowCasterCullInput();
    if (light.data == nullptr || !(camera.shadowDistance > 0.0f) || !(camera.farClip > 0.0f))
        return false;
    ShadowCasterPlaneInput planes;
    ExtractProjectionPlanes(camera.worldToClip, planes.frustum);
    if (!camera.worldToClip.Invert_Full(planes.clipToWorld))
        return false;
    // The far plane cut to the shadow distance; the silhouette corners are cut the same way.
    const float distance = std::fmin(camera.shadowDistance, camera.farClip);
    planes.frustum[kPlaneFrustumFar] =
        Plane(-camera.viewDirection, Dot(camera.viewDirection, camera.cameraPosition) + distance);
    planes.farScale = distance / camera.farClip;
    planes.cameraPosition = camera.cameraPosition;
    // An orthographic camera's corners lie on parallel rays: scaled towards its position as a
    // perspective camera's are, they would shrink its volume and cull casters of the view.
    planes.orthographic = camera.orthographic;
    planes.lightType = light.type;
    if (light.type == kLightDirectional)
        {
        const Vector3f axis = light.data->GetWorldMatrix().GetAxisZ();
        planes.light = Magnitude(axis) > 1e-6f ? Normalize(axis) : Vector3f(0, 0, 1);
    }
    else
        planes.light = light.position;
    input.planeCount = CalculateShadowCasterCullingPlanes(planes, input.planes);

    input.cameraCullingMask = camera.cullingMask;
    input.lightCullingMask = light.data->m_CullingMask;
    const float* lightDistances = light.data->GetShadowCullDistances();
    for (int layer = 0; layer < kCullingLayerCount; ++layer)
        input.layerCullDistances[layer] = CombineShadowLayerCullDistance(
            scene.layerCullDistances[layer], lightDistances != nullptr ? lightDistances[layer] : 0.0f);
    input.sphericalLayerCulling = scene.layerCullMode == kLayerCullSpherical;
    input.cameraPosition = camera.cameraPosition;
    input.viewDirection = camera.viewDirection;
    input.excludeLightmapped = excludeLightmapped;
    return true;
}

void ScheduleShadowCasterCulling(CullResults& results)
{
    if (results.shadowCullData == nullptr || results.sceneCullingParameters.nodeLists == nullptr ||
        !(results.shadowCullData->shadowDistance > 0.0f))
        return;
    // Local lights get their records in the lights' finishing job.
    SyncFence(results.lightsReadyFence);
    if (results.shadowedLights.empty())
        return;
    const SceneCullingParameters& scene = results.sceneCullingParameters;
    const LightmapSettings* lightmaps = GetLightmapSettings();
    const bool sceneUsesShadowmask = lightmaps != nullptr && lightmaps->GetUseShadowmask();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int shadowmaskMode = quality != nullptr ? quality->GetCurrent().shadowmaskMode : 0;

    // The renderer scene's static and dynamic lists, then the batch renderer groups' lists
    // (group 2 + k is list 6 + k).
    dynamic_array<ShadowCasterCullGroup> groups(kMemTempAlloc);
    for (int list = kCullingListStaticScene; list <= kCullingListDynamicScene && list < scene.nodeListCount; ++list)
    {
        const CullingNodeList& nodes = scene.nodeLists[list];
        groups.push_back(ShadowCasterCullGroup{nodes.nodes, nodes.bounds, uint32_t(nodes.nodeCount)});
    }
    if (groups.size() == 2)
    {
        for (int list = kFixedCullingNodeListCount; list < scene.nodeListCount; ++list)
        {
            const CullingNodeList& nodes = scene.nodeLists[list];
            groups.push_back(ShadowCasterCullGroup{nodes.nodes, nodes.bounds, uint32_t(nodes.nodeCount)});
        }
    }
    const int groupCount = int(groups.size());
    for (ShadowedLight& shadowed : results.shadowedLights)
    {
        if (shadowed.activeLightIndex < 0 || size_t(shadowed.activeLightIndex) >= results.activeLightArray.size())
            continue;
        const ActiveLight& light = results.activeLightArray[size_t(shadowed.activeLightIndex)];
        ShadowCasterCullInput input;
        const bool exclude = light.data != nullptr &&
                             LightExcludesLightmappedCasters(*light.data, sceneUsesShadowmask, shadowmaskMode);
        if (!FillShadowCasterCullInput(*results.shadowCullData, scene, light, exclude, input))
            continue;
        input.groups = groups.data();
        input.groupCount = groupCount;
        // The groups pick their visible instances against the light's planes.
        SyncBatchRendererGroupJobs(shadowed.batchRendererGroupCulling);
        ReleaseBatchRendererGroupCulling(shadowed.batchRendererGroupCulling);
        shadowed.batchRendererGroupCulling =
            CullBatchRendererGroups(input.planeCount, input.planes, scene.lodParameters, scene.sceneCullingMask);
        if (shadowed.casterCulling == nullptr)
            shadowed.casterCulling = TEVRA_NEW(ShadowCasterCullJob, kMemTempJobAlloc)();
        shadowed.casterCulling->Schedule(input);
        shadowed.fence = shadowed.casterCulling->GetFence();
    }
    // The lights' jobs run side by side, but all end before the cull returns: the camera's
    // scripts that follow may destroy renderers that the lightmapped-caster test reads, and mark
    // the table entries the jobs read.
    for (ShadowedLight& shadowed : results.shadowedLights)
    {
        if (shadowed.casterCulling != nullptr)
            shadowed.casterCulling->Complete();
        SyncFence(shadowed.fence);
    }
}
