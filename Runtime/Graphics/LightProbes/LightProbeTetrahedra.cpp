/*
 * Finds the light probe cell around a position, and the weights for blending its probes, by
 * walking from cell to cell. The walk starts at the caller's cell index and crosses the face with
 * the smallest weight until no weight is negative, so passing the last result back in keeps it
 * short. Cells with four probes get their weights from a matrix. Cells outside the hull have three
 * probes and a negative fourth index; for them the hull face is moved along its probes' normals
 * until it passes through the position, which takes the root of a cubic or quadratic.
 */
#include "Runtime/Graphics/LightProbes/LightProbeTetrahedra.h"
#include <cmath>

namespace
{
Vector3f ProbePosition(const LightProbeTetrahedraView& probes, int32_t index)
{
    return index >= 0 && index < probes.positionCount ? probes.positions[index] : Vector3f(0, 0, 0);
}

Vector3f HullNormal(const LightProbeTetrahedraView& probes, int32_t index)
{
    return index >= 0 && index < probes.positionCount && probes.hullNormals != nullptr ? probes.hullNormals[index]
                                                                                        : Vector3f(0, 0, 0);
}

// The smallest non-negative root of t^3 + h t^2 + l t + e, or the largest root when none is
// non-negative; a single real root when there is only one.
double SolveCubic(double h, double l, double e)
{
    // Substituting t = x - o removes the squared term and leaves x^3 + 3px + 2q = 0. The sign of d
    // then tells one real root (positive) from three.
    const double o = h / 3.0;
    const double p = l / 3.0 - o * o;
    const double q = o * o * o - o * l / 2.0 + e / 2.0;
    const double d = p * p * p + q * q;
    if (d > 0.0)
    {
        const double s = std::cbrt(std::sqrt(d) - q);
        return s != 0.0 ? s - o - p / s : -o;
    }
    const double r = std::sqrt(-p * p * p);
    if (r == 0.0)
        return -o; // a triple root
    double c = -q / r;
    // Rounding can push the ratio slightly past ±1, where acos returns NaN.
    c = c < -1.0 ? -1.0 : c > 1.0 ? 1.0 : c;
    const double phi = std::acos(c);
    const double cubeRoot = std::cbrt(r);
    const double k = cubeRoot - p / cubeRoot;
    const double roots[3] = {k * std::cos(phi / 3.0) - o, k * std::cos((phi + 6.2831854820251465) / 3.0) - o,
                             k * std::cos((phi + 12.566370964050293) / 3.0) - o};
    // Starting from the largest root leaves it as the answer when all are negative. For t^3 - 7t +
    // 6 the roots are 1, 2 and -3: the choice starts at 2 and ends at 1.
    double choice = roots[0] > roots[1] ? roots[0] : roots[1];
    choice = choice > roots[2] ? choice : roots[2];
    for (double root : roots)
    {
        if (root >= 0.0 && root < choice)
            choice = root;
    }
    return choice;
}

double SolveQuadratic(double h, double l, double e)
{
    // With almost no squared term the equation is solved as a linear one, which avoids dividing by
    // nearly zero.
    if (std::fabs(h) < 1e-5)
        return std::fabs(l) > 1e-5 ? -e / l : 0.0;
    const double disc = l * l - 4.0 * h * e;
    if (disc < 0.0)
        return 0.0;
    return (std::sqrt(disc) - l) / (2.0 * h);
}

void OuterCellWeights(const LightProbeTetrahedraView& probes, const LightProbeTetrahedron& cell, const Vector3f& p,
                      float w[4])
{
    const Vector3f a = ProbePosition(probes, cell.indices[0]);
    const Vector3f b = ProbePosition(probes, cell.indices[1]);
    const Vector3f c = ProbePosition(probes, cell.indices[2]);
    if (Dot(p - a, Cross(c - a, b - a)) < 0.0f)
    {
        // Inside the hull: the smallest weight leads back through the hull face.
        w[0] = w[1] = w[2] = 0.0f;
        w[3] = -1.0f;
        return;
    }
    // The nine matrix entries and three constants give the polynomial's coefficients as linear
    // functions of the position; the cubic's leading coefficient is 1.
    const float* f = cell.matrix;
    const double h = f[9] + Dot(p, Vector3f(f[0], f[3], f[6]));
    const double l = f[10] + Dot(p, Vector3f(f[1], f[4], f[7]));
    const double e = f[11] + Dot(p, Vector3f(f[2], f[5], f[8]));
    const float t = static_cast<float>(cell.indices[3] == -1 ? SolveCubic(h, l, e) : SolveQuadratic(h, l, e));

    const Vector3f a2 = a + HullNormal(probes, cell.indices[0]) * t;
    const Vector3f b2 = b + HullNormal(probes, cell.indices[1]) * t;
    const Vector3f c2 = c + HullNormal(probes, cell.indices[2]) * t;
    // Barycentric coordinates in the coordinate plane the moved triangle faces most.
    const Vector3f n = Cross(b2 - a2, c2 - a2);
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Drops the axis with the largest normal component, so that the projected triangle keeps as
    // much area as possible. A normal of (0, 0, 1) gives x and y.
    const int u = ax >= ay && ax >= az ? 1 : 0;
    const int v = ax >= ay && ax >= az ? 2 : (ay >= az ? 2 : 1);
    auto coord = [](const Vector3f& x, int axis) { return axis == 0 ? x.x : axis == 1 ? x.y : x.z; };
    auto area = [&](const Vector3f& p0, const Vector3f& p1, const Vector3f& p2)
    {
        // Twice the signed area; the factor and the sign cancel in the divisions below.
        return (coord(p1, u) - coord(p0, u)) * (coord(p2, v) - coord(p0, v)) -
               (coord(p2, u) - coord(p0, u)) * (coord(p1, v) - coord(p0, v));
    };
    const float whole = area(a2, b2, c2);
    if (whole == 0.0f)
    {
        w[0] = w[1] = w[2] = 1.0f / 3.0f; // a collapsed cell: no better answer than its centre
    }
    else
    {
        w[0] = area(p, b2, c2) / whole;
        w[1] = area(a2, p, c2) / whole;
        w[2] = 1.0f - w[0] - w[1];
    }
    w[3] = 0.0f;
}
} // namespace

