/*
 * Derives a renderer's cached values from its world matrix: type flags that include mirroring, and
 * an axis-aligned world box.
 */
#include "Runtime/Graphics/Renderers/RendererWorldData.h"
#include <cmath>
#include "Runtime/Transform/TransformHierarchy.h"

uint32_t ComputeRendererTransformType(const Matrix4x4f& world)
{
    uint32_t type = static_cast<uint32_t>(ComputeTransformType(world, 1e-5f));
    const float determinant =
        world.Get(0, 0) * (world.Get(1, 1) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 1)) -
        world.Get(0, 1) * (world.Get(1, 0) * world.Get(2, 2) - world.Get(1, 2) * world.Get(2, 0)) +
        world.Get(0, 2) * (world.Get(1, 0) * world.Get(2, 1) - world.Get(1, 1) * world.Get(2, 0));
    // Scale (-1, 1, 1) gives determinant -1 and sets both bits; (-1, -1, 1) gives 1 and sets
    // neither.
    if (determinant < 0.0f)
        type |= uint32_t(kNonUniformScaleTransform) | uint32_t(kOddNegativeScaleTransform);
    return type;
}

AABB TransformRendererBounds(const Matrix4x4f& world, const AABB& local)
{
    Vector3f extent(0.0f, 0.0f, 0.0f);
    for (int row = 0; row < 3; ++row)
    {
        // Absolute values keep the terms from cancelling: row (0.6, -0.8, 0) with extent (1, 1, 1)
        // gives 1.4.
        const float value = std::fabs(world.Get(row, 0)) * local.m_Extent.x +
                            std::fabs(world.Get(row, 1)) * local.m_Extent.y +
                            std::fabs(world.Get(row, 2)) * local.m_Extent.z;
        (row == 0 ? extent.x : row == 1 ? extent.y : extent.z) = value;
    }
    return AABB(world.MultiplyPoint3(local.m_Center), extent);
}
