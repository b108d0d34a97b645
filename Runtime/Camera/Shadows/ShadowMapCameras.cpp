/*
 * Builds the views and projections for local lights' shadow maps and packs the values used to
 * sample shadow maps. Results are returned by value and no state is kept; the one outside effect
 * is the single-cascade bit in the caller's keyword set. A point light's cameras have to be
 * calculated first, since their near and far planes feed its projection parameters.
 */
#include "Runtime/Camera/Shadows/ShadowMapCameras.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"

namespace
{
// Has to stay equal to kShadowKeywordSingleCascade in ShadowKeywords.h, which ClearShadowKeywords
// clears.
constexpr int kShadowCamerasSingleCascadeKeyword = 10;

// The three axes of each cube face's camera, as its rows.
const Vector3f kShadowCubeFaceAxes[6][3] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

// Scales and offsets x, y and z by one half: clip space to texture space.
Matrix4x4f ShadowTextureBias()
{
    Matrix4x4f m = Matrix4x4f::identity;
    for (int i = 0; i < 3; ++i)
    {
        m.Get(i, i) = 0.5f;
        // The offset sits in the w column, so after the divide by w it adds exactly one half: -1
        // becomes 0 and 1 stays 1.
        m.Get(i, 3) = 0.5f;
    }
    return m;
}

float ShadowColumnLength(const Matrix4x4f& m)
{
    return std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
}
} // namespace

PointLightShadowCameras CalculatePointLightShadowCameras(const Vector3f& position, float range, float shadowNearPlane)
{
    PointLightShadowCameras out;
    // Range 5 gives min(0.1, 0.05) = 0.05; the light's own near plane replaces it only when
    // larger.
    out.nearPlane = std::max(shadowNearPlane, std::min(0.1f, range * 0.01f));
    out.farPlane = range * 1.01f;
    out.projection.SetPerspective(90.0f, 1.0f, out.nearPlane, out.farPlane);
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f rotation;
        // The third axis is opposite to the face's direction because the camera looks down -z:
        // face 0 has (-1, 0, 0) and looks along +X.
        rotation.SetBasisTransposed(kShadowCubeFaceAxes[face][0], kShadowCubeFaceAxes[face][1],
                                    kShadowCubeFaceAxes[face][2]);
        out.views[face] = rotation * translate;
    }
    return out;
}

Vector4f CalculatePointLightProjectionParams(const PointLightShadowCameras& cameras, float bias)
{
    const float n = cameras.nearPlane;
    const float f = cameras.farPlane;
    // At distance d along the face's axis, y / d - x is a depth from 0 to 1: near 0.1 and far 10.1
    // give x = -1.01 and y = -0.101, hence 0 at 0.1 and 1 at 10.1.
    return Vector4f(f / (n - f), f * n / (n - f), bias, 0.97f);
}

SpotLightShadowCamera CalculateSpotLightShadowCamera(const Matrix4x4f& worldToLocal, float spotAngle, float range,
                                                     float shadowNearPlane, bool reversedDepth)
{
    SpotLightShadowCamera out;
    const float nearPlane = std::max(shadowNearPlane, std::min(range * 0.01f, 0.1f));
    out.projection.SetPerspective(spotAngle, 1.0f, nearPlane, range);
    out.view = worldToLocal;
    // The light looks along +z; cameras look down -z.
    for (int column = 0; column < 4; ++column)
        out.view.Get(2, column) = -out.view.Get(2, column);
    // Only this copy is flipped; out.projection keeps its depth row. With the flip, near lands at
    // 1 and far at 0 in texture space.
    Matrix4x4f device = out.projection;
    if (reversedDepth)
        for (int column = 0; column < 4; ++column)
            device.Get(2, column) = -device.Get(2, column);
    out.worldToShadow = ShadowTextureBias() * device * out.view;
    return out;
}

Vector4f CalculateShadowBiasVector(const ShadowBiasInput& input)
{
    const float doubled = input.capsDoubleBias ? 2.0f : 1.0f;
    if (input.lightType == kLightDirectional)
    {
        // Normal bias 0.4 with texels of 0.05 gives an offset of 0.02, or 0.073 under the soft
        // filter. The doubling above isn't applied to directional lights.
        const float normalBias = input.normalBias * (input.softScreenSpaceFilter ? 3.65f : 1.0f);
        return Vector4f(-(input.bias * input.projection22), 1.0f,
                        normalBias * std::max(input.texelSizeX, input.texelSizeY), 0.0f);
    }
    if (input.lightType == kLightSpot)
        return Vector4f(input.bias * doubled * (input.reversedDepth ? -1.0f : 1.0f), 0.0f, 0.0f, 0.0f);
    return Vector4f(input.bias * doubled, 0.0f, 0.0f, 0.0f);
}

CascadeShadowValues CalculateCascadeShadowValues(const Matrix4x4f worldToShadow[4], int cascadeCount,
                                                 const float splitDistances[5], const Vector4f splitSpheres[4],
                                                 ShaderKeywordSet& keywords)
{
    CascadeShadowValues out;
    // All five distances, four spheres and four matrices are read whatever cascadeCount is, so the
    // caller has to fill the unused entries too.
    out.splitsNear = Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]);
    out.splitsFar = Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]);
    float squared[4];
    for (int i = 0; i < 4; ++i)
    {
        const float r = splitSpheres[i].w;
        squared[i] = r * r;
        out.splitSpheres[i] = Vector4f(splitSpheres[i].x, splitSpheres[i].y, splitSpheres[i].z, squared[i]);
    }
    out.splitSquaredRadii = Vector4f(squared[0], squared[1], squared[2], squared[3]);
    const float first = ShadowColumnLength(worldToShadow[0]) + 0.000001f;
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A cascade whose matrix scales world x half as much as the first one's gets about 2. The
    // small constant keeps the division finite for an all-zero matrix.
    for (int k = 1; k < 4; ++k)
        scales[k] = first / (ShadowColumnLength(worldToShadow[k]) + 0.000001f);
    out.cascadeScales = Vector4f(scales[0], scales[1], scales[2], scales[3]);
    if (cascadeCount < 2)
        keywords.Enable(kShadowCamerasSingleCascadeKeyword);
    else
        keywords.Disable(kShadowCamerasSingleCascadeKeyword);
    return out;
}
