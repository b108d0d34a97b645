/*
 * Turns a parameter t, normally 0 to 1, into a position or direction on a curve whose formula
 * depends on the current number of points. Evaluate and GetTangent branch on the same counts and
 * leave four or more points to SplineSegment, which picks the four in play. The array is shared
 * with whoever supplied it, so changed elements show in the next call. GetLength measures the
 * straight lines between points, GetSampledLength the curve itself.
 */
#include "Game/Interface/Meshes/PathCurve.h"
#include <cmath>
#include "Game/Battle/Commanders/IntConversion.h"
#include "Game/Battle/Commanders/NavUtility.h"
#include "Game/Units/Common/GameImage.h"

namespace Game
{
namespace te = TevraEngine;
using te::Vector3;

namespace
{
osk::Class* Vector3ArrayClass()
{
    return osk::GetArrayClass(Vector3::GetClass(), 1);
}

Vector3 Add(Vector3 a, Vector3 b)
{
    return Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector3 Scale(Vector3 v, float s)
{
    return Vector3{v.x * s, v.y * s, v.z * s};
}

// The spline segment of parameter t: the four points that shape it and the position u within it.
struct Segment
{
    Vector3 p0, p1, p2, p3;
    float u;
};

// Maps t to one of n - 3 segments, so n must be at least 4. With n = 6 and t = 0.5, x is 1.5, k is
// 1 and u is 0.5: the middle of the segment from p[2] to p[3].
Segment SplineSegment(const Vector3* p, int64_t n, float t)
{
    const float x = static_cast<float>(n - 3) * t;
    // Guarded: a parameter far outside 0..1 (or not a number) must not overflow the index.
    int64_t k = TruncateToInt(std::floor(x));
    // At t = 1, x is n - 3, one past the last segment. Pulling k back to n - 4 makes u 1, the end
    // of that segment, and keeps p[k + 3] inside the array.
    if (k > n - 4)
        k = n - 4;
    // A parameter below 0 extrapolates the first segment instead of reading before the array.
    if (k < 0)
        k = 0;
    return Segment{p[k], p[k + 1], p[k + 2], p[k + 3], x - static_cast<float>(k)};
}
} // namespace

void PathCurve::Ctor()
{
    points = osk::NewArray(Vector3::GetClass(), 0);
}

void PathCurve::CtorWithPoints(osk::Array* curvePoints)
{
    points = curvePoints;
}

PathCurve* PathCurve::New(osk::Array* curvePoints)
{
    auto* curve = static_cast<PathCurve*>(osk::AllocateObject(GetClass()));
    curve->CtorWithPoints(curvePoints);
    return curve;
}

osk::Array* PathCurve::GetPoints()
{
    return points;
}

void PathCurve::SetPoints(osk::Array* curvePoints)
{
    points = curvePoints;
}

float PathCurve::GetLength()
{
    if (points == nullptr || points->length < 2)
        return 0.0f;
    const Vector3* p = osk::ArrayElements<Vector3>(points);
    float length = 0.0f;
    for (uint64_t i = 1; i < points->length; ++i)
        length += Vector3::Distance(p[i - 1], p[i]);
    return length;
}

Vector3 PathCurve::Evaluate(float t)
{
    if (points == nullptr || points->length == 0)
        return Vector3{0.0f, 0.0f, 0.0f};
    const Vector3* p = osk::ArrayElements<Vector3>(points);
    const int64_t n = static_cast<int64_t>(points->length);
    if (n == 1)
        return p[0];
    if (n == 2)
        return NavUtility::LerpClamped(p[0], p[1], t);
    if (n == 3)
    {
        // Unlike the two-point case, t is not clamped here. At t = 0.5 the weights are 0.25, 0.5
        // and 0.25, so p[1] pulls the curve towards it.
        const float a = 1.0f - t;
        return Add(Add(Scale(p[0], a * a), Scale(p[1], 2.0f * a * t)), Scale(p[2], t * t));
    }
    const Segment s = SplineSegment(p, n, t);
    const float u = s.u, u2 = u * u, u3 = u2 * u;
    auto axis = [&](float a0, float a1, float a2, float a3) {
        // Gives a1 at u = 0 and a2 at u = 1, so neighbouring segments meet at their shared point;
        // a0 and a3 shape the bend.
        return 0.5f * ((-a0 + 3.0f * a1 - 3.0f * a2 + a3) * u3 + (2.0f * a0 - 5.0f * a1 + 4.0f * a2 - a3) * u2 +
                       (-a0 + a2) * u + 2.0f * a1);
    };
    return Vector3{axis(s.p0.x, s.p1.x, s.p2.x, s.p3.x), axis(s.p0.y, s.p1.y, s.p2.y, s.p3.y),
                   axis(s.p0.z, s.p1.z, s.p2.z, s.p3.z)};
}

Vector3 PathCurve::GetTangent(float t)
{
    if (points == nullptr || points->length < 2)
        return Vector3{0.0f, 0.0f, 0.0f};
    const Vector3* p = osk::ArrayElements<Vector3>(points);
    const int64_t n = static_cast<int64_t>(points->length);
    if (n == 2)
        return Vector3::op_Subtraction(p[1], p[0]);
    if (n == 3)
    {
        const Vector3 bend = Add(Add(p[0], Scale(p[1], -2.0f)), p[2]);
        return Add(Scale(bend, 2.0f * t), Scale(Vector3::op_Subtraction(p[1], p[0]), 2.0f));
    }
    const Segment s = SplineSegment(p, n, t);
    const float u = s.u, u2 = u * u;
    auto axis = [&](float a0, float a1, float a2, float a3) {
        // The derivative by u of the cubic in Evaluate, not normalised; the two formulas must
        // change together.
        return 1.5f * (-a0 + 3.0f * a1 - 3.0f * a2 + a3) * u2 + (2.0f * a0 - 5.0f * a1 + 4.0f * a2 - a3) * u +
               0.5f * (a2 - a0);
    };
    return Vector3{axis(s.p0.x, s.p1.x, s.p2.x, s.p3.x), axis(s.p0.y, s.p1.y, s.p2.y, s.p3.y),
                   axis(s.p0.z, s.p1.z, s.p2.z, s.p3.z)};
}

float PathCurve::GetSampledLength(float stepSize)
{
    // A step that is not positive (or not a number) would never reach the end.
    if (!(stepSize > 0.0f))
        return 0.0f;
    const float samples = 1.0f / stepSize;
    Vector3 previous = Evaluate(0.0f);
    float length = 0.0f;
    // Each t is k times the step, not a running sum, so rounding errors do not pile up. A step of
    // 0.25 gives 4 samples and k from 1 to 3, ending at t = 0.75.
    for (int64_t k = 1; static_cast<float>(k) < samples; ++k)
    {
        const Vector3 next = Evaluate(static_cast<float>(k) * stepSize);
        length += Vector3::Distance(previous, next);
        previous = next;
    }
    return length;
}

OSK_DEFINE_CLASS(PathCurve, kGameImageName, kGameNamespace)
{
    OSK_FIELD(points, osk::TypeIs(&Vector3ArrayClass));
    OSK_METHOD_NAMED(".ctor", Ctor);
    OSK_METHOD_NAMED(".ctor", CtorWithPoints, "curvePoints");
    OSK_METHOD(New, "curvePoints");
    OSK_METHOD(GetPoints);
    OSK_METHOD(SetPoints, "curvePoints");
    OSK_METHOD(GetLength);
    OSK_METHOD(Evaluate, "t");
    OSK_METHOD(GetTangent, "t");
    OSK_METHOD(GetSampledLength, "stepSize");
}
} // namespace Game
