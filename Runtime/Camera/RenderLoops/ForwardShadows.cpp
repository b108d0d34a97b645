#include "Runtime/Camera/RenderLoops/ForwardShadows.h"
#include <algorithm>
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"

namespace
{
bool CastsShadows(const ActiveLight& light)
{
    return light.data != nullptr && light.data->m_Shadows.m_Type != 0;
}

ForwardShadowedLight* FindRecord(dynamic_array<ForwardShadowedLight>& records, const ActiveLight& light)
{
    for (ForwardShadowedLight& record : records)
    {
        if (record.light == &light)
            return &record;
    }
    return nullptr;
}

void PadRecord(ForwardShadowedLight& record)
{
    const Vector3f pad(0.01f, 0.01f, 0.01f);
    record.receiverMin = record.receiverMin - pad;
    record.receiverMax = record.receiverMax + pad;
}
} // namespace

void ForwardShadowedLight::Grow(const AABB& bounds)
{
    const Vector3f lo = bounds.m_Center - bounds.m_Extent;
    const Vector3f hi = bounds.m_Center + bounds.m_Extent;
    receiverMin = Vector3f(std::min(receiverMin.x, lo.x), std::min(receiverMin.y, lo.y), std::min(receiverMin.z, lo.z));
    receiverMax = Vector3f(std::max(receiverMax.x, hi.x), std::max(receiverMax.y, hi.y), std::max(receiverMax.z, hi.z));
}

void AddShadowReceiver(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& worldToCamera,
                       dynamic_array<ForwardShadowedLight>& records, float shadowDistance)
{
    if (ForwardShadowedLight* record = FindRecord(records, light))
    {
        record->Grow(bounds);
        return;
    }
    if (light.type != kLightDirectional)
    {
        // The range already is the area range for area lights.
        const float viewZ = worldToCamera.MultiplyPoint3(light.position).z;
        if (shadowDistance < -viewZ - light.range)
            return;
    }
    ForwardShadowedLight record;
    record.light = &light;
    record.Grow(bounds);
    records.push_back(record);
}

void AddForwardShadowReceivers(ForwardShaderRenderLoop& loop, const AABB& bounds, const ForwardLightsBlock& block,
                               const SubShader& subShader)
{
    const Matrix4x4f& worldToCamera = loop.context->worldToCamera;
    const ActiveLight* main = block.mainLight;
    if (main != nullptr && CastsShadows(*main))
    {
        if (loop.mainShadowedLight != nullptr && loop.mainShadowedLight != main)
            AddShadowReceiver(bounds, *main, worldToCamera, loop.additionalShadows, loop.shadowDistance);
        else
        {
            loop.mainShadow.light = main;
            loop.mainShadow.Grow(bounds);
            loop.mainShadowedLight = main;
        }
    }
    if (!subShader.m_ForwardAddShadows)
        return;
    const ActiveLight* const* lights = block.GetLights();
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        const ActiveLight& light = *lights[k];
        if (!CastsShadows(light) || &light == loop.mainShadowedLight || !light.needsShadows)
            continue;
        if (light.type == kLightSpot || light.type == kLightDirectional || light.type == kLightPoint)
            AddShadowReceiver(bounds, light, worldToCamera, loop.additionalShadows, loop.shadowDistance);
    }
}

void StartForwardShadowJobs(ForwardShaderRenderLoop& loop)
{
    // Neither a shadow-map cache nor a shadow-map renderer exists: records get their padded
    // receiver bounds, but no map.
    if (loop.mainShadowedLight != nullptr)
    {
        PadRecord(loop.mainShadow);
        if (!loop.mainShadow.hasCachedData && !loop.mainShadow.hasJob)
            loop.mainShadowedLight = nullptr;
    }
    for (ForwardShadowedLight& record : loop.additionalShadows)
    {
        if (record.light != loop.mainShadowedLight)
            PadRecord(record);
    }
}

const ForwardShadowedLight* FindForwardShadow(const ForwardShaderRenderLoop& loop, const ActiveLight* light)
{
    if (light == nullptr)
        return nullptr;
    if (light == loop.mainShadowedLight && loop.mainShadow.HasShadowMap())
        return &loop.mainShadow;
    for (const ForwardShadowedLight& record : loop.additionalShadows)
    {
        if (record.light == light && record.HasShadowMap())
            return &record;
    }
    return nullptr;
}
