// The part of a system's procedural bounds that emission gives: the box particles are born in,
// widened by how far they can travel along the shape's directions.
#include <algorithm>
#include <cmath>
#include <utility>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeEmitters.h"

namespace
{
// Two opposite corners, used both for boxes in space and for the range of each direction
// component. A box whose min exceeds its max on some axis is empty.
struct BoundsBox
{
    Vector3f min, max;
};

// The rotation of the Euler angles (Z, then X, then Y), normalised.
void BoundsRotationMatrix(const Vector3f& degrees, float r[3][3])
{
    using namespace shape_math;
    // Half angles, because the products below are those of a quaternion: the Y rotation times the
    // X rotation times the Z rotation, which turns a vector about Z first.
    const float hx = degrees.x * kDegreesToRadians * 0.5f, hy = degrees.y * kDegreesToRadians * 0.5f,
                hz = degrees.z * kDegreesToRadians * 0.5f;
    const float cx = Cos(hx), sx = Sin(hx), cy = Cos(hy), sy = Sin(hy), cz = Cos(hz), sz = Sin(hz);
    float x = sx * cy * cz + cx * sy * sz;
    float y = cx * sy * cz - sx * cy * sz;
    float z = cx * cy * sz - sx * sy * cz;
    float w = cx * cy * cz + sx * sy * sz;
    const float lengthSquared = x * x + y * y + z * z + w * w;
    // Cos and Sin are approximations, so the quaternion is not exactly of unit length, and without
    // this step the matrix would also scale. A length that is almost zero or not a number fails
    // the test and gives the identity rotation.
    if (lengthSquared > 1e-30f)
    {
        const float inverse = 1.0f / std::sqrt(lengthSquared);
        x *= inverse;
        y *= inverse;
        z *= inverse;
        w *= inverse;
    }
    else
    {
        x = y = z = 0.0f;
        w = 1.0f;
    }
    // r[row][column]
    r[0][0] = 1.0f - 2.0f * (y * y + z * z);
    r[1][0] = 2.0f * (x * y + z * w);
    r[2][0] = 2.0f * (x * z - y * w);
    r[0][1] = 2.0f * (x * y - z * w);
    r[1][1] = 1.0f - 2.0f * (x * x + z * z);
    r[2][1] = 2.0f * (y * z + x * w);
    r[0][2] = 2.0f * (x * z + y * w);
    r[1][2] = 2.0f * (y * z - x * w);
    r[2][2] = 1.0f - 2.0f * (x * x + y * y);
}

// The axis-aligned box of the eight corners under rotation, scale and translation.
BoundsBox BoundsTransformBox(const BoundsBox& box, const float r[3][3], const Vector3f& scale, const Vector3f& translation)
{
    const float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    const float s[3] = {scale.x, scale.y, scale.z}, t[3] = {translation.x, translation.y, translation.z};
    // The bounds start inside out, so the first corner replaces both ends on each row.
    float outLo[3] = {INFINITY, INFINITY, INFINITY}, outHi[3] = {-INFINITY, -INFINITY, -INFINITY};
    // An empty box (infinite corners) stays empty.
    if (!(lo[0] <= hi[0]) || !(lo[1] <= hi[1]) || !(lo[2] <= hi[2]))
        return box;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three low bits of the counter choose the end on x, y and z: corner 5 is high x, low
        // y, high z.
        const float p[3] = {(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1], (corner & 4) ? hi[2] : lo[2]};
        for (int row = 0; row < 3; ++row)
        {
            // Scale acts in shape space before the rotation, and translation comes last. A box
            // from -0.5 to 0.5 turned 45 degrees about z therefore reaches about 0.707 on x and y.
            const float v = r[row][0] * p[0] * s[0] + r[row][1] * p[1] * s[1] + r[row][2] * p[2] * s[2] + t[row];
            outLo[row] = std::min(outLo[row], v);
            outHi[row] = std::max(outHi[row], v);
        }
    }
    return BoundsBox{Vector3f(outLo[0], outLo[1], outLo[2]), Vector3f(outHi[0], outHi[1], outHi[2])};
}

