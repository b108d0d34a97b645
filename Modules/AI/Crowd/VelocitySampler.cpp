/*
 * Scores candidate velocities by how soon each would hit something and how far it strays from the
 * desired and current velocities, and returns the cheapest. Reset fixes the agent's frame; the Add
 * methods move shapes into it and grow circles, capsules and boxes by the agent's radius, so that
 * Penalty can treat the agent as a point at the origin. Reset must therefore come before the first
 * Add, and the shapes must be in place before Sample. Sample fills in the derived fields and
 * inverse factors that Penalty reads, then calls it for each candidate within the speed limit.
 */
#include "Modules/AI/Crowd/VelocitySampler.h"
#include <algorithm>
#include <cfloat>
#include <cmath>
#include "Modules/AI/Obstacles/ObstacleShape.h"

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

struct Span
{
    float tIn, tOut;
};

// Already inside the shape: a time that grows with how far the agent would still travel inside,
// so that leaving quickly is preferred to staying.
float HitTime(const Span& span)
{
    // The value rises as the exit gets nearer: entering at -1 and leaving at 3 gives 0.67, while
    // -3 and 1 give 6. Penalty treats the larger time as the milder one.
    if (span.tIn < 0.0f && span.tOut > 0.0f)
        return -2.0f * span.tIn / span.tOut;
    // A shape already left behind keeps its negative entry time, which Penalty discards.
    return span.tIn;
}
} // namespace

void VelocitySampler::Reset(const Vector3f& position, const Quaternionf& rotation, float radius, float height)
{
    // Has to come first, since the plain Reset puts the frame back to identity.
    Reset();
    m_Position = position;
    m_Rotation = rotation;
    m_InverseRotation = Inverse(rotation);
    m_Radius = radius;
    m_Height = height;
}

void VelocitySampler::Reset()
{
    m_CircleCount = 0;
    m_WallCount = 0;
    m_ThickCount = 0;
    m_Position = Vector3f(0, 0, 0);
    m_Rotation = Quaternionf(0, 0, 0, 1);
    m_InverseRotation = m_Rotation;
}

Vector3f VelocitySampler::ToLocalPoint3(const Vector3f& world) const
{
    return RotateVectorByQuaternion(m_InverseRotation, world - m_Position);
}

VelocitySampler::Vec2 VelocitySampler::ToLocalPoint(const Vector3f& world) const
{
    const Vector3f local = ToLocalPoint3(world);
    return Vec2{local.x, local.z};
}

VelocitySampler::Vec2 VelocitySampler::ToLocalDirection(const Vector3f& world) const
{
    const Vector3f local = RotateVectorByQuaternion(m_InverseRotation, world);
    return Vec2{local.x, local.z};
}

void VelocitySampler::AddLocalCircle(Vec2 position, Vec2 velocity, float radius, float weight)
{
    // Beyond kMaxShapes a newcomer is dropped silently, so the shapes added earlier win.
    if (m_CircleCount >= kMaxShapes)
        return;
    m_Circles[m_CircleCount++] = Circle{position, velocity, radius, weight};
}

void VelocitySampler::AddLocalThickSegment(Vec2 start, Vec2 end, Vec2 velocity, float radius, float weight)
{
    if (m_ThickCount >= kMaxShapes)
        return;
    ThickSegment& segment = m_Thick[m_ThickCount++];
    segment = ThickSegment{};
    segment.start = start;
    segment.end = end;
    segment.velocity = velocity;
    segment.radius = radius;
    segment.weight = weight;
}

void VelocitySampler::AddCircle(const Vector3f& position, const Vector3f& velocity, float radius, float weight)
{
    AddLocalCircle(ToLocalPoint(position), ToLocalDirection(velocity), radius + m_Radius, weight);
}

