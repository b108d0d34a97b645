#pragma once
// Axis-aligned bounding boxes as a centre and an extent (half size) per axis.
#include <cstddef>
#include "Runtime/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
};

static_assert(sizeof(AABB) == 24, "AABB is six packed floats");

// The smallest box holding every point; a zero box at the origin for no point.
AABB CalculateBoundsOfPoints(const Vector3f* points, size_t count);

// Four boxes as six columns of four floats: the centres' x, y, z, then the extents' x, y, z.
struct AABB4
{
    float centerX[4];
    float centerY[4];
    float centerZ[4];
    float extentX[4];
    float extentY[4];
    float extentZ[4];
};

// 1 as soon as one box of the list overlaps one of the four (|c - C| <= e + E on all three
// axes, so touching boxes overlap and a NaN on some axis does not), else 0. The list is
// walked in order; an empty list gives 0.
int IntersectAnyAABB4(const AABB4& boxes, const AABB* list, size_t count);
