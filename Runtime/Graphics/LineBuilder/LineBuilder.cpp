/*
 * Builds the strip in two passes over one temporary block. PreparePoints moves the positions to
 * build space and derives segment lengths, unit sides and, for interior points, miters. Build then
 * walks the visited points, takes width, colour and u from the place along the line, and writes
 * vertices through a StripWriter, using WriteCap and WriteCorner where round ends or corners are
 * asked for. The sides must be final before the miters are derived from them. The vertices written
 * have to agree with GetLineVertexCount, so a change to the emission loops needs a matching change
 * there.
 */
#include "Runtime/Graphics/LineBuilder/LineBuilder.h"
#include <cmath>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/LineBuilder/LineParameters.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;

Vector4f Sub(const Vector4f& a, const Vector4f& b)
{
    return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}

float SqrLength4(const Vector4f& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w;
}

Vector2f Add2(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}

Vector2f Sub2(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}

Vector2f Scale2(const Vector2f& a, float s)
{
    return Vector2f(a.x * s, a.y * s);
}

float SqrLength2(const Vector2f& v)
{
    return v.x * v.x + v.y * v.y;
}

// Counter-clockwise in radians, with y up: (0, 1) turned by pi / 2 gives (-1, 0).
Vector2f Rotate(const Vector2f& a, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return Vector2f(a.x * c - a.y * s, a.x * s + a.y * c);
}

// Clamp to [0, 1] that takes a NaN as 0.
float Saturate(float v)
{
    return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
}

// Away from zero by at least 0.01, keeping the sign (a zero counts as positive).
float PushOut(float v)
{
    if (std::fabs(v) >= 0.01f)
        return v;
    return std::signbit(v) ? -0.01f : 0.01f;
}

// A side with y = 0 has an infinite slope; the bound keeps it finite, so that Miter can subtract
// two of them without getting a NaN.
float ClampSlope(float k)
{
    return k < -100000.0f ? -100000.0f : (k > 100000.0f ? 100000.0f : k);
}

// The side of a segment with direction d seen from the view vector q, normalised. A segment seen
// exactly end-on has no side: it takes the perpendicular of its own build-plane direction, then
// the previous side, so that no infinite reciprocal reaches the vertices.
Vector2f SideDirection(const Vector4f& d, const Vector4f& point, int32_t alignment, const Vector2f* previous)
{
    Vector2f side;
    if (alignment == kLineAlignmentView)
    {
        // The side is the x and y of the cross product of the view vector and d. At (0, 0, -10)
        // with d = (-1, 0, 0) it comes to (0, 10), normalised to (0, 1). Pushing small components
        // out gives even a point at the origin a view vector.
        const float qx = PushOut(point.x), qy = PushOut(point.y), qz = PushOut(point.z);
        side = Vector2f(qy * d.z - qz * d.y, qz * d.x - qx * d.z);
    }
    else
    {
        side = Vector2f(d.y, -d.x);
    }
    float sqr = SqrLength2(side);
    // Written as a negated test so that a NaN takes the fallback too.
    if (!(sqr > 0.0f) || !std::isfinite(sqr))
    {
        side = Vector2f(d.y, -d.x);
        sqr = SqrLength2(side);
        if (!(sqr > 0.0f) || !std::isfinite(sqr))
            return previous != nullptr ? *previous : Vector2f(0.0f, -1.0f);
    }
    return Scale2(side, 1.0f / std::sqrt(sqr));
}

// Pulls the value towards the mean by f, renormalised unless it vanished.
Vector2f PullTowards(const Vector2f& side, const Vector2f& mean, float f)
{
    // f = 1 keeps the side, f = 0 gives the mean. Opposite sides have a zero mean, which has no
    // direction, so at f = 0 the side is returned unchanged.
    const Vector2f pulled = Add2(mean, Scale2(Sub2(side, mean), f));
    const float sqr = SqrLength2(pulled);
    return sqr > 1e-30f ? Scale2(pulled, 1.0f / std::sqrt(sqr)) : side;
}