void VelocitySampler::AddWall(const Vector3f& startWorld, const Vector3f& endWorld)
{
    if (m_WallCount >= kMaxShapes)
        return;
    Vec2 start = ToLocalPoint(startWorld);
    Vec2 end = ToLocalPoint(endWorld);
    const Vec2 d{end.x - start.x, end.z - start.z};
    const float lengthSq = d.x * d.x + d.z * d.z;
    const float t = lengthSq > 0.0f ? std::clamp(-(start.x * d.x + start.z * d.z) / lengthSq, 0.0f, 1.0f) : 0.0f;
    const Vec2 closest{start.x + d.x * t, start.z + d.z * t};
    if (closest.x * closest.x + closest.z * closest.z < 0.0025f)
    {
        // Touching the wall: keep it a little in front of the agent so that it still blocks.
        const float length = std::sqrt(lengthSq);
        const Vec2 n = length > 0.00001f ? Vec2{d.x / length, d.z / length} : Vec2{0.0f, 0.0f};
        // Signed distance of the wall line along its front direction (-n.z, n.x). For a wall from
        // (-1, 0.01) to (1, 0.01) s is 0.01, so both ends shift by 0.015 and the line ends up at z
        // = 0.025.
        const float s = end.z * n.x - end.x * n.z;
        const float shift = std::max(0.025f - s, 0.0f);
        start.x += -n.z * shift;
        start.z += n.x * shift;
        end.x += -n.z * shift;
        end.z += n.x * shift;
    }
    else if (start.z * d.x - start.x * d.z < 0.0f)
    {
        // The order of the end points decides the side: (-1, 1) to (1, 1) is kept, the reverse is
        // dropped.
        return; // the agent is behind the wall
    }
    m_Walls[m_WallCount++] = Wall{start, end, 0.5f};
}

int VelocitySampler::AddCapsule(const Vector3f& centre, const Vector3f& size, const Vector3f& up,
                                const Vector3f& velocity)
{
    Vector3f points[2];
    float radius = 0.0f;
    const Vector3f localUp = RotateVectorByQuaternion(m_InverseRotation, up);
    const int count =
        ObstacleShape::CapsuleSlice(points, radius, ToLocalPoint3(centre), size, localUp, 0.0f, m_Height);
    const Vec2 localVelocity = ToLocalDirection(velocity);
    // Each footprint point becomes a circle, and two points also get the band between them. Weight
    // 1 leaves the whole evasion to the agent.
    for (int i = 0; i < count; ++i)
        AddLocalCircle(Vec2{points[i].x, points[i].z}, localVelocity, radius + m_Radius, 1.0f);
    if (count == 2)
        AddLocalThickSegment(Vec2{points[0].x, points[0].z}, Vec2{points[1].x, points[1].z}, localVelocity,
                             radius + m_Radius, 1.0f);
    return count;
}

