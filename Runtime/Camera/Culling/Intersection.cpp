/*
 * Geometry helpers for culling: overlap tests between boxes, spheres and plane sets, box
 * transforms, ray and segment hits, polygon clipping, and points or bounding spheres of frusta.
 * Boxes come in two forms, centre with half-size and min with max, and a plane keeps the side
 * where its signed distance is not negative. The functions share no state; results go through
 * return values and out parameters. The longer ones build on the short ones: projected bounds run
 * from box faces through homogeneous clipping to the divide by w, a frustum's sphere falls back on
 * a circumsphere solved with determinants, and the clipped frustum is cut plane by plane with the
 * polygon clipper before its points are pushed along a direction.
 */
#include "Runtime/Camera/Culling/Intersection.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Compared with the dot product of a plane normal and an unnormalised direction, so the limit
// depends on length as well as angle: a segment shorter than this counts as parallel to a plane
// with a unit normal.
constexpr float kParallelEpsilon = 0.000001f;

inline Vector3f MinV(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
inline Vector3f MaxV(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// abs(R) * e with R the rotation's 3x3 matrix.
Vector3f RotateExtent(const Matrix3x3f& r, const Vector3f& e)
{
    // The absolute values add up the reach of all three box axes along one output axis, so the
    // result encloses the rotated box. A half-size of (1, 1, 1) turned 45 degrees about z becomes
    // about (1.414, 1.414, 1).
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = std::fabs(r.Get(i, 0)) * e.x + std::fabs(r.Get(i, 1)) * e.y + std::fabs(r.Get(i, 2)) * e.z;
    return out;
}

Vector3f Rotate(const Matrix3x3f& r, const Vector3f& v)
{
    Vector3f out;
    for (int i = 0; i < 3; ++i)
        out[i] = r.Get(i, 0) * v.x + r.Get(i, 1) * v.y + r.Get(i, 2) * v.z;
    return out;
}

// Determinant of the 4x4 whose row r is m[r][0..3], in double so that the circumsphere of small
// tetrahedra keeps its precision.
double Det4(const double m[4][4])
{
    // Expands along row 0. For each column, minor collects rows 1 to 3 without that column, in row
    // order, and the sign alternates starting with plus.
    double result = 0.0;
    for (int column = 0; column < 4; ++column)
    {
        double minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c != column)
                    minor[k++] = m[r][c];
        const double det = minor[0] * (minor[4] * minor[8] - minor[5] * minor[7]) -
                           minor[1] * (minor[3] * minor[8] - minor[5] * minor[6]) +
                           minor[2] * (minor[3] * minor[7] - minor[4] * minor[6]);
        result += ((column & 1) ? -1.0 : 1.0) * m[0][column] * det;
    }
    return result;
}

// A point after the matrix but before the divide by w. Straight edges stay straight here even
// where w is zero or negative, which is why clipping happens in this form.
struct Vector4Clip
{
    float x, y, z, w;
};

Vector4Clip LerpClip(const Vector4Clip& a, const Vector4Clip& b, float t)
{
    return Vector4Clip{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

// Keeps the part of a polygon where f(v) >= 0; returns the new vertex count.
template <typename Distance>
int ClipHomogeneous(const Vector4Clip* in, int count, Vector4Clip* out, int capacity, Distance distance)
{
    // Walks the closed loop edge by edge, writing the start vertex if it is kept and then the
    // crossing if the edge changes side, so the order round the polygon is preserved. The output
    // must be a different array from the input, and a count of zero returns zero.
    int written = 0;
    for (int i = 0; i < count; ++i)
    {
        const Vector4Clip& a = in[i];
        const Vector4Clip& b = in[(i + 1) % count];
        const float f0 = distance(a);
        const float f1 = distance(b);
        if (f0 >= 0.0f && written < capacity)
            out[written++] = a;
        // The two ends lie on different sides here, so f0 - f1 cannot be zero. With f0 = 1 and f1
        // = -3 the crossing is at t = 0.25.
        if ((f0 >= 0.0f) != (f1 >= 0.0f) && written < capacity)
            out[written++] = LerpClip(a, b, f0 / (f0 - f1));
    }
    return written;
}
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Strict comparison: boxes that only touch do not intersect. Centres 2 apart with half-sizes 1
    // and 1 give 2 < 2, false, while the inclusive variant accepts them. The negated form also
    // makes a NaN coordinate fail.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Touching faces count as overlap. The test looks for a gap, so a NaN coordinate finds none
    // and passes, unlike in the centre and half-size tests.
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i])
            return false;
    return true;
}

bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    // On failure out is left as it was. Boxes that only touch succeed and give a result with zero
    // thickness on that axis.
    if (!IntersectMinMaxAABB(a, b))
        return false;
    out.min = MaxV(a.min, b.min);
    out.max = MinV(a.max, b.max);
    return true;
}

bool IsAABBInsideAABB(const MinMaxAABB& inner, const MinMaxAABB& outer)
{
    for (int i = 0; i < 3; ++i)
        if (!(inner.min[i] >= outer.min[i] && inner.max[i] <= outer.max[i]))
            return false;
    return true;
}

bool IsPointInsideAABB(const MinMaxAABB& box, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
        if (!(p[i] >= box.min[i] && p[i] <= box.max[i]))
            return false;
    return true;
}

float SqrDistancePointAABB(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The distance past the face on this axis, or zero between the two faces, so a point
        // inside the box gives 0. For a half-size of 1 at the origin and the point (3, 0, 2) the
        // sum is 4 + 0 + 1 = 5.
        const float d = std::max(std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sum += d * d;
    }
    return sum;
}

void GetAABBCorners(const AABB& box, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        // The index is a bit pattern: bit 0 picks +x, bit 1 +y, bit 2 +z, so corner 5 is (+x, -y,
        // +z). This differs from the order of GetMinMaxAABBCorners.
        out[i] = Vector3f(c.x + ((i & 1) ? e.x : -e.x), c.y + ((i & 2) ? e.y : -e.y), c.z + ((i & 4) ? e.z : -e.z));
    }
}

void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& a = box.min;
    const Vector3f& b = box.max;
    // Goes round the min z face, then round the max z face in the same order, so corner k + 4 lies
    // across from corner k. ExtractFrustumCorners uses the same order.
    out[0] = Vector3f(a.x, a.y, a.z);
    out[1] = Vector3f(b.x, a.y, a.z);
    out[2] = Vector3f(b.x, b.y, a.z);
    out[3] = Vector3f(a.x, b.y, a.z);
    out[4] = Vector3f(a.x, a.y, b.z);
    out[5] = Vector3f(b.x, a.y, b.z);
    out[6] = Vector3f(b.x, b.y, b.z);
    out[7] = Vector3f(a.x, b.y, b.z);
}

void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    // Centre and half-size are both worked out before out is written, so box and out may be the
    // same object. The half-size uses absolute matrix entries, which makes the result enclose the
    // transformed box whatever the signs of rotation or scale.
    const Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(m.Get(i, 0)) * box.m_Extent.x + std::fabs(m.Get(i, 1)) * box.m_Extent.y +
                    std::fabs(m.Get(i, 2)) * box.m_Extent.z;
    out.m_Center = center;
    out.m_Extent = extent;
}

void TransformAABBByRotation(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const AABB in = box;
    out.m_Center = Rotate(r, in.m_Center) + position;
    out.m_Extent = RotateExtent(r, in.m_Extent);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    // The conjugate undoes the rotation only if the quaternion has unit length, and the position
    // has to come off before rotating. A round trip does not restore the box, as both ways enlarge
    // it: at 45 degrees about z, (1, 1, 1) becomes (1.414, 1.414, 1) and then (2, 2, 1).
    QuaternionToMatrix(Conjugate(rotation), r);
    const AABB in = box;
    out.m_Center = Rotate(r, in.m_Center - position);
    out.m_Extent = RotateExtent(r, in.m_Extent);
}

void TransformAABBByCorners(const AABB& box, const Matrix4x4f& matrix, AABB& out)
{
    // Sends all eight corners through the matrix and refits a box round them. For an affine matrix
    // this gives the same box as TransformAABB, apart from rounding, at a higher cost.
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds = MinMaxAABB::Empty();
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out.m_Center = (bounds.min + bounds.max) * 0.5f;
    out.m_Extent = (bounds.max - bounds.min) * 0.5f;
}

void TransformAABBToMinMax(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& out)
{
    Vector3f corners[8];
    GetMinMaxAABBCorners(box, corners);
    MinMaxAABB bounds = MinMaxAABB::Empty();
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(matrix.MultiplyPoint3(corner));
    out = bounds;
}

