// A projector's matrices: points on its axis map to the middle of its texture, and the distance
// and clip matrices put the axis distance, over the far clip or past the near clip, into x.
#include <gtest/gtest.h>
#include <cmath>
#include "Runtime/Camera/Projector.h"

namespace
{
Vector3f ProjectorTestApply(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    const Vector3f v = m.MultiplyPoint3(p);
    return Vector3f(v.x / w, v.y / w, v.z / w);
}

TEST(CameraProjector, AxisPointsLandMidTextureAndDistancesGoToX)
{
    ProjectorSettings settings;
    settings.nearClip = 2.0f;
    settings.farClip = 12.0f;
    for (bool orthographic : {false, true})
    {
        settings.orthographic = orthographic;
        Matrix4x4f worldToLocal;
        worldToLocal.SetTranslate(Vector3f(0.0f, 0.0f, -5.0f)); // the projector sits at z = 5
        ProjectorMatrices m;
        ComputeProjectorMatrices(settings, worldToLocal, m);
        const Vector3f onAxis(0.0f, 0.0f, 11.0f); // 6 in front of it
        const Vector3f uv = ProjectorTestApply(m.projector, onAxis);
        EXPECT_NEAR(uv.x, 0.5f, 1e-5f) << orthographic;
        EXPECT_NEAR(uv.y, 0.5f, 1e-5f) << orthographic;
        EXPECT_NEAR(m.distance.MultiplyPoint3(onAxis).x, 6.0f / 12.0f, 1e-5f) << orthographic;
        EXPECT_NEAR(m.clip.MultiplyPoint3(onAxis).x, (6.0f - 2.0f) / 10.0f, 1e-5f) << orthographic;
        const Vector3f clip = ProjectorTestApply(m.worldToClip, onAxis);
        EXPECT_NEAR(clip.x, 0.0f, 1e-5f) << "the axis is the frustum's centre line";
        EXPECT_LT(std::fabs(clip.z), 1.0f) << "between the clip planes";
    }
}
} // namespace