void VelocitySampler::AddBox(const Vector3f& centre, const Vector3f& size, const Vector3f& axisX,
                             const Vector3f& axisY, const Vector3f& axisZ, const Vector3f& velocity)
{
    Vector3f corners[8];
    ObstacleShape::BoxCorners(corners, ToLocalPoint3(centre), size, RotateVectorByQuaternion(m_InverseRotation, axisX),
                              RotateVectorByQuaternion(m_InverseRotation, axisY),
                              RotateVectorByQuaternion(m_InverseRotation, axisZ));
    ObstacleCarveEdge edges[ObstacleShape::kMaxHullPoints];
    Vector3f points[ObstacleShape::kMaxHullPoints];
    const int count = ObstacleShape::BoxCarveEdges(edges, points, corners, 0.0f, m_Height, m_Radius);
    if (count == 0)
        return;

    // An edge counts when the agent is outside it or within 0.05 of its pushed-out line.
    bool counts[ObstacleShape::kMaxHullPoints];
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& f = edges[i].start;
        const Vector3f& n = edges[i].end;
        const bool outside = (0.0f - f.z) * (n.x - f.x) - (0.0f - f.x) * (n.z - f.z) >= 0.0f;
        // The normal serves as an offset here, not as a unit direction: adding it to an end point
        // gives the pushed-out line.
        const Vector3f a = f + edges[i].normal;
        const Vector3f b = n + edges[i].normal;
        const float dx = b.x - a.x;
        const float dz = b.z - a.z;
        const float lengthSq = dx * dx + dz * dz;
        const float t = lengthSq > 0.0f ? std::clamp(-(a.x * dx + a.z * dz) / lengthSq, 0.0f, 1.0f) : 0.0f;
        const float cx = a.x + dx * t;
        const float cz = a.z + dz * t;
        // From inside the box no edge passes the first test, so only those whose pushed-out line
        // is almost touched remain.
        counts[i] = outside || cx * cx + cz * cz < 0.0025f;
    }
    const Vec2 localVelocity = ToLocalDirection(velocity);
    for (int j = 0; j < count; ++j)
    {
        // Edge i runs from point i to point i + 1, so the edge arriving at point 0 is the last
        // one.
        const int incoming = (j + count - 1) % count;
        const Vec2 vertex{points[j].x, points[j].z};
        if (counts[incoming])
            AddLocalThickSegment(Vec2{points[incoming].x, points[incoming].z}, vertex, localVelocity, m_Radius, 1.0f);
        // A corner is rounded off when either of its edges counts.
        if (counts[incoming] || counts[j])
            AddLocalCircle(vertex, localVelocity, m_Radius, 1.0f);
    }
}