// Works for a half width of 1. Each segment's edge on the negative side is a line through -a or -b
// along the segment, and the miter is where the two meet. For the quarter turn a = (0, 1), b =
// (-1, 0) that is about (1, -1). Callers scale it by the half width and negate it for the opposite
// edge.
Vector2f Miter(const Vector2f& a, const Vector2f& b, float relativeLength)
{
    const Vector2f minusA(-a.x, -a.y);
    const float k1 = ClampSlope(-a.x / a.y);
    const float k2 = ClampSlope(-b.x / b.y);
    Vector2f miter = minusA;
    if (!(std::fabs(k1 - k2) < 1e-5f))
    {
        const float c1 = -a.y + k1 * a.x;
        const float c2 = -b.y + k2 * b.x;
        const float x = (c2 - c1) / (k1 - k2);
        const Vector2f intersection(x, k1 * x + c1);
        // Fades from -a to the intersection as the sides leave parallel or opposite, so the join
        // does not jump there: nearly parallel sides 0.1 apart give f = 0.5.
        const float f = std::fmin(Saturate(50.0f * SqrLength2(Sub2(b, a))), Saturate(50.0f * SqrLength2(Add2(a, b))));
        miter = Add2(minusA, Scale2(Add2(intersection, a), f));
    }
    // A sharp turn would throw the intersection far out. The limit lies between 1 and 3 half
    // widths: a relative length of 0.5 allows 1.5, one of 0.2 allows 1.
    const float limit = std::fmax(3.0f * Saturate(relativeLength), 1.0f);
    const float sqr = SqrLength2(miter);
    if (sqr > limit * limit)
        miter = Scale2(miter, limit / std::sqrt(sqr));
    return miter;
}

// Elements are stored by columns, with the translation in 12 to 14. w enters the lengths in
// PreparePoints, where it cancels for an affine matrix.
Vector4f TransformPoint(const Matrix4x4f& m, const Vector3f& p)
{
    return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
}

void WriteFloats(uint8_t*& out, const float* values, size_t count)
{
    std::memcpy(out, values, count * sizeof(float));
    out += count * sizeof(float);
}

// What the vertices of one point share. out refers to the caller's pointer, so Write advances it
// although it is const. Build fills the fields by position, so their order matters.
struct StripWriter
{
    uint8_t*& out;
    const Matrix4x4f& matrix;
    bool lit;
    ColorRGBA32 color;
    float u;
    float z;

    void Write(const Vector2f& xy, float v, const Vector2f& side) const
    {
        const Vector3f position(xy.x, xy.y, z);
        if (lit)
            LineBuilder::WriteLitVertex(out, matrix, position, color, u, side, v);
        else
            LineBuilder::WriteVertex(out, matrix, position, color, u, v);
    }
};

// A half circle as a fan of capVertices + 2 pairs. One cap vertex makes the step a quarter turn:
// rim points at 0, 90 and 180 degrees, 6 vertices.
void WriteCap(const StripWriter& writer, const Vector2f& centre, const Vector2f& side, float halfWidth,
              int32_t capVertices, bool isEnd, bool behindViewer)
{
    // The direction of the turn and the order inside each pair change together, for the end cap
    // and again for a point behind the viewer.
    const bool flip = isEnd != behindViewer;
    const float step = (flip ? -kPi : kPi) / float(capVertices + 1);
    for (int32_t k = 0; k <= capVertices + 1; ++k)
    {
        const Vector2f rim = Add2(centre, Scale2(Rotate(side, float(k) * step), halfWidth));
        const float rimV = float(k) / float(capVertices + 1);
        if (flip)
        {
            writer.Write(centre, 0.5f, side);
            writer.Write(rim, rimV, side);
        }
        else
        {
            writer.Write(rim, rimV, side);
            writer.Write(centre, 0.5f, side);
        }
    }
}