void FindLightProbeTetrahedron(const LightProbeTetrahedraView& probes, const Vector3f& position,
                               int32_t& inOutTetrahedron, float outWeights[4])
{
    if (probes.tetrahedronCount <= 0 || probes.tetrahedra == nullptr)
    {
        outWeights[0] = outWeights[1] = outWeights[2] = outWeights[3] = 0.0f;
        inOutTetrahedron = -1;
        return;
    }
    if (inOutTetrahedron < 0 || inOutTetrahedron >= probes.tetrahedronCount)
        inOutTetrahedron = 0;
    int32_t previous = -1, beforePrevious = -1;
    for (int32_t step = 0; step < probes.tetrahedronCount; ++step)
    {
        const int32_t current = inOutTetrahedron;
        const LightProbeTetrahedron& cell = probes.tetrahedra[current];
        float w[4];
        if (cell.indices[3] >= 0)
        {
            const Vector3f d = position - ProbePosition(probes, cell.indices[3]);
            const float* m = cell.matrix;
            // Offsets are taken from the fourth probe, so a position exactly there gives the
            // weights 0, 0, 0, 1.
            w[0] = d.x * m[0] + d.y * m[3] + d.z * m[6];
            w[1] = d.x * m[1] + d.y * m[4] + d.z * m[7];
            w[2] = d.x * m[2] + d.y * m[5] + d.z * m[8];
            w[3] = 1.0f - w[0] - w[1] - w[2];
        }
        else
            OuterCellWeights(probes, cell, position, w);
        for (int k = 0; k < 4; ++k)
            outWeights[k] = w[k];
        if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f && w[3] >= 0.0f)
            return;
        // After going from A to B and back to A, beforePrevious is A, and the walk stops with A's
        // weights.
        if (current == beforePrevious)
            return; // bouncing between two cells
        int k = 3;
        if (w[0] < w[1] && w[0] < w[2] && w[0] < w[3])
            k = 0;
        else if (w[1] < w[2] && w[1] < w[3])
            k = 1;
        else if (w[2] < w[3])
            k = 2;
        const int32_t next = cell.neighbors[k];
        // The position lies beyond the last reachable cell, so the weights returned still include
        // a negative one.
        if (next < 0 || next >= probes.tetrahedronCount)
            return; // no cell beyond this face
        beforePrevious = previous;
        previous = current;
        inOutTetrahedron = next;
    }
}