// min and max that keep the current bound when the other operand is not a number.
float BoundsKeepMin(float current, float other)
{
    // The order of the arguments matters, since a failed comparison returns the first. An infinite
    // travel times a zero direction component is not a number, and this drops it instead of
    // spoiling the bound.
    return other < current ? other : current;
}
float BoundsKeepMax(float current, float other)
{
    return other > current ? other : current;
}
} // namespace

// The bounds are both input and output. The birth box is built in shape space, taken through the
// shape's own transform and then the emitter scale, and only then widened by the two travel
// distances.
void ShapeModule::CalculateEmissionBounds(const ShapeModule& shape, Vector3f& boundsMin, Vector3f& boundsMax,
                                          const Vector3f& emitterScale, float nearTravel, float farTravel)
{
    const float r = shape.radius.value, l = shape.length, d = shape.donutRadius;
    const int32_t type = shape.type;
    // A type that the switch does not list keeps the caller's box, which then goes through the
    // same transforms as the others.
    BoundsBox box{boundsMin, boundsMax};
    switch (type)
    {
    case kShapeSphere: box = BoundsBox{Vector3f(-r, -r, -r), Vector3f(r, r, r)}; break;
    case kShapeHemisphere: box = BoundsBox{Vector3f(-r, -r, 0.0f), Vector3f(r, r, r)}; break;
    case kShapeCone: box = BoundsBox{Vector3f(-r, -r, 0.0f), Vector3f(r, r, 0.0f)}; break;
    case kShapeBox:
    case kShapeBoxShell:
    // Boxes have unit size here; their real size comes from m_Scale in BoundsTransformBox.
    case kShapeBoxEdge: box = BoundsBox{Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f)}; break;
    case kShapeConeVolume:
    {
        // The widest ring is at the far end of the slanted side. With radius 1, length 5 and 25
        // degrees, reach is 1 + 5 * 0.423, about 3.11, and the top is at 5 * 0.906, about 4.53.
        const float a = shape.angle * 0.01745329f;
        const float reach = r + l * std::sin(a);
        box = BoundsBox{Vector3f(-reach, -reach, 0.0f), Vector3f(reach, reach, l * std::cos(a))};
        break;
    }
    case kShapeCircle: box = BoundsBox{Vector3f(-r, -r, -0.1f), Vector3f(r, r, 0.1f)}; break;
    case kShapeSingleSidedEdge: box = BoundsBox{Vector3f(-r, -0.1f, -0.1f), Vector3f(r, 0.1f, 0.1f)}; break;
    // The tube radius adds to the ring radius in the plane and alone gives the height: 1 and 0.2
    // give 1.2 across and 0.2 up and down.
    case kShapeDonut: box = BoundsBox{Vector3f(-(r + d), -(r + d), -d), Vector3f(r + d, r + d, d)}; break;
    case kShapeRectangle: box = BoundsBox{Vector3f(-0.5f, -0.5f, 0.0f), Vector3f(0.5f, 0.5f, 0.0f)}; break;
    case kShapeMesh:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeSprite:
    case kShapeSpriteRenderer: box = BoundsBox{shape.bounds.GetMin(), shape.bounds.GetMax()}; break;
    default: break;
    }
    float rotation[3][3];
    BoundsRotationMatrix(shape.m_Rotation, rotation);
    box = BoundsTransformBox(box, rotation, shape.m_Scale, shape.m_Position);
    box.min = Vector3f(box.min.x * emitterScale.x, box.min.y * emitterScale.y, box.min.z * emitterScale.z);
    box.max = Vector3f(box.max.x * emitterScale.x, box.max.y * emitterScale.y, box.max.z * emitterScale.z);
    // A negative emitter scale crosses the corners on its axis: they are put back in order, so
    // that the travel below widens the box rather than folding it.
    for (int axis = 0; axis < 3; ++axis)
        if ((&emitterScale.x)[axis] < 0.0f)
            std::swap((&box.min.x)[axis], (&box.max.x)[axis]);

    const bool randomDirections = shape.randomDirectionAmount > 0.0f;
    const float sinA = std::sin(shape.angle * 0.01745329f);
    const BoundsBox all{Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 1.0f, 1.0f)};
    // The inverted corners mark a shape that has no directions; the test before the travel step
    // looks for exactly this.
    const BoundsBox empty{Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
    BoundsBox direction = all;
    switch (type)
    {
    case kShapeSphere:
    case kShapeMesh:
    case kShapeCircle:
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    case kShapeDonut: direction = all; break;
    case kShapeHemisphere: direction = randomDirections ? all : BoundsBox{Vector3f(-1.0f, -1.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)}; break;
    // Unlike the cone volume, the cone keeps its narrow range when directions are random, which is
    // why the travel signs below are left alone for it too.
    case kShapeCone: direction = BoundsBox{Vector3f(-sinA, -sinA, 0.0f), Vector3f(sinA, sinA, 1.0f)}; break;
    case kShapeConeVolume:
        direction = randomDirections ? all : BoundsBox{Vector3f(-sinA, -sinA, 0.0f), Vector3f(sinA, sinA, 1.0f)};
        break;
    case kShapeBox:
    case kShapeBoxShell:
    case kShapeBoxEdge:
    case kShapeRectangle:
    case kShapeSprite:
    case kShapeSpriteRenderer:
        // These shapes emit along their local z axis only, until a random amount lets directions
        // go anywhere.
        direction = randomDirections ? all : BoundsBox{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        break;
    case kShapeSingleSidedEdge:
        direction = randomDirections ? all : BoundsBox{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
        break;
    case kShapeConeShellOld: direction = empty; break;
    default: direction = randomDirections ? all : empty; break;
    }
    if (randomDirections && type != kShapeCone && type != kShapeConeShellOld)
    {
        // Once directions cover the whole sphere, the sign of the travel means nothing, but a
        // negative one would fail to widen the box: -3 times -1 moves the low side up by 3, which
        // BoundsKeepMin rejects.
        nearTravel = std::fabs(nearTravel);
        farTravel = std::fabs(farTravel);
    }
    // Stored before the early return, so a shape without directions still reports its birth box.
    boundsMin = box.min;
    boundsMax = box.max;
    // A shape without directions adds no travel.
    if (!(direction.min.x <= direction.max.x))
        return;
    // Directions have no position and keep unit length, so only the rotation applies to them.
    direction = BoundsTransformBox(direction, rotation, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The shape matrix turns directions by its scales before normalising them: only a uniform,
    // positive scale leaves them where the rotation puts them. Any other may lean or mirror them
    // anywhere on the unit sphere.
    const Vector3f& k = shape.m_Scale;
    // The equalities are exact, so scales that differ only by rounding also take the wide path
    // below, which gives a larger box.
    const bool uniform = k.x > 0.0f && k.x == k.y && k.x == k.z && emitterScale.x > 0.0f &&
                         emitterScale.x == emitterScale.y && emitterScale.x == emitterScale.z;
    if (!uniform)
    {
        direction = all;
        nearTravel = std::fabs(nearTravel);
        farTravel = std::fabs(farTravel);
    }
    float lo[3] = {box.min.x, box.min.y, box.min.z}, hi[3] = {box.max.x, box.max.y, box.max.z};
    const float dlo[3] = {direction.min.x, direction.min.y, direction.min.z};
    const float dhi[3] = {direction.max.x, direction.max.y, direction.max.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        // Far travel extends the birth box itself. For a plain box shape with z from -0.5 to 0.5,
        // direction z from 0 to 1 and travel 5, the low side stays at -0.5 and the high side moves
        // to 5.5.
        lo[axis] = BoundsKeepMin(lo[axis], lo[axis] + farTravel * dlo[axis]);
        hi[axis] = BoundsKeepMax(hi[axis], hi[axis] + farTravel * dhi[axis]);
        // Near travel may be negative here, so either product can be the lower one: -2 over a
        // range of 0 to 1 gives 0 and -2.
        const float a = nearTravel * dlo[axis], b = nearTravel * dhi[axis];
        const float nearLo = BoundsKeepMin(a, b), nearHi = BoundsKeepMax(a, b);
        lo[axis] = BoundsKeepMin(lo[axis], nearLo);
        hi[axis] = BoundsKeepMax(hi[axis], nearHi);
    }
    boundsMin = Vector3f(lo[0], lo[1], lo[2]);
    boundsMax = Vector3f(hi[0], hi[1], hi[2]);
}