// Keeps one edge on a pivot while the other swings around it from side a to side b. Three corner
// vertices on a 90 degree turn give four pairs, at 0, 30, 60 and 90 degrees. Needs i >= 1 and at
// least one corner vertex, which divides the step.
void WriteCorner(const StripWriter& writer, const LineBuildData& data, size_t i, const Vector2f& centre, float width,
                 bool behindViewer)
{
    const int32_t corners = data.cornerVertexCount;
    const Vector2f a = data.sides[i];
    const Vector2f b = data.sides[i + 1];
    float delta = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
    // Takes the short way round: from 170 to -170 degrees the difference is -340, which becomes
    // 20.
    if (delta < -kPi)
        delta += 2.0f * kPi;
    else if (delta > kPi)
        delta -= 2.0f * kPi;
    float sign = delta < 0.0f ? 1.0f : -1.0f;
    if (behindViewer)
        sign = -sign;
    const Vector2f pivot = Add2(centre, Scale2(data.miters[i - 1], sign * width * 0.5f));
    // The first visited point of a loop comes round again as the last, which writes the whole fan.
    // One pair at the end of the turn is enough here, and GetLineVertexCount counts on it.
    const bool firstOfLoop = data.loop && i == 1;
    float angle = firstOfLoop ? delta : 0.0f;
    const int32_t pairs = firstOfLoop ? 1 : corners + 1;
    const float step = delta / float(corners);
    for (int32_t k = 0; k < pairs; ++k, angle += step)
    {
        const Vector2f outer = Add2(pivot, Scale2(Rotate(a, angle), sign * width));
        // The edge on the negative side goes first with v = 1, as in Build's plain pairs; the sign
        // tells whether that is the pivot or the outer point.
        const Vector2f& first = sign * width < 0.0f ? outer : pivot;
        const Vector2f& second = sign * width < 0.0f ? pivot : outer;
        const Vector2f across = Sub2(second, first);
        writer.Write(first, 1.0f, across);
        writer.Write(second, 0.0f, across);
    }
}
} // namespace

// The record is padded to 16 bytes so that the points after it are aligned. For five points the
// arrays take 80 bytes of points, 20 + 20 of lengths, 40 of sides and 24 of miters. Their contents
// are not set here.
LineBuildData* LineBuildData::Allocate(size_t pointCount)
{
    // The test keeps the unsigned subtraction from wrapping below two points.
    const size_t miterCount = pointCount > 2 ? pointCount - 2 : 0;
    const size_t header = (sizeof(LineBuildData) + 15) & ~size_t(15);
    const size_t size = header + pointCount * sizeof(Vector4f) + 2 * pointCount * sizeof(float) +
                        pointCount * sizeof(Vector2f) + miterCount * sizeof(Vector2f);
    uint8_t* block = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
    LineBuildData* data = new (block) LineBuildData();
    uint8_t* cursor = block + header;
    data->points = reinterpret_cast<Vector4f*>(cursor);
    cursor += pointCount * sizeof(Vector4f);
    data->segmentLengths = reinterpret_cast<float*>(cursor);
    cursor += pointCount * sizeof(float);
    data->relativeLengths = reinterpret_cast<float*>(cursor);
    cursor += pointCount * sizeof(float);
    data->sides = reinterpret_cast<Vector2f*>(cursor);
    cursor += pointCount * sizeof(Vector2f);
    data->miters = reinterpret_cast<Vector2f*>(cursor);
    data->pointCount = pointCount;
    data->cornerVertexCount = 0;
    data->capVertexCount = 0;
    data->alignment = kLineAlignmentView;
    data->loop = false;
    return data;
}

// The arrays lie in the same block, so pointers into them end with it.
void LineBuildData::Free(LineBuildData* data)
{
    if (data != nullptr)
        TEVRA_FREE(kMemTempAlloc, data);
}