bool GetRendererLocalSpaceBounds(Renderer* renderer, AABB& out)
{
    // Cleared first, so a caller that ignores a false result reads a zero box at the origin.
    out = AABB(Vector3f::zero, Vector3f::zero);
    if (renderer == nullptr)
        return false;
    const AABB local = renderer->GetLocalAABB();
    // A half-size of exactly zero on all three axes is treated as having no bounds; a box that is
    // flat on only one or two axes goes on.
    if (local.m_Extent == Vector3f::zero)
        return false;
    const Transform* transform = renderer->QueryTransform();
    if (transform == nullptr)
        return false;
    // Read right to left: renderer space to world, then world to the transform's local space. The
    // product matters when the renderer's world matrix is not the transform's own; otherwise the
    // two cancel.
    const Matrix4x4f toLocal = transform->GetWorldToLocalMatrix() * renderer->GetWorldMatrix();
    TransformAABB(local, toLocal, out);
    return true;
}

bool GetGameObjectRendererLocalSpaceBounds(GameObject& gameObject, AABB& out)
{
    return GetRendererLocalSpaceBounds(gameObject.QueryComponent<Renderer>(), out);
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    // Strict, so a sphere that only touches the box misses it, and a radius of zero never hits,
    // even with the centre inside.
    return sphere.radius * sphere.radius > SqrDistancePointAABB(sphere.center, box);
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // Bit i selects planes[i], and the loop ends once no set bits remain. A mask of 37 (binary
    // 100101) tests planes 0, 2 and 5; a mask of 0 accepts the box without reading a plane.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) != 0 && !IntersectAABBPlanes(box, planes + i, 1))
            return false;
    return true;
}

int TransposePlanesToGroupsOfFour(const Plane* planes, int count, PlaneGroup* out)
{
    // The return value counts plane slots, not groups, and out must hold (count + 3) / 4 groups.
    // Six planes fill two groups and return 8; the grouped tests round their count up, so passing
    // them 6 or 8 does the same work.
    if (count <= 0)
        return 0;
    const int groups = (count + 3) / 4;
    for (int g = 0; g < groups; ++g)
    {
        for (int k = 0; k < 4; ++k)
        {
            // Spare slots repeat the last plane, which cannot change a test's result. With six
            // planes, slots 6 and 7 hold plane 5 again.
            const Plane& p = planes[std::min(g * 4 + k, count - 1)];
            out[g].nx[k] = p.normal.x;
            out[g].ny[k] = p.normal.y;
            out[g].nz[k] = p.normal.z;
            out[g].d[k] = p.distance;
        }
    }
    return groups * 4;
}

