/*
 * Answers distance questions for the battle logic, either directly from coordinates or by a path
 * query over the navigation mesh, and adds small numeric helpers. A sampled path query first snaps
 * both ends to the mesh, then calculates the path into the one shared path object, and finally
 * sums the distances between its corners. The next query overwrites that object, so its result has
 * to be read before another begins. The helpers that turn floats into ints go through
 * TruncateToInt, which gives defined results for non-finite and oversized values.
 */
#include "Game/Battle/Commanders/NavUtility.h"
#include <cmath>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Units/Common/GameImage.h"
#include "Platform/ScriptRuntime/Collector.h"
#include "ScriptApi/AIModule/NavMesh.h"
#include "ScriptApi/AIModule/NavMeshHit.h"

namespace Game
{
using TevraEngine::Vector2;
using TevraEngine::Vector3;

namespace
{
osk::Class* VectorArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}
} // namespace

TevraEngine::AI::NavMeshPath* NavUtility::sharedPath = nullptr;

namespace
{
TevraEngine::AI::NavMeshPath* SharedPath()
{
    // The check and the creation are not locked, so two threads must not make the first query
    // together.
    if (NavUtility::sharedPath == nullptr)
    {
        auto* path = static_cast<TevraEngine::AI::NavMeshPath*>(osk::AllocateObject(TevraEngine::AI::NavMeshPath::GetClass()));
        TevraEngine::AI::NavMeshPath::Ctor(path);
        osk::StoreReference(&NavUtility::sharedPath, path);
    }
    return NavUtility::sharedPath;
}
} // namespace

Vector3 NavUtility::SamplePositionOrSelf(Vector3 position, float maxDistance, int32_t areaMask)
{
    TevraEngine::AI::NavMeshHit hit{};
    // A failed sample leaves nothing useful in hit, so the caller gets its own position back and
    // can go on without a separate test.
    if (TevraEngine::AI::NavMesh::SamplePosition(position, hit, maxDistance, areaMask))
        return TevraEngine::AI::NavMeshHit::get_hitPosition(&hit);
    return position;
}

float NavUtility::PathLength(Vector3 from, Vector3 to, int32_t areaMask)
{
    TevraEngine::AI::NavMeshPath* path = SharedPath();
    if (!TevraEngine::AI::NavMesh::CalculatePath(from, to, areaMask, path))
        return -1.0f;
    // A calculated path may still end short of its target. Its corners would then add up to too
    // small a length, so it is reported as -1 like no path at all.
    if (TevraEngine::AI::NavMeshPath::get_status(path) != TevraEngine::AI::NavMeshPathStatus::PathComplete)
        return -1.0f;
    return CornersLength(TevraEngine::AI::NavMeshPath::get_corners(path));
}

float NavUtility::PathLengthSampled(Vector3 from, Vector3 to, float sampleDistance, int32_t areaMask)
{
    return PathLength(SamplePositionOrSelf(from, sampleDistance, areaMask),
                      SamplePositionOrSelf(to, sampleDistance, areaMask), areaMask);
}

bool NavUtility::IsWithinDistance(Vector3 a, Vector3 b, float radius)
{
    // Squaring drops the sign of the radius, so -5 tests the same as 5.
    return Vector3::op_Subtraction(a, b).get_sqrMagnitude() < radius * radius;
}

bool NavUtility::IsFartherThan(Vector3 a, Vector3 b, float radius)
{
    return Vector3::op_Subtraction(a, b).get_sqrMagnitude() > radius * radius;
}

bool NavUtility::WithinSquareXZ(Vector3 a, Vector3 b, float half)
{
    const Vector3 d = Vector3::op_Subtraction(a, b);
    // The corners of the square count as inside: with half 5, an offset of (4, 100, 4) passes
    // although it is about 5.7 away horizontally.
    return std::fabs(d.x) < half && std::fabs(d.z) < half;
}

bool NavUtility::OutsideSquareXZ(Vector3 a, Vector3 b, float half)
{
    const Vector3 d = Vector3::op_Subtraction(a, b);
    return std::fabs(d.x) > half || std::fabs(d.z) > half;
}

float NavUtility::CornersLength(osk::Array* corners)
{
    float length = 0.0f;
    if (corners == nullptr)
        return length;
    const Vector3* points = osk::ArrayElements<Vector3>(corners);
    // The bound is written as i + 1 because length is unsigned: length - 1 would wrap around for
    // an empty array.
    for (uint64_t i = 0; i + 1 < corners->length; ++i)
        length += Vector3::Distance(points[i], points[i + 1]);
    return length;
}

float NavUtility::LerpClamped(float a, float b, float t)
{
    // The early returns give the exact end values without rounding. Between them, a = 10, b = 20
    // and t = 0.25 give 12.5.
    if (t < 0.0f)
        return a;
    if (t > 1.0f)
        return b;
    return a + (b - a) * t;
}