float LineBuilder::PreparePoints(LineBuildData& data, const Matrix4x4f& toBuildSpace, const Vector3f* positions,
                                 float widthMultiplier)
{
    const size_t m = size_t(data.pointCount);
    Vector4f* points = data.points;
    if (data.loop)
    {
        // Neighbours are repeated around a closed line so that each visited point has a segment on
        // both sides. P0, P1, P2 (count 4, m = 6) become P2 P0 P1 P2 P0 P1, of which Build visits
        // indices 1 to 4.
        const size_t n = m - 2;
        for (size_t k = 1; k < n; ++k)
            points[k] = TransformPoint(toBuildSpace, positions[k - 1]);
        points[0] = points[n - 1];
        points[n] = points[1];
        points[n + 1] = points[2];
    }
    else
    {
        for (size_t k = 0; k < m; ++k)
            points[k] = TransformPoint(toBuildSpace, positions[k]);
    }

    const float twiceWidth = 2.0f * widthMultiplier;
    float total = 0.0f;
    bool haveValid = false;
    Vector4f lastValid(1.0f, 0.0f, 0.0f, 0.0f);
    for (size_t j = 0; j < m; ++j)
    {
        // Point 0 ends no segment and borrows the first one. d runs backwards, from the point to
        // its predecessor.
        const size_t u = j > 1 ? j : 1;
        Vector4f d = Sub(points[u - 1], points[u]);
        const float sqr = SqrLength4(d);
        const float length = std::sqrt(sqr);
        // Leaves out a loop's repeated segments: with m = 6, j = 2, 3 and 4 sum each edge of the
        // triangle once.
        const bool counted = data.loop ? (j >= 2 && j < m - 1) : j >= 1;
        data.segmentLengths[j] = counted ? length : 0.0f;
        total += data.segmentLengths[j];
        // A width multiplier of 0 makes this infinite or NaN. The blend below is then skipped, and
        // Saturate in Miter takes a NaN as 0.
        data.relativeLengths[j] = std::sqrt(d.x * d.x + d.y * d.y) / twiceWidth;

        // Below a length of 0.001 the direction is replaced by the next segment's, else the last
        // usable one, else the x axis, so coinciding points still get a side.
        if (sqr < 1e-6f)
        {
            const Vector4f next = u < m - 1 ? Sub(points[u], points[u + 1]) : Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
            if (u < m - 1 && !(SqrLength4(next) < 1e-6f))
            {
                d = next;
                lastValid = d;
                haveValid = true;
            }
            else
            {
                d = haveValid ? lastValid : Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
            }
        }
        else
        {
            lastValid = d;
            haveValid = true;
        }

        data.sides[j] = SideDirection(d, points[j], data.alignment, j > 0 ? &data.sides[j - 1] : nullptr);

        // Draws the two sides of a short segment together. With a width multiplier of 1, an xy
        // length of 1.5 is 0.75 relative and gives f = 0.5; a length of 1 or less gives f = 0, the
        // shared mean.
        if (j >= 1 && twiceWidth > length && (!data.loop || j < m - 2))
        {
            const Vector2f mean = Scale2(Add2(data.sides[j - 1], data.sides[j]), 0.5f);
            const float f = 2.0f * std::fmax(data.relativeLengths[j] - 0.5f, 0.0f);
            data.sides[j - 1] = PullTowards(data.sides[j - 1], mean, f);
            data.sides[j] = PullTowards(data.sides[j], mean, f);
        }
    }

    // A separate loop, because the one above still changes sides[j - 1] at step j.
    for (size_t i = 0; i + 2 < m; ++i)
        data.miters[i] = Miter(data.sides[i + 1], data.sides[i + 2], data.relativeLengths[i]);

    // Build divides by this, so coinciding points must not give 0.
    return total > 1e-6f ? total : 1e-6f;
}

