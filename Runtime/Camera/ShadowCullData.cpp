/*
 * Copies the camera values that shadow culling needs into one record and tests bounds against the
 * region where shadows are received. That region is a half-space up to the shadow distance, or a
 * sphere when the record says so.
 */
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/Culling/Intersection.h"
#include "Runtime/Camera/CullingSetup.h"

void PrepareShadowCullData(const CameraCullingData& camera, const Shader* replacementShader,
                           const SceneCullingParameters* parameters, int32_t shadowProjection, float shadowDistance,
                           ShadowCullData& out)
{
    // The reset puts fields not set below, such as the receiver sphere's, back to their defaults.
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
    // Without cascades there is no receiver sphere: receivers lie in front of the plane at the
    // shadow distance along the view.
    const Vector3f v = camera.viewDirection;
    // A point's signed distance is the shadow distance minus its depth along the view: at 50, a
    // point 30 ahead gives 20 and one 60 ahead gives -10.
    out.receiverPlane = Plane(-v, Dot(v, out.cameraPosition) + shadowDistance);
    out.replacementShader = replacementShader;
    out.sceneCullingParameters = parameters;
}

bool IntersectsShadowCullingRegion(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.useReceiverSphere)
        return IntersectAABBPlanes(bounds, &data.receiverPlane, 1);
    // A box centred within the inner radius is accepted without the full sphere test.
    if (SqrMagnitude(bounds.m_Center - data.receiverSphereCenter) < data.receiverInnerRadiusSquared)
        return true;
    return IntersectAABBSphere(bounds, Sphere{data.receiverSphereCenter, data.receiverSphereRadius});
}
