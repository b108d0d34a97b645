/*
 * Copies a camera's culling values into one record, reads the projection kind and field of view
 * from its matrix, and places the stable fit's sphere and the receiver plane from them.
 * PrepareShadowCullData resets the whole record first, so a receiver sphere has to be filled in
 * after it; until then IntersectsShadowCullingRegion tests boxes against the plane alone.
 */
#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/Shadows/ShadowCascadeFit.h"
#include "Runtime/Camera/Culling/CullingSetup.h"

void PrepareShadowCullData(const CameraCullingData& camera, const Shader* replacementShader,
                           const SceneCullingParameters* parameters, int32_t shadowProjection, float shadowDistance,
                           ShadowCullData& out)
{
    out = ShadowCullData();
    out.cameraPosition = camera.cameraToWorld.GetPosition();
    out.viewDirection = camera.viewDirection;
    out.nearClip = camera.cameraNear;
    out.farClip = camera.cameraFar;
    out.shadowDistance = shadowDistance;
    out.cullingMask = camera.cullingMask;
    out.shadowProjection = shadowProjection;
    out.worldToClip = camera.worldToClip;
    out.eyeWorldToClip[0] = camera.stereoWorldToClip[0];
    out.eyeWorldToClip[1] = camera.stereoWorldToClip[1];
    out.stereo = (camera.cullingOptions & (1u << 4)) != 0;
    const Matrix4x4f& projection = camera.cleanProjection;
    out.projection = projection;
    // A perspective matrix takes w from view z, so its last row ends in -1, 0; an orthographic one
    // keeps w at 1.
    out.orthographic = projection.Get(3, 3) == 1.0f && projection.Get(3, 2) == 0.0f;
    const float focal = projection.Get(1, 1);
    // The second diagonal element is 1 / tan(half the vertical angle), so 1 gives 90 degrees.
    // Orthographic views and non-positive values get 60.
    out.fieldOfView = !out.orthographic && focal > 0.0f ? 2.0f * std::atan(1.0f / focal) * 57.29578f : 60.0f;
    if (shadowProjection == 1)
    {
        const float g = GetStableFitSphereFactor(out.orthographic, out.fieldOfView);
        out.useStableFitSphere = true;
        // With g = 0.2 (a 90-degree view) and shadow distance 100 the centre is 20 ahead and the
        // radius 80, so the sphere still ends at 100 along the view.
        out.stableFitCenter = out.cameraPosition + camera.viewDirection * (g * shadowDistance);
        out.stableFitRadius = (1.0f - g) * shadowDistance;
        out.stableFitDepthScale = CalculateStableFitDepthScale(projection, g);
    }
    // Without cascades there is no receiver sphere: receivers lie in front of the plane at the
    // shadow distance along the view.
    const Vector3f v = camera.viewDirection;
    out.receiverPlane = Plane(-v, Dot(v, out.cameraPosition) + shadowDistance);
    out.replacementShader = replacementShader;
    out.sceneCullingParameters = parameters;
}

bool IntersectsShadowCullingRegion(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useReceiverSphere)
        return IntersectAABBPlanes(bounds, &data.receiverPlane, 1);
    // Boxes centred inside the inner radius are accepted without the box test. This radius is
    // squared, the one below is not.
    if (SqrMagnitude(bounds.m_Center - data.receiverSphereCenter) < data.receiverInnerRadiusSquared)
        return true;
    return IntersectAABBSphere(bounds, Sphere{data.receiverSphereCenter, data.receiverSphereRadius});
}

float GetStableFitSphereFactor(bool orthographic, float fieldOfViewDegrees)
{
    if (orthographic)
        return 0.4f;
    return 0.4f * std::clamp(1.0f - fieldOfViewDegrees / 180.0f, 0.0f, 1.0f);
}