Vector2 NavUtility::LerpClamped(Vector2 a, Vector2 b, float t)
{
    return Vector2{LerpClamped(a.x, b.x, t), LerpClamped(a.y, b.y, t)};
}

Vector3 NavUtility::LerpClamped(Vector3 a, Vector3 b, float t)
{
    return Vector3{LerpClamped(a.x, b.x, t), LerpClamped(a.y, b.y, t), LerpClamped(a.z, b.z, t)};
}

int32_t NavUtility::RoundHalfUp(float x)
{
    // 2.4 becomes 2.9 and gives 2, while 2.5 becomes 3.0 and gives 3.
    return TruncateToInt(x + 0.5f);
}

float NavUtility::Quantize(float x, float steps)
{
    // With steps 10, 1.37 becomes 13.7, then 13, then 1.3. A steps value of 0 would divide 0 by 0
    // and give NaN, and a product beyond the int range is capped there before the division.
    return static_cast<float>(TruncateToInt(x * steps)) / steps;
}

Vector3 NavUtility::Quantize(Vector3 v, float steps)
{
    Vector3 result = Vector3{0.0f, 0.0f, 0.0f};
    result.x = Quantize(v.x, steps);
    result.y = Quantize(v.y, steps);
    result.z = Quantize(v.z, steps);
    return result;
}

Vector3 NavUtility::ZeroMaskedAxes(Vector3 v, Vector3 mask)
{
    // A mask of (1, 0.5, -1) turns (3, 4, 5) into (0, 4, 0), since 0.5 truncates to 0 and keeps
    // its component.
    return Vector3{TruncateToInt(mask.x) != 0 ? 0.0f : v.x, TruncateToInt(mask.y) != 0 ? 0.0f : v.y,
                   TruncateToInt(mask.z) != 0 ? 0.0f : v.z};
}

Vector3 NavUtility::RayPointAtHeight(TevraEngine::Ray ray, float y)
{
    const Vector3 origin = ray.m_Origin;
    const Vector3 direction = ray.m_Direction;
    // From origin (0, 10, 0) with direction (1, -2, 0), height 0 gives k = 5 and the point (5, 0,
    // 0). A negative k is accepted too, so the point may lie behind the origin.
    const float k = (y - origin.y) / direction.y;
    // A level direction divides by 0, giving infinity or, when the origin is already at height y,
    // NaN; this one test catches both.
    if (!std::isfinite(k))
        return Vector3{origin.x, y, origin.z};
    return Vector3{origin.x + k * direction.x, y, origin.z + k * direction.z};
}

float NavUtility::Abs(float value)
{
    return std::fabs(value);
}

int32_t NavUtility::Abs(int32_t value)
{
    // The one int without a positive counterpart saturates instead of overflowing.
    if (value == INT32_MIN)
        return INT32_MAX;
    return value < 0 ? -value : value;
}

OSK_DEFINE_CLASS(NavUtility, kGameImageName, kGameNamespace)
{
    d.StaticClass();
    OSK_FIELD(sharedPath, osk::kPrivate);
    OSK_METHOD(SamplePositionOrSelf, "position", "maxDistance", "areaMask");
    OSK_METHOD(PathLength, "from", "to", "areaMask");
    OSK_METHOD(PathLengthSampled, "from", "to", "sampleDistance", "areaMask");
    OSK_METHOD(IsWithinDistance, "a", "b", "radius");
    OSK_METHOD(IsFartherThan, "a", "b", "radius");
    OSK_METHOD(WithinSquareXZ, "a", "b", "half");
    OSK_METHOD(OutsideSquareXZ, "a", "b", "half");
    OSK_METHOD(CornersLength, osk::Param("corners", &VectorArrayClass));
    // The function pointer type selects which of the overloads sharing a name is registered.
    OSK_OVERLOAD(LerpClamped, float (*)(float, float, float), "a", "b", "t");
    OSK_OVERLOAD(LerpClamped, Vector2 (*)(Vector2, Vector2, float), "a", "b", "t");
    OSK_OVERLOAD(LerpClamped, Vector3 (*)(Vector3, Vector3, float), "a", "b", "t");
    OSK_METHOD(RoundHalfUp, "x");
    OSK_OVERLOAD(Quantize, float (*)(float, float), "x", "steps");
    OSK_OVERLOAD(Quantize, Vector3 (*)(Vector3, float), "v", "steps");
    OSK_METHOD(ZeroMaskedAxes, "v", "mask");
    OSK_METHOD(RayPointAtHeight, "ray", "y");
    OSK_OVERLOAD(Abs, float (*)(float), "value");
    OSK_OVERLOAD(Abs, int32_t (*)(int32_t), "value");
}
} // namespace Game