bool IntersectAABBPlanesSoA(const AABB& box, const PlaneGroup* groups, int count)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const int groupCount = (count + 3) / 4;
    for (int g = 0; g < groupCount; ++g)
    {
        const PlaneGroup& p = groups[g];
        bool outside = false;
        for (int k = 0; k < 4; ++k)
        {
            // dist is the centre's signed distance and reach is how far the box extends along the
            // normal. The box is rejected when even its furthest point is behind: a centre at -3
            // with reach 2 gives -1 and is out, a centre at -2 gives 0 and stays. Both terms scale
            // with the normal, so its length does not matter. A box outside the volume but not
            // fully behind a single plane still passes.
            const float dist = p.nx[k] * c.x + p.ny[k] * c.y + p.nz[k] * c.z + p.d[k];
            const float reach = std::fabs(p.nx[k]) * e.x + std::fabs(p.ny[k]) * e.y + std::fabs(p.nz[k]) * e.z;
            outside |= dist + reach < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
}

bool IntersectSpherePlanesSoA(const Sphere& sphere, const PlaneGroup* groups, int count)
{
    const Vector3f& c = sphere.center;
    const int groupCount = (count + 3) / 4;
    for (int g = 0; g < groupCount; ++g)
    {
        const PlaneGroup& p = groups[g];
        bool outside = false;
        // The radius is compared directly with the plane distance, so the normals must have unit
        // length here, unlike in the box test. A sphere just touching the plane from behind is
        // kept.
        for (int k = 0; k < 4; ++k)
            outside |= p.nx[k] * c.x + p.ny[k] * c.y + p.nz[k] * c.z + p.d[k] < -sphere.radius;
        if (outside)
            return false;
    }
    return true;
}

bool IntersectSphereTransformedAABB(const AABB& localBox, const Matrix4x4f& m, uint32_t transformFlags,
                                    const Sphere& sphere)
{
    const Vector3f axes[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
    const Vector3f t = m.GetPosition();
    const Vector3f& L = localBox.m_Center;
    const Vector3f& E = localBox.m_Extent;
    const float r = sphere.radius;
    // With this bit clear the axes are taken as perpendicular and equally long, so the sphere can
    // be moved into box space and tested there. Flags of 0 also mean unit length, which saves the
    // square root.
    if ((transformFlags & 2u) == 0)
    {
        const float s = transformFlags != 0 ? 1.0f / Magnitude(axes[0]) : 1.0f;
        const Vector3f rel = sphere.center - t;
        // Each dot product carries the scale twice, once from the axis and once from rel, hence s
        // * s. With scale 2 and the sphere 6 units along x, 12 * 0.25 gives the local position 3,
        // and a radius of 2 shrinks to 1.
        const Vector3f q = Vector3f(Dot(axes[0], rel), Dot(axes[1], rel), Dot(axes[2], rel)) * (s * s);
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float d = std::max(std::fabs(q[i] - L[i]) - E[i], 0.0f);
            sum += d * d;
        }
        return (s * r) * (s * r) > sum;
    }

    const Vector3f worldCenter = t + axes[0] * L.x + axes[1] * L.y + axes[2] * L.z;
    const Vector3f D = sphere.center - worldCenter;
    // Cheap early accept: the sphere contains the centre of the box, so no axes need measuring.
    if (SqrMagnitude(D) < r * r)
        return true;

    Vector3f unit[3];
    float lengths[3];
    for (int k = 0; k < 3; ++k)
    {
        lengths[k] = Magnitude(axes[k]);
        // An axis of zero length stays zero instead of being divided by its length.
        unit[k] = lengths[k] > 0.0f ? axes[k] / lengths[k] : axes[k];
    }
    const float largestDot = std::max(
        {std::fabs(Dot(unit[0], unit[1])), std::fabs(Dot(unit[0], unit[2])), std::fabs(Dot(unit[1], unit[2]))});
    // The axes are close enough to perpendicular to act as a frame: projecting D on each gives the
    // offset in box directions, and E times the axis length is the half-size in world units.
    if (largestDot <= 0.0001f)
    {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float d = std::max(std::fabs(Dot(D, unit[k])) - E[k] * lengths[k], 0.0f);
            sum += d * d;
        }
        return sum < r * r;
    }

    // Skewed axes: measure along the normals of the box's faces, the rows of the inverse.
    Matrix3x3f axisMatrix;
    // Stores each axis as a column, since the rows of the inverse are wanted below.
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            axisMatrix.Get(i, k) = axes[k][i];
    const float det = axisMatrix.GetDeterminant();
    float largest = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        Vector3f row(0.0f, 0.0f, 0.0f);
        // A zero determinant means the box is flattened and has no inverse. The row stays zero, no
        // gap is measured, and the answer is true for a positive radius.
        if (det != 0.0f)
        {
            // Row k of the inverse: the cross product of the other two columns over the determinant.
            row = Cross(axes[(k + 1) % 3], axes[(k + 2) % 3]) / det;
        }
        const float rowLength = Magnitude(row);
        const Vector3f axis = rowLength > 0.00001f ? row / rowLength : Vector3f::zero;
        // Distance from the centre to the face along its unit normal, which for a skewed box is
        // shorter than half the edge length.
        const float halfSize = E[k] * Dot(axes[k], axis);
        largest = std::max(largest, std::max(std::fabs(Dot(D, axis)) - halfSize, 0.0f));
    }
    // The largest gap over the three face normals never exceeds the true distance, so no touching
    // sphere is lost, but one near an edge or corner can be accepted although it misses.
    return largest < r;
}

bool IsSweptSphereInsideSphere(const Vector3f& p0, const Vector3f& p1, float a, const Sphere& sphere)
{
    const float r2 = sphere.radius * sphere.radius;
    const float a2 = a * a;
    return r2 > a2 + SqrMagnitude(sphere.center - p0) && r2 > a2 + SqrMagnitude(sphere.center - p1);
}

float SmallestPlaneViolation(const Vector3f& p, const Plane* planes, int count)
{
    float best = 0.0f;
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const float d = planes[i].GetDistanceToPoint(p);
        // Keeps the negative distance closest to zero. Distances of -5, 2 and -1 return 1; with no
        // plane violated, or no planes at all, the result is 0.
        if (d < 0.0f && (!found || d > best))
        {
            best = d;
            found = true;
        }
    }
    return found ? -best : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float denom = Dot(plane.normal, ray.direction);
    // Only rays heading against the normal count, so a plane is hit from its front side alone. For
    // the plane y = 2 facing up (distance -2), a ray from y = 5 going down gives (-5 + 2) / -1 =
    // 3.
    if (denom > 0.0f || std::fabs(denom) <= kParallelEpsilon)
        return false;
    outT = (-Dot(plane.normal, ray.origin) - plane.distance) / denom;
    // outT is measured in lengths of ray.direction, and it has already been written when a hit
    // behind or at the origin returns false.
    return outT > 0.0f;
}

