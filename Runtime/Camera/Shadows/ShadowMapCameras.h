#pragma once
// The shadow cameras of local lights and the values the lit passes sample a shadow map with:
// the six cube-face views of a point light, the spot light's view and world-to-shadow matrix, the
// per-split bias vector, a point light's projection parameters, and the cascade values of a
// directional light's map (split spheres and cascade scales).
//
//   PointLightShadowCameras faces = CalculatePointLightShadowCameras(position, range, nearPlane);
//   Vector4f bias = CalculateShadowBiasVector(input);
//
// Pure functions; any thread.
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ShaderKeywordSet;

struct PointLightShadowCameras
{
    // Faces +X, -X, +Y, -Y, +Z, -Z: world to the face's camera (looking down -z).
    Matrix4x4f views[6];
    // 90 degrees, aspect 1.
    Matrix4x4f projection;
    float nearPlane;
    float farPlane;
};

// near = max(the light's shadow near plane, min(0.1, range x 0.01)), far = range x 1.01.
PointLightShadowCameras CalculatePointLightShadowCameras(const Vector3f& position, float range, float shadowNearPlane);

// "_LightProjectionParams" of a point light: (far / (near - far), far x near / (near - far), bias,
// 0.97).
Vector4f CalculatePointLightProjectionParams(const PointLightShadowCameras& cameras, float bias);

struct SpotLightShadowCamera
{
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToShadow;
};

// The spot's perspective (spot angle, near = max(shadow near plane, min(range x 0.01, 0.1)), far
// = range) looking along the light; world-to-shadow maps into texture space (0 to 1), with the
// projection's depth row negated on reversed-depth devices.
SpotLightShadowCamera CalculateSpotLightShadowCamera(const Matrix4x4f& worldToLocal, float spotAngle, float range,
                                                     float shadowNearPlane, bool reversedDepth);

struct ShadowBiasInput
{
    int32_t lightType = 1;
    float bias = 0.05f;
    float normalBias = 0.4f;
    // Directional: the third diagonal element of the split's device projection and the
    // cascade's world-space texel size.
    float projection22 = 1.0f;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    // The soft screen-space filter will read the map (normal bias x 3.65).
    bool softScreenSpaceFilter = false;
    bool capsDoubleBias = false;
    bool reversedDepth = false;
};

// "tevra_LightShadowBias" of one split.
Vector4f CalculateShadowBiasVector(const ShadowBiasInput& input);

// The cascade values the lit passes sample a directional map with.
struct CascadeShadowValues
{
    Vector4f splitsNear;
    Vector4f splitsFar;
    // Centre and squared radius.
    Vector4f splitSpheres[4];
    Vector4f splitSquaredRadii;
    Vector4f cascadeScales;
};

// From the four world-to-shadow matrices, the five split distances and the four split spheres
// (centre, radius); sets "SHADOWS_SINGLE_CASCADE" for fewer than two cascades, clears it else.
CascadeShadowValues CalculateCascadeShadowValues(const Matrix4x4f worldToShadow[4], int cascadeCount,
                                                 const float splitDistances[5], const Vector4f splitSpheres[4],
                                                 ShaderKeywordSet& keywords);
