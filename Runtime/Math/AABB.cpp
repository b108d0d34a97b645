/*
 * Tests boxes for overlap four at a time with SSE and computes the bounds of a point set. Both
 * functions use the centre and half-size form: the overlap test compares centre distances with
 * summed extents, and the bounds are gathered as two corners and converted at the end.
 */
#include "Runtime/Math/AABB.h"
#include <algorithm>
#include <xmmintrin.h>
#include "Runtime/Math/SimdMath.h"

int IntersectAnyAABB4(const AABB4& boxes, const AABB* list, size_t count)
{
    // Unaligned loads, because AABB4 has only the alignment of a float.
    const __m128 cx = _mm_loadu_ps(boxes.centerX), cy = _mm_loadu_ps(boxes.centerY), cz = _mm_loadu_ps(boxes.centerZ);
    const __m128 ex = _mm_loadu_ps(boxes.extentX), ey = _mm_loadu_ps(boxes.extentY), ez = _mm_loadu_ps(boxes.extentZ);
    for (size_t i = 0; i < count; ++i)
    {
        const AABB& box = list[i];
        // Ordered comparisons are false for NaN, so such a pair never overlaps.
        const __m128 overlapX = _mm_cmple_ps(simd::Abs(_mm_sub_ps(_mm_set1_ps(box.m_Center.x), cx)),
                                             _mm_add_ps(_mm_set1_ps(box.m_Extent.x), ex));
        const __m128 overlapY = _mm_cmple_ps(simd::Abs(_mm_sub_ps(_mm_set1_ps(box.m_Center.y), cy)),
                                             _mm_add_ps(_mm_set1_ps(box.m_Extent.y), ey));
        const __m128 overlapZ = _mm_cmple_ps(simd::Abs(_mm_sub_ps(_mm_set1_ps(box.m_Center.z), cz)),
                                             _mm_add_ps(_mm_set1_ps(box.m_Extent.z), ez));
        // A lane keeps its bit only when all three axes overlap for that same box.
        if (_mm_movemask_ps(_mm_and_ps(overlapX, _mm_and_ps(overlapY, overlapZ))) != 0)
            return 1;
    }
    return 0;
}

AABB CalculateBoundsOfPoints(const Vector3f* points, size_t count)
{
    if (count == 0)
        return AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // Starting from the first point rather than zero keeps the origin out of the bounds.
    Vector3f low = points[0];
    Vector3f high = points[0];
    for (size_t i = 1; i < count; ++i)
    {
        low = Vector3f(std::min(low.x, points[i].x), std::min(low.y, points[i].y), std::min(low.z, points[i].z));
        high = Vector3f(std::max(high.x, points[i].x), std::max(high.y, points[i].y), std::max(high.z, points[i].z));
    }
    // An x range of 2 to 6 gives centre 4 and extent 2.
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}
