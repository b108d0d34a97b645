#include "Runtime/Camera/Projector.h"
#include <cstring>

namespace
{
// Copies the third coordinate into the first and keeps the third and fourth.
Matrix4x4f ProjectorDepthToX()
{
    Matrix4x4f z;
    std::memset(z.m_Data, 0, sizeof(z.m_Data));
    z.Get(0, 2) = 1.0f;
    z.Get(2, 2) = 1.0f;
    z.Get(3, 3) = 1.0f;
    return z;
}
} // namespace

void ComputeProjectorMatrices(const ProjectorSettings& settings, const Matrix4x4f& worldToLocal,
                              ProjectorMatrices& out)
{
    Matrix4x4f projection;
    if (settings.orthographic)
    {
        const float halfWidth = settings.orthographicSize * settings.aspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -settings.orthographicSize, settings.orthographicSize,
                            settings.nearClip, settings.farClip);
    }
    else
        projection.SetPerspective(settings.fieldOfView, settings.aspectRatio, settings.nearClip, settings.farClip);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f half;
    half.SetScale(Vector3f(0.5f, 0.5f, 1.0f));
    Matrix4x4f offset;
    offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    out.projector = offset * projection * flip * half * worldToLocal;

    const Matrix4x4f depthToX = ProjectorDepthToX();
    Matrix4x4f overFar;
    const float far = settings.farClip != 0.0f ? settings.farClip : 1.0f;
    overFar.SetScale(Vector3f(1.0f / far, 1.0f / far, 1.0f / far));
    out.distance = depthToX * overFar * worldToLocal;

    const float range = settings.farClip - settings.nearClip;
    const float inverseRange = range != 0.0f ? 1.0f / range : 1.0f;
    Matrix4x4f overRange;
    overRange.SetScale(Vector3f(inverseRange, inverseRange, inverseRange));
    Matrix4x4f pastNear;
    pastNear.SetTranslate(Vector3f(-settings.nearClip, -settings.nearClip, -settings.nearClip));
    out.clip = depthToX * overRange * pastNear * worldToLocal;

    out.worldToClip = projection * flip * worldToLocal;
}