float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& outIndex)
{
    float best = -1.0f;
    outIndex = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        // t is read only after a hit has set it. The strict comparison keeps the lower index on a
        // tie; without a hit the function returns -1 and the index stays -1.
        if (IntersectRayPlane(ray, planes[i], t) && (outIndex < 0 || t < best))
        {
            best = t;
            outIndex = i;
        }
    }
    return best;
}

bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& out)
{
    const Vector3f dir = b - a;
    const float denom = Dot(plane.normal, dir);
    if (std::fabs(denom) <= kParallelEpsilon)
        return false;
    // dir spans the whole segment, so t runs from 0 at a to 1 at b, with both ends included.
    // Unlike the ray test, crossings in either direction count.
    const float t = (-Dot(plane.normal, a) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    out = a + dir * t;
    return true;
}

Vector3f ClosestPointOnSegment2D(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    Vector3f dir = b - a;
    const float len = Magnitude(dir);
    if (len > 0.00001f)
        dir /= len;
    // dir has unit length, so t is a length along the segment and the clamp holds it between the
    // ends. For a segment too short to normalise, len is near zero and the result stays
    // practically at a.
    const float t = std::clamp(Dot(p - a, dir), 0.0f, len);
    return a + dir * t;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool ClipPolygonAgainstPlane(int count, const Vector3f* in, const Plane& plane, uint8_t& outCount, Vector3f* out,
                             uint8_t& capCount, Vector3f* cap)
{
    // Only outCount is reset. Crossings are appended after the capCount entries already in cap, so
    // the caller must set capCount before the first call. The out array must not be the input,
    // which is still being read.
    outCount = 0;
    if (count < 3)
        return false;
    int written = 0;
    for (int j = 0; j < count; ++j)
    {
        const Vector3f& a = in[j];
        const Vector3f& b = in[(j + 1) % count];
        const bool aBehind = plane.GetDistanceToPoint(a) < 0.0f;
        const bool bBehind = plane.GetDistanceToPoint(b) < 0.0f;
        Vector3f hit;
        if (!aBehind && !bBehind)
        {
            // Emits the end of each edge, so the output starts from vertex 1 but keeps the order
            // round the polygon. Vertices exactly on the plane count as in front. The limit of 255
            // keeps the counts within uint8_t.
            if (written < 255)
                out[written++] = b;
        }
        else if (!aBehind && bBehind)
        {
            if (IntersectSegmentPlane(a, b, plane, hit) && written < 255 && capCount < 255)
            {
                out[written++] = hit;
                cap[capCount++] = hit;
            }
        }
        else if (aBehind && !bBehind)
        {
            if (IntersectSegmentPlane(a, b, plane, hit) && written < 255 && capCount < 255)
            {
                // Entering the kept side: the crossing has to come before b to keep the order. A
                // square with two neighbouring corners behind the plane ends with two corners and
                // two crossings, and cap gains two points.
                out[written++] = hit;
                cap[capCount++] = hit;
            }
            if (written < 255)
                out[written++] = b;
        }
    }
    outCount = uint8_t(written);
    return written != 0;
}

void ExtractFrustumCorners(const Matrix4x4f& m, Vector3f out[8])
{
    static const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int k = 0; k < 8; ++k)
    {
        const float* s = kCorners[k];
        // m takes clip space back to the target space, so the corners of the -1 to 1 cube are
        // multiplied out and divided by w. The first four are the z = -1 face. A w near zero has
        // no finite point and gives the zero vector.
        const float w = m.Get(3, 3) + s[0] * m.Get(3, 0) + s[1] * m.Get(3, 1) + s[2] * m.Get(3, 2);
        if (std::fabs(w) > 0.0000001f)
        {
            for (int i = 0; i < 3; ++i)
                out[k][i] = (m.Get(i, 3) + s[0] * m.Get(i, 0) + s[1] * m.Get(i, 1) + s[2] * m.Get(i, 2)) / w;
        }
        else
            out[k] = Vector3f::zero;
    }
}

void SliceFrustumCorners(const Vector3f corners[8], Vector3f out[8], float nearT, float farT)
{
    Vector3f in[8];
    // Copied so that out may be the same array as corners: both results of a pair need the
    // original near and far points, and the first write would spoil the second.
    std::copy(corners, corners + 8, in);
    for (int k = 0; k < 4; ++k)
    {
        // nearT and farT are fractions of the way from near to far corner. With depths 1 and 101,
        // 0.1 and 0.5 give slices at 11 and 51.
        out[k] = Lerp(in[k], in[k + 4], nearT);
        out[k + 4] = Lerp(in[k], in[k + 4], farT);
    }
}

void CalculateSpotLightPyramid(const Matrix4x4f& m, Vector3f out[5], float range, float cotangent)
{
    const Vector3f t = m.GetPosition();
    const Vector3f X = m.GetAxisX();
    const Vector3f Y = m.GetAxisY();
    const Vector3f Z = m.GetAxisZ();
    // Half the width of the base at full range: range 10 and cotangent 2 give 5. out[0] is the
    // apex and the other four go round the base. The matrix axes are not normalised, so scale in m
    // also scales the pyramid.
    const float s = range / cotangent;
    const float xs[4] = {-s, s, s, -s};
    const float ys[4] = {-s, -s, s, s};
    out[0] = t;
    for (int k = 0; k < 4; ++k)
        out[k + 1] = t + X * xs[k] + Y * ys[k] + Z * range;
}

void CalculateFrustumBoundingSphere(const Vector3f corners[8], Vector3f& outCenter, float& outRadius)
{
    // Two near and two far corners stand for all eight, which relies on the frustum being
    // symmetric about its axis. Corners 5 and 7 are a diagonal of the far face.
    const Vector3f& A = corners[0];
    const Vector3f& B = corners[3];
    const Vector3f& C = corners[5];
    const Vector3f& D = corners[7];
    const auto holds = [](const Vector3f& center, float sqrRadius, const Vector3f& p, const Vector3f& q) {
        return SqrMagnitude(p - center) <= sqrRadius && SqrMagnitude(q - center) <= sqrRadius;
    };
    // First try the sphere with the far diagonal as its diameter; no smaller sphere can hold those
    // two corners. It is enough for wide, shallow frusta.
    Vector3f center = (C + D) * 0.5f;
    float sqrRadius = SqrMagnitude(D - C) * 0.25f;
    if (holds(center, sqrRadius, A, B))
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    center = (A + B) * 0.5f;
    sqrRadius = SqrMagnitude(B - A) * 0.25f;
    if (holds(center, sqrRadius, C, D))
    {
        outCenter = center;
        outRadius = std::sqrt(sqrRadius);
        return;
    }
    // Neither pair's sphere holds the rest, so the sphere passes through all four. Near corners
    // (±0.3, ±0.4, 1) and far corners (±3, ±4, 10) end here, with the centre at z = 6.875 and a
    // radius of about 5.9.
    const Vector3f points[4] = {A, B, C, D};
    CalculateCircumsphere(points, outCenter, outRadius);
}

void CalculateCircumsphere(const Vector3f p[4], Vector3f& outCenter, float& outRadius)
{
    double m[4][4];
    double sq[4];
    for (int i = 0; i < 4; ++i)
        sq[i] = double(p[i].x) * p[i].x + double(p[i].y) * p[i].y + double(p[i].z) * p[i].z;
    // Cramer's rule for the sphere equation: form 0 is the common denominator, forms 1 to 3
    // replace the x, y or z column with the squared lengths, and form 4 gives the constant term.
    // For (0,0,0), (2,0,0), (0,2,0) and (0,0,2) the centre is (1, 1, 1) and r2 is 3.
    const auto fill = [&](int form) {
        for (int i = 0; i < 4; ++i)
        {
            const double x = p[i].x, y = p[i].y, z = p[i].z;
            switch (form)
            {
            case 0: m[i][0] = x, m[i][1] = y, m[i][2] = z, m[i][3] = 1.0; break;
            case 1: m[i][0] = sq[i], m[i][1] = y, m[i][2] = z, m[i][3] = 1.0; break;
            case 2: m[i][0] = x, m[i][1] = sq[i], m[i][2] = z, m[i][3] = 1.0; break;
            case 3: m[i][0] = x, m[i][1] = y, m[i][2] = sq[i], m[i][3] = 1.0; break;
            default: m[i][0] = sq[i], m[i][1] = x, m[i][2] = y, m[i][3] = z; break;
            }
        }
        return Det4(m);
    };
    // Six times the signed volume of the tetrahedron, so zero means the points are coplanar. Its
    // sign depends on their order and cancels in the divisions.
    const double a = fill(0);
    if (a != 0.0)
    {
        const double cx = fill(1) * 0.5 / a;
        const double cy = fill(2) * 0.5 / a;
        const double cz = fill(3) * 0.5 / a;
        const double c = fill(4);
        const double r2 = cx * cx + cy * cy + cz * cz - c / a;
        const Vector3f center{static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)};
        const float radius = float(std::sqrt(std::max(r2, 0.0)));
        // Nearly coplanar points can push the centre beyond float range; those take the fallback
        // below as well.
        if (IsFinite(center) && std::isfinite(radius))
        {
            outCenter = center;
            outRadius = radius;
            return;
        }
    }
    // Coplanar points: no sphere passes through all four; hold them instead.
    MinMaxAABB bounds = MinMaxAABB::Empty();
    for (int i = 0; i < 4; ++i)
        bounds.Encapsulate(p[i]);
    // The centre of the box round the points, with the distance to the furthest one as radius: it
    // holds all four but need not be the smallest such sphere.
    const Vector3f center = (bounds.min + bounds.max) * 0.5f;
    float sqrRadius = 0.0f;
    for (int i = 0; i < 4; ++i)
        sqrRadius = std::max(sqrRadius, SqrMagnitude(p[i] - center));
    outCenter = center;
    outRadius = std::sqrt(sqrRadius);
}