float VelocitySampler::Penalty(Vec2 v, Vec2 current, Vec2 desired) const
{
    // Hits later than the prediction time do not lower this, so they cost the same as no hit.
    float tMin = m_PredictionTime;
    auto circleSpan = [](Vec2 w, Vec2 p, float r, Span& out) {
        // Solves |w t - p| = r for t. With w (1, 0), p (5, 0) and r 1, a is 1, b is 5 and disc is
        // 1, so the span runs from 4 to 6.
        const float a = w.x * w.x + w.z * w.z;
        if (a < 0.0001f)
            return false;
        const float b = w.x * p.x + w.z * p.z;
        const float disc = b * b - a * (p.x * p.x + p.z * p.z - r * r);
        if (disc < 0.0f)
            return false;
        const float root = std::sqrt(disc);
        out = Span{(b - root) / a, (b + root) / a};
        return true;
    };

    for (int i = 0; i < m_CircleCount; ++i)
    {
        const Circle& c = m_Circles[i];
        // Velocity relative to the shape. At weight 1 the shape's own velocity counts in full; at
        // 0.5 it is averaged with the agent's current one, so the two share the evasion. On one
        // axis, a shape at 2 and an agent at 0 then subtract 1.
        const Vec2 w{v.x - (c.weight * c.velocity.x + (1.0f - c.weight) * current.x),
                     v.z - (c.weight * c.velocity.z + (1.0f - c.weight) * current.z)};
        Span span;
        if (!circleSpan(w, c.position, c.radius, span))
            continue;
        const float t = HitTime(span);
        if (t >= 0.0f && t < tMin)
            tMin = t;
    }

    for (int i = 0; i < m_ThickCount; ++i)
    {
        const ThickSegment& s = m_Thick[i];
        const Vec2 w{v.x - (s.weight * s.velocity.x + (1.0f - s.weight) * current.x),
                     v.z - (s.weight * s.velocity.z + (1.0f - s.weight) * current.z)};
        Span span;
        // Sample sets the half length to 0 when the end points coincide; with no direction to
        // build slabs on, the shape is tested as a circle.
        if (s.halfLength < 0.000001f)
        {
            if (!circleSpan(w, s.centre, s.radius, span))
                continue;
        }
        else
        {
            // Slabs along the segment and across it, the ray starting at the agent.
            const Vec2 axes[2] = {s.direction, Vec2{-s.direction.z, s.direction.x}};
            const float extents[2] = {s.halfLength, s.radius};
            float tIn = -FLT_MAX;
            float tOut = FLT_MAX;
            bool limited = false;
            for (int k = 0; k < 2; ++k)
            {
                const float speed = w.x * axes[k].x + w.z * axes[k].z;
                if (std::fabs(speed) <= 0.000001f)
                    continue;
                // The agent's place measured from the centre along this axis. With the centre at
                // 5, extent 1 and speed 1, the origin is -5 and the slab is crossed from 4 to 6.
                const float origin = -(s.centre.x * axes[k].x + s.centre.z * axes[k].z);
                float t0 = (-extents[k] - origin) / speed;
                float t1 = (extents[k] - origin) / speed;
                if (t0 > t1)
                    std::swap(t0, t1);
                tIn = std::max(tIn, t0);
                tOut = std::min(tOut, t1);
                limited = true;
            }
            if (!limited || tIn > tOut)
                continue;
            span = Span{tIn, tOut};
        }
        float t = HitTime(span);
        if (s.halfLength >= 0.000001f)
        {
            const float dx = s.end.x - s.start.x;
            const float dz = s.end.z - s.start.z;
            const float px = w.x * t - s.start.x;
            const float pz = w.z * t - s.start.z;
            const float m = std::clamp((px * dx + pz * dz) / (dx * dx + dz * dz), 0.0f, 1.0f);
            // The factor is 1 at the ends, 0.625 at a quarter and 0.5 in the middle. A hit in the
            // middle thus counts as sooner, and candidates that meet the segment near an end come
            // out cheaper.
            t *= (1.0f - 2.0f * m) * (1.0f - 2.0f * m) * 0.5f + 0.5f;
        }
        if (t >= 0.0f && t < tMin)
            tMin = t;
    }

    for (int i = 0; i < m_WallCount; ++i)
    {
        const Wall& wall = m_Walls[i];
        const float dx = wall.end.x - wall.start.x;
        const float dz = wall.end.z - wall.start.z;
        // Walls stand still, so v itself is used. Solves v t = start + d u: v (0, 2) and a wall
        // from (-1, 1) to (1, 1) give det -4, t 0.5 and u 0.5.
        const float det = v.x * dz - v.z * dx;
        if (std::fabs(det) < 0.000001f)
            continue;
        const float t = (wall.start.x * dz - wall.start.z * dx) / det;
        const float u = (v.z * wall.start.x - v.x * wall.start.z) / det;
        if (t < 0.0f || u < 0.0f || u > 1.0f)
            continue;
        // The wall weight of 0.5 doubles the time, so a wall counts as less pressing than a circle
        // with the same hit time.
        const float time = t / wall.weight;
        if (time < tMin)
            tMin = time;
    }

    const float toDesired = std::sqrt((v.x - desired.x) * (v.x - desired.x) + (v.z - desired.z) * (v.z - desired.z));
    const float toCurrent = std::sqrt((v.x - current.x) * (v.x - current.x) + (v.z - current.z) * (v.z - current.z));
    // Both distances are in units of the desired speed. The 0.1 bounds the last term: 10 times its
    // weight for an immediate hit, about 0.91 times when nothing is hit within the prediction
    // time.
    return m_Params.desiredVelocityWeight * toDesired * m_InvSpeed +
           m_Params.currentVelocityWeight * toCurrent * m_InvSpeed +
           m_Params.timeOfImpactWeight / (tMin * m_InvPredictionTime + 0.1f);
}

