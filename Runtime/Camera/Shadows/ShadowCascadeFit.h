#pragma once
// The shadow cameras of a directional light's cascades: each cascade covers a slice of the
// camera's view between two split distances, and gets an orthographic camera looking along the
// light, fitted either closely to the slice and the casters (close fit) or to the slice's bounding
// sphere with its position snapped to whole texels (stable fit: the map does not shimmer while the
// camera moves or turns), and the world-to-shadow matrix of its tile in the map.
//
//   ShadowCascadeFitInput input;                 // camera, light axes, casters, splits, tiles
//   ShadowCascade cascades[4];
//   FitDirectionalShadowCascades(input, cascades, splitDistances, splitSpheres);
//
// Pure functions; any thread.
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct ShadowCascadeFitInput
{
    // The camera: clip space back to world space, its near and far clip planes and the shadow
    // distance (view depths).
    Matrix4x4f clipToWorld = Matrix4x4f::identity;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float shadowDistance = 50.0f;
    // Stable fit: the fraction of the shadow distance the cascades cover along the view
    // (CalculateStableFitDepthScale); close fit ignores it.
    float stableFitDepthScale = 1.0f;
    // The light's world matrix: x right, y up, z the direction the light travels.
    Matrix4x4f lightToWorld = Matrix4x4f::identity;
    // The casters' world bounds (empty: no caster).
    MinMaxAABB casterBounds = MinMaxAABB::Empty();
    // The bounds of the objects that receive the shadows (empty: anywhere in the view); a close
    // fit covers only their part of each slice.
    MinMaxAABB receiverBounds = MinMaxAABB::Empty();
    int32_t cascadeCount = 1;
    // The five split fractions of the distance between the near plane and the shadow distance.
    float splitFractions[5] = {0.0f, 1.0f, 1.01f, 1.0201f, 1.030301f};
    // The map's layout.
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t tileWidth = 1024;
    int32_t tileHeight = 1024;
    // 0 close fit, 1 stable fit.
    int32_t projectionMode = 1;
    float nearPlaneOffset = 3.0f;
    bool reversedDepth = false;
};

struct ShadowCascade
{
    bool valid = false;
    // World to the shadow camera (looking down -z) and its orthographic projection.
    Matrix4x4f view = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    // World to the cascade's tile of the map, in texture space (0 to 1, depth too).
    Matrix4x4f worldToShadow = Matrix4x4f::identity;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    // World-space size of one texel.
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    // The tile in map pixels.
    Rectf tile{0, 0, 0, 0};
};

// Stable fit: the fraction of the shadow distance at which the view's far corners leave the
// sphere of radius (1 - g) x shadow distance centred g x shadow distance ahead of the camera (1
// when the projection cannot be inverted). The cascades cover the view only up to that depth.
float CalculateStableFitDepthScale(const Matrix4x4f& projection, float sphereFactor);

// Fits the cascades; returns how many are valid. `splitDistances` gets the five view depths of
// the splits (the stable fit ends each cascade where its sphere ends); `splitSpheres` the stable
// fit's spheres (centre, radius), zero for close fit. Invalid cascades (an empty slice, or no
// caster within it) keep an identity view and the projection (-1, 1, -1, 1, 0.1, 10), so nothing
// is drawn into them and nothing samples them.
int FitDirectionalShadowCascades(const ShadowCascadeFitInput& input, ShadowCascade cascades[4],
                                 float splitDistances[5], Vector4f splitSpheres[4]);

// The sphere around the slice of a view frustum between the four near corners and the four far
// corners: centred on the line between the two corner centroids where it reaches both sets of
// corners equally (or at the far centroid when the far corners alone decide). It depends only on
// the slice's shape, so it keeps its radius while the camera moves and turns.
Vector4f CalculateFrustumSliceSphere(const Vector3f nearCorners[4], const Vector3f farCorners[4]);