MinMaxAABB CalculateProjectedPolygonBounds(const uint8_t* vertexCounts, int polygonCount, const Vector3f* vertices,
                                           const Matrix4x4f& m)
{
    // A polygon of n vertices gains at most one vertex per clip plane.
    constexpr int kMaxVertices = 256 + 2;
    Vector4Clip a[kMaxVertices];
    Vector4Clip b[kMaxVertices];
    MinMaxAABB bounds = MinMaxAABB::Empty();
    bool any = false;
    const Vector3f* v = vertices;
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        const int count = vertexCounts[polygon];
        for (int i = 0; i < count; ++i)
        {
            const Vector3f& p = v[i];
            a[i] = Vector4Clip{m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                               m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                               m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                               m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3)};
        }
        v += count;
        // Clipping comes before the divide, because a vertex behind the eye has a negative w and
        // would land mirrored on the wrong side. First w >= 0, then z >= -w, the near plane of a
        // -1 to 1 depth range.
        int n = ClipHomogeneous(a, count, b, kMaxVertices, [](const Vector4Clip& c) { return c.w; });
        n = ClipHomogeneous(b, n, a, kMaxVertices, [](const Vector4Clip& c) { return c.z + c.w; });
        for (int i = 0; i < n; ++i)
        {
            if (a[i].w <= 0.0f)
                continue; // on the eye plane itself: no finite projection
            bounds.Encapsulate(Vector3f(a[i].x / a[i].w, a[i].y / a[i].w, a[i].z / a[i].w));
            any = true;
        }
    }
    if (!any)
        return MinMaxAABB::Empty();
    // Bounds wholly beyond one side of the clip cube become empty. This must precede the clamp,
    // which would otherwise turn them into a box with min above max or one stuck to the border.
    for (int i = 0; i < 3; ++i)
        if (bounds.min[i] > 1.0f || bounds.max[i] < -1.0f)
            return MinMaxAABB::Empty();
    for (int i = 0; i < 3; ++i)
    {
        bounds.min[i] = std::max(bounds.min[i], -1.0f);
        bounds.max[i] = std::min(bounds.max[i], 1.0f);
    }
    return bounds;
}

