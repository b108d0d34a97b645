/*
 * Rotates part of a point array about a pivot, writing the results into the same array and
 * returning it. Both public methods leave the walk over the range to one template and differ only
 * in the function that turns a single offset.
 */
#include "Game/Battle/Common/PointRotation.h"
#include <algorithm>
#include <cmath>
#include "Game/Units/Common/GameImage.h"
#include "ScriptApi/CoreModule/Quaternion.h"

namespace Game
{
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
osk::Class* PointArrayClass()
{
    return osk::GetArrayClass(Vector2::GetClass(), 1);
}

// Calls turn(v) for each point of first..last that the array has, v relative to the pivot.
template <class Turn>
void ForRange(osk::Array* points, int32_t first, int32_t last, Vector2 pivot, Turn turn)
{
    // The range is inclusive at both ends and cut to the array: with 5 points, -2..9 becomes 0..4.
    // An empty array gives an end of -1, so the loop does not run.
    if (points == nullptr)
        return;
    const int64_t begin = std::max<int64_t>(first, 0);
    const int64_t end = std::min<int64_t>(last, static_cast<int64_t>(points->length) - 1);
    Vector2* point = osk::ArrayElements<Vector2>(points);
    for (int64_t i = begin; i <= end; ++i)
    {
        // The offset is taken as a copy, so both old coordinates are read before the point is
        // overwritten. With pivot (1, 1) and 90 degrees, point (3, 1) has offset (2, 0), which
        // turns to (0, 2) and is stored as (1, 3).
        const Vector2 turned = turn(Vector2{point[i].x - pivot.x, point[i].y - pivot.y});
        point[i] = Vector2{pivot.x + turned.x, pivot.y + turned.y};
    }
}
} // namespace

osk::Array* PointRotation::RotateRange(osk::Array* points, int32_t first, int32_t last, Vector2 pivot, float degrees)
{
    const TevraEngine::Quaternion q = TevraEngine::Quaternion::Euler(0.0f, 0.0f, degrees);
    ForRange(points, first, last, pivot, [&](Vector2 v) {
        const Vector3 turned = TevraEngine::Quaternion::op_MultiplyPoint(q, Vector3{v.x, v.y, 0.0f});
        return Vector2{turned.x, turned.y};
    });
    return points;
}

osk::Array* PointRotation::RotateRangeTrig(osk::Array* points, int32_t first, int32_t last, Vector2 pivot,
                                           float degrees)
{
    const float radians = degrees * 0.017453292f;
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    ForRange(points, first, last, pivot, [&](Vector2 v) { return Vector2{v.x * c - v.y * s, v.x * s + v.y * c}; });
    return points;
}

OSK_DEFINE_CLASS(PointRotation, kGameImageName, kGameNamespace)
{
    OSK_METHOD(RotateRange, osk::Param("points", &PointArrayClass), "first", "last", "pivot", "degrees",
               osk::TypeIs(&PointArrayClass));
    OSK_METHOD(RotateRangeTrig, osk::Param("points", &PointArrayClass), "first", "last", "pivot", "degrees",
               osk::TypeIs(&PointArrayClass));
}
} // namespace Game
