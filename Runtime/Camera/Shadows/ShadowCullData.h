#pragma once
// What shadow-caster culling and light culling read about a camera's view: its position and view
// axis, clip and shadow distances, culling mask, view-projection per eye, and the receiver region
// shadows are needed in (a sphere, or one plane at the shadow distance).
//
//   ShadowCullData data;
//   PrepareShadowCullData(cameraData, replacement, &parameters, projection, shadowDistance, data);
//   bool needed = IntersectsShadowCullingRegion(data, bounds);
//
// Filled on the main thread during a cull; read-only for the cull's jobs.
#include <cstdint>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Plane.h"
#include "Runtime/Math/Vector3.h"

class Shader;
struct CameraCullingData;
struct SceneCullingParameters;

struct ShadowCullData
{
    Vector3f cameraPosition{0, 0, 0};
    Vector3f viewDirection{0, 0, -1};
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 0.0f;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t shadowProjection = 0;
    Matrix4x4f worldToClip = Matrix4x4f::identity;
    Matrix4x4f eyeWorldToClip[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
    // The camera's own projection (camera space to clip space), its kind and vertical field of
    // view in degrees.
    Matrix4x4f projection = Matrix4x4f::identity;
    bool orthographic = false;
    float fieldOfView = 60.0f;
    // Stable fit only: the sphere ahead of the camera that the cascades and the shadow fade keep
    // to (the radius is 1e15 and the flag clear for close fit).
    bool useStableFitSphere = false;
    Vector3f stableFitCenter{0, 0, 0};
    float stableFitRadius = 1e15f;
    // The fraction of the shadow distance the cascades cover along the view: where the view's far
    // corners leave the stable fit's sphere (1 for close fit).
    float stableFitDepthScale = 1.0f;
    bool stereo = false;
    bool fullScreenLightRects = false;
    // The region shadows are received in: a sphere when set, else the half-space of one plane.
    bool useReceiverSphere = false;
    Vector3f receiverSphereCenter{0, 0, 0};
    float receiverSphereRadius = 0.0f;
    float receiverInnerRadiusSquared = 0.0f;
    Plane receiverPlane{0.0f, 0.0f, 0.0f, 0.0f};
    const Shader* replacementShader = nullptr;
    const SceneCullingParameters* sceneCullingParameters = nullptr;
};

void PrepareShadowCullData(const CameraCullingData& camera, const Shader* replacementShader,
                           const SceneCullingParameters* parameters, int32_t shadowProjection, float shadowDistance,
                           ShadowCullData& out);

// How far ahead of the camera the stable fit's sphere sits, as a fraction of the shadow distance:
// 0.4 for an orthographic camera, less for wider perspective views.
float GetStableFitSphereFactor(bool orthographic, float fieldOfViewDegrees);

// True when a box lies in the region shadows are received in.
bool IntersectsShadowCullingRegion(const ShadowCullData& data, const AABB& bounds);