void CalculateBoxFacePolygons(const Vector3f& min, const Vector3f& max, Vector3f vertices[24], uint8_t vertexCounts[6])
{
    Vector3f corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Vector3f((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    // Corner indices use bit 0 for x, bit 1 for y and bit 2 for z. Each face goes round its edge,
    // as the clippers need, with a winding whose cross product points into the box.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
            vertices[f * 4 + k] = corners[kFaces[f][k]];
        vertexCounts[f] = 4;
    }
}

MinMaxAABB CalculateProjectedBoxBounds(const Vector3f& min, const Vector3f& max, const Matrix4x4f& matrix)
{
    Vector3f vertices[24];
    uint8_t vertexCounts[6];
    // Whole faces are projected, not just corners, since a box cut by the near plane gets its
    // extremes from points along its edges.
    CalculateBoxFacePolygons(min, max, vertices, vertexCounts);
    return CalculateProjectedPolygonBounds(vertexCounts, 6, vertices, matrix);
}

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& outPoints)
{
    // Six faces of at most 4 + 6 vertices each, and up to five caps.
    constexpr int kMaxFaces = 11;
    constexpr int kMaxFaceVertices = 32;
    Vector3f faces[kMaxFaces][kMaxFaceVertices];
    int faceCounts[kMaxFaces];
    int faceCount = 6;
    static const int kFaceCorners[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                           {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    for (int f = 0; f < 6; ++f)
    {
        for (int k = 0; k < 4; ++k)
            faces[f][k] = corners[kFaceCorners[f][k]];
        faceCounts[f] = 4;
    }
    // Each plane faces into the box: with min.y = -2 the first has distance 2, so a point at y =
    // -3 measures -1 and is cut off.
    const Plane boxPlanes[6] = {Plane(0, 1, 0, -box.min.y), Plane(0, -1, 0, box.max.y), Plane(1, 0, 0, -box.min.x),
                                Plane(-1, 0, 0, box.max.x), Plane(0, 0, 1, -box.min.z), Plane(0, 0, -1, box.max.z)};
    for (int planeIndex = 0; planeIndex < 6; ++planeIndex)
    {
        Vector3f cap[kMaxFaceVertices * 2];
        uint8_t capCount = 0;
        int kept = 0;
        for (int f = 0; f < faceCount; ++f)
        {
            Vector3f clipped[kMaxFaceVertices * 2];
            uint8_t clippedCount = 0;
            uint8_t faceCapCount = 0;
            Vector3f faceCap[kMaxFaceVertices];
            if (!ClipPolygonAgainstPlane(faceCounts[f], faces[f], boxPlanes[planeIndex], clippedCount, clipped,
                                         faceCapCount, faceCap))
                continue;
            const int n = std::min<int>(clippedCount, kMaxFaceVertices);
            // Surviving faces are packed to the front in place. kept never passes f, so no unread
            // face is overwritten.
            std::copy(clipped, clipped + n, faces[kept]);
            faceCounts[kept] = n;
            ++kept;
            for (int i = 0; i < faceCapCount && capCount < kMaxFaceVertices * 2; ++i)
                cap[capCount++] = faceCap[i];
        }
        faceCount = kept;
        // The cap closes the hole this plane cut, so that later planes have a face to clip there.
        // The sixth needs none: no plane follows, and its points are already vertices of the
        // clipped faces.
        if (planeIndex < 5 && capCount >= 3 && faceCount < kMaxFaces)
        {
            const int n = std::min<int>(capCount, kMaxFaceVertices);
            std::copy(cap, cap + n, faces[faceCount]);
            faceCounts[faceCount] = n;
            ++faceCount;
        }
    }
    if (faceCount == 0)
        return;
    size_t vertexCount = 0;
    for (int f = 0; f < faceCount; ++f)
        vertexCount += size_t(faceCounts[f]);
    outPoints.reserve(outPoints.size() + vertexCount * 2);
    // Points are extended against the given direction, up to where they leave the box. Results are
    // appended to outPoints, and vertices shared by faces appear repeatedly.
    const Vector3f ray = -direction;
    for (int f = 0; f < faceCount; ++f)
    {
        for (int i = 0; i < faceCounts[f]; ++i)
        {
            const Vector3f& p = faces[f][i];
            outPoints.push_back(p);
            float tMin = 0.0f;
            float tMax = 1e30f;
            bool hit = true;
            for (int axis = 2; axis >= 0 && hit; --axis)
            {
                // Parallel to this pair of box sides: no division, the point just has to lie
                // between them.
                if (std::fabs(ray[axis]) <= 1e-10f)
                {
                    hit = p[axis] >= box.min[axis] && p[axis] <= box.max[axis];
                    continue;
                }
                float t0 = (box.min[axis] - p[axis]) / ray[axis];
                float t1 = (box.max[axis] - p[axis]) / ray[axis];
                if (t0 > t1)
                    std::swap(t0, t1);
                tMin = std::max(tMin, t0);
                tMax = std::min(tMax, t1);
                hit = tMin <= tMax;
            }
            // tMax is where the ray leaves the box. With ray (0, 1, 0), a point at y = 1 and a box
            // from y = -4 to 6, t0 = -5 and t1 = 5, so the second point lies at y = 6.
            if (hit)
                outPoints.push_back(p + ray * tMax);
        }
    }
}