int VelocitySampler::Sample(Vector3f& outVelocity, const Vector3f& currentVelocity, const Vector3f& desiredVelocity,
                            const AvoidanceQualityParams& params, float desiredSpeed, float predictionTime)
{
    // Thick segments need no test of their own, because AddCapsule and AddBox offer circles along
    // with them.
    if (predictionTime < 0.00001f || (m_CircleCount == 0 && m_WallCount == 0))
    {
        outVelocity = desiredVelocity;
        return 0;
    }
    // Zeroed before the input velocities are read below, so outVelocity must not refer to either
    // of them.
    outVelocity = Vector3f(0, 0, 0);
    if (desiredSpeed < 0.00001f)
        return 0;

    for (int i = 0; i < m_ThickCount; ++i)
    {
        ThickSegment& s = m_Thick[i];
        s.centre = Vec2{(s.start.x + s.end.x) * 0.5f, (s.start.z + s.end.z) * 0.5f};
        const float dx = s.end.x - s.start.x;
        const float dz = s.end.z - s.start.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        if (length < 0.000001f)
        {
            s.direction = Vec2{0.0f, 0.0f};
            s.halfLength = 0.0f;
        }
        else
        {
            s.direction = Vec2{dx / length, dz / length};
            s.halfLength = length * 0.5f;
        }
    }
    m_Params = params;
    m_PredictionTime = predictionTime;
    m_InvPredictionTime = 1.0f / predictionTime;
    m_InvSpeed = 1.0f / desiredSpeed;

    const Vec2 current = ToLocalDirection(currentVelocity);
    const Vec2 desired = ToLocalDirection(desiredVelocity);
    const float angle = std::atan2(desired.z, desired.x);

    constexpr int kMaxPattern = 1 + 3 * 7;
    Vec2 pattern[kMaxPattern];
    const int rings = std::clamp(int(params.rings), 1, 3);
    const int divisions = std::clamp(int(params.angularDivisions), 1, 7);
    int patternCount = 0;
    pattern[patternCount++] = Vec2{0.0f, 0.0f};
    const float step = kTwoPi / float(divisions);
    for (int ring = 0; ring < rings; ++ring)
    {
        // Rings run from the outside in: 1, 2/3 and 1/3 for three rings. Odd rings are turned by
        // half a step so that their points fall between those of the ring before.
        const float factor = float(rings - ring) / float(rings);
        const float start = angle + ((ring & 1) ? 0.5f : 0.0f) * step;
        for (int k = 0; k < divisions; ++k)
        {
            const float a = start + step * float(k);
            pattern[patternCount++] = Vec2{factor * std::cos(a), factor * std::sin(a)};
        }
    }

    const float bias = params.velocityBias;
    // The second term moves the centre sideways by 4 percent of the desired velocity, which breaks
    // the tie between mirrored candidates. With bias 0.4, desired (2, 0) and speed 2, the centre
    // is (0.8, -0.08) and the spread 1.2.
    Vec2 centre{bias * desired.x + 0.04f * desired.z, bias * desired.z - 0.04f * desired.x};
    float spread = (1.0f - bias) * desiredSpeed;
    const float maxSq = (desiredSpeed + 0.001f) * (desiredSpeed + 0.001f);
    int evaluated = 0;
    for (int depth = 0; depth < params.refinementDepth; ++depth)
    {
        // Stays the answer of this pass if no candidate is within the speed limit.
        Vec2 best{0.0f, 0.0f};
        float bestPenalty = FLT_MAX;
        for (int k = 0; k < patternCount; ++k)
        {
            // The first pass tries the desired velocity itself in place of the pattern's centre.
            // Later passes evaluate the previous best again as their first point, so refining
            // cannot make the result worse.
            const Vec2 candidate = (k == 0 && depth == 0)
                                       ? desired
                                       : Vec2{centre.x + spread * pattern[k].x, centre.z + spread * pattern[k].z};
            if (candidate.x * candidate.x + candidate.z * candidate.z > maxSq)
                continue;
            const float penalty = Penalty(candidate, current, desired);
            ++evaluated;
            if (penalty < bestPenalty)
            {
                bestPenalty = penalty;
                best = candidate;
            }
        }
        spread *= 0.5f;
        centre = best;
    }
    // The choice was made in the agent's x and z plane; the rotation lays it back onto the
    // surface.
    outVelocity = RotateVectorByQuaternion(m_Rotation, Vector3f(centre.x, 0.0f, centre.z));
    return evaluated;
}