void LineBuilder::Build(uint8_t*& outVertices, const LineParameters& params, const Matrix4x4f& toBuildSpace,
                        const Matrix4x4f& fromBuildSpace, const Vector3f* positions, const float* widthScales,
                        size_t count, bool loop, float depthOffsetFactor)
{
    const size_t m = loop ? count + 2 : count;
    LineBuildData* data = LineBuildData::Allocate(m);
    data->cornerVertexCount = params.numCornerVertices;
    data->capVertexCount = params.numCapVertices;
    data->alignment = params.alignment;
    data->loop = loop;
    const float length = PreparePoints(*data, toBuildSpace, positions, params.widthMultiplier);

    const int32_t mode = params.textureMode;
    const bool bySegment = mode == kLineTextureModeSpreadBySegment || mode == kLineTextureModeRepeatBySegment;
    const float segments = float(m - 1);
    const float total = bySegment ? segments : length;
    const float step = segments != 0.0f ? 1.0f / segments : INFINITY;
    // Tile makes u the distance in build space, RepeatBySegment the point index. Five open points
    // get u = 0, 0.25, 0.5, 0.75, 1 when spread by segment and 0 to 4 when repeated.
    const float uScale =
        mode == kLineTextureModeTile ? length : (mode == kLineTextureModeRepeatBySegment ? segments : 1.0f);

    AnimationCurve::Cache widthCache;
    const size_t first = loop ? 1 : 0;
    // Relies on count >= 2. A closed line visits its first position at both ends of the strip.
    const size_t last = loop ? count : count - 1;
    float accumulated = 0.0f;
    for (size_t i = first; i <= last; ++i)
    {
        float raw;
        if (bySegment)
        {
            raw = float(i) * step;
        }
        else
        {
            accumulated += data->segmentLengths[i];
            raw = accumulated / total;
        }
        // Curve and gradient stay within 0..1 even if rounding carries the sum past the total; u
        // keeps the unclamped value.
        const float t = Saturate(raw);
        const float u = raw * uScale;
        const float times[4] = {t, t, t, t};
        ColorRGBA32 colors[4];
        params.colorGradient.Evaluate4Color32(times, colors);
        const float scale = widthScales != nullptr ? *widthScales++ : 1.0f;
        const float width = params.widthCurve.Evaluate(t, &widthCache) * params.widthMultiplier * scale;
        Vector4f& point = data->points[i];
        // Comes after PreparePoints, so sides and miters do not see the offset. A loop's first and
        // last visited points are separate copies, each moved once.
        point.z += width * depthOffsetFactor;

        const StripWriter writer{outVertices, fromBuildSpace, params.generateLightingData, colors[0], u, point.z};
        const Vector2f centre(point.x, point.y);
        const float half = width * 0.5f;
        const bool behindViewer = point.z > 0.0f;
        const bool interior = i > 0 && i < m - 1;
        // The segment starting at this point; the last point takes the one ending there.
        const Vector2f side = data->sides[i + 1 < m - 1 ? i + 1 : m - 1];
        if (interior && data->cornerVertexCount > 0)
        {
            WriteCorner(writer, *data, i, centre, width, behindViewer);
        }
        else if (interior)
        {
            // The miter lies on the negative side, so adding it gives the v = 1 edge that the end
            // pairs reach by subtracting side.
            const Vector2f offset = Scale2(data->miters[i - 1], half);
            writer.Write(Add2(centre, offset), 1.0f, side);
            writer.Write(Sub2(centre, offset), 0.0f, side);
        }
        else
        {
            if (data->capVertexCount > 0 && i == 0)
                WriteCap(writer, centre, side, half, data->capVertexCount, false, behindViewer);
            writer.Write(Sub2(centre, Scale2(side, half)), 1.0f, side);
            writer.Write(Add2(centre, Scale2(side, half)), 0.0f, side);
            if (data->capVertexCount > 0 && i == m - 1)
                WriteCap(writer, centre, side, half, data->capVertexCount, true, behindViewer);
        }
    }
    LineBuildData::Free(data);
}

void LineBuilder::WriteVertex(uint8_t*& outVertices, const Matrix4x4f& matrix, const Vector3f& position,
                              ColorRGBA32 color, float u, float v)
{
    const Vector4f p = TransformPoint(matrix, position);
    const float xyz[3] = {p.x, p.y, p.z};
    WriteFloats(outVertices, xyz, 3);
    std::memcpy(outVertices, &color, 4);
    outVertices += 4;
    const float uv[2] = {u, v};
    WriteFloats(outVertices, uv, 2);
}

void LineBuilder::WriteLitVertex(uint8_t*& outVertices, const Matrix4x4f& matrix, const Vector3f& position,
                                 ColorRGBA32 color, float u, const Vector2f& sideDirection, float v)
{
    const Vector4f p = TransformPoint(matrix, position);
    // A quarter turn of the side gives the direction along the line: (0, 1) becomes (1, 0).
    const float tx = sideDirection.y, ty = -sideDirection.x;
    const float values[10] = {p.x,
                              p.y,
                              p.z,
                              matrix[8],
                              matrix[9],
                              matrix[10],
                              matrix[0] * tx + matrix[4] * ty,
                              matrix[1] * tx + matrix[5] * ty,
                              matrix[2] * tx + matrix[6] * ty,
                              1.0f};
    WriteFloats(outVertices, values, 10);
    std::memcpy(outVertices, &color, 4);
    outVertices += 4;
    const float uv[2] = {u, v};
    WriteFloats(outVertices, uv, 2);
}

// Mirrors the branches of Build. Five open points with 4 corner and 2 cap vertices: corner 10, cap
// 8, so 2 * (2 + 8) + 3 * 10 = 50. A closed triangle (count 4) with 4 corner vertices: 2 + 3 * 10
// = 32.
size_t GetLineVertexCount(size_t count, bool loop, int32_t cornerVertices, int32_t capVertices)
{
    if (count < 2)
        return 0;
    const size_t corner = cornerVertices > 0 ? 2 * (size_t(cornerVertices) + 1) : 2;
    if (loop)
        return 2 + (count - 1) * corner; // the first visited point writes one pair
    const size_t cap = capVertices > 0 ? 2 * (size_t(capVertices) + 2) : 0;
    return 2 * (2 + cap) + (count - 2) * corner;
}
