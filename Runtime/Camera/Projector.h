#pragma once
// Projectors: a material projected onto the renderers inside a frustum. The render manager's
// projector set would give each one a render node at the end of a camera's queue that redraws
// the covered renderers with the projector's material; no projector component exists here, so
// the set stays empty and only the projector's matrices are computed.
//
//   ProjectorSettings settings;                 // near, far, field of view, aspect, ...
//   ProjectorMatrices m;
//   ComputeProjectorMatrices(settings, transform.GetWorldToLocalMatrix(), m);
#include <cstdint>
#include "Runtime/Math/Matrix4x4.h"

struct ProjectorSettings
{
    float nearClip = 0.1f;
    float farClip = 100.0f;
    float fieldOfView = 60.0f; // degrees
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
};

struct ProjectorMatrices
{
    // Texture space of the projection: world to [0, 1] x [0, 1] through the frustum.
    Matrix4x4f projector;
    // The distance along the projector's axis over the far clip, in x.
    Matrix4x4f distance;
    // The distance past the near clip over the clip range, in x.
    Matrix4x4f clip;
    // The frustum whose planes select the covered renderers.
    Matrix4x4f worldToClip;
};

void ComputeProjectorMatrices(const ProjectorSettings& settings, const Matrix4x4f& worldToLocal,
                              ProjectorMatrices& out);
