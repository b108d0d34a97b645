/*
 * Pushes particles by one force field, changing nothing but their velocities. The entry point
 * picks a compiled loop for the field's shape. That loop works in groups of four: a first pass
 * takes each particle into field space, measures its distance and decides whether it is inside,
 * and a second pass applies the effects. Direction, gravity, rotation, vector field and drag run
 * in that order on one working velocity, so each sees what the earlier ones left, and drag brakes
 * their sum.
 */
#include "Modules/ParticleSystem/Modules/ForceFieldKernels.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ForceFieldParameters.h"
#include "Modules/ParticleSystem/Modules/LocalCurveEvaluation.h"
#include "Modules/ParticleSystem/Modules/OrbitalVelocityKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRandom.h"

namespace
{
// Each key is mixed with the particle's seed, so a particle makes the same pick on every step
// while its picks for different properties stay apart. Two properties sharing a key would vary
// together, and changing a key changes how existing effects look.
constexpr uint32_t kForceMultiplierKey = 0xE37A82FBu;
constexpr uint32_t kForceDirectionKey = 0x49CA3FC1u;
constexpr uint32_t kForceTiltXKey = 0xEEF627ABu;
constexpr uint32_t kForceTiltZKey = 0x89375938u;
constexpr uint32_t kForceGravityKey = 0xF04DBBABu;
constexpr uint32_t kForceRotationSpeedKey = 0xBFB09356u;
constexpr uint32_t kForceRotationAttractionKey = 0xA12A3ABAu;
constexpr uint32_t kForceVectorSpeedKey = 0x06539BFFu;
constexpr uint32_t kForceVectorAttractionKey = 0x011BBAF4u;
constexpr uint32_t kForceDragKey = 0x653AECF2u;

struct FieldVector
{
    float x, y, z;
};

// Uses the 3x3 part alone, because the inputs are directions and must not pick up the matrix's
// translation. Scale is kept, so callers that want a pure direction normalise the result.
FieldVector Apply3x3(const Matrix4x4f& m, const FieldVector& v)
{
    return FieldVector{m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
                       m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
                       m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z};
}

// The negated comparison also catches NaN, which fails every comparison, so a NaN length gives
// zero just as a vanishing one does. A particle exactly at the centre therefore gets no direction
// instead of a division by zero.
FieldVector NormalisedOrZero(const FieldVector& v)
{
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(q > 1e-30f))
        return FieldVector{0.0f, 0.0f, 0.0f};
    const float s = 1.0f / std::sqrt(q);
    return FieldVector{v.x * s, v.y * s, v.z * s};
}

// The tilt R = Rx(a) Rz(b), as rows.
struct FieldTilt
{
    float r[3][3];
    FieldVector Rotate(const FieldVector& v) const
    {
        return FieldVector{r[0][0] * v.x + r[0][1] * v.y + r[0][2] * v.z, r[1][0] * v.x + r[1][1] * v.y + r[1][2] * v.z,
                           r[2][0] * v.x + r[2][1] * v.y + r[2][2] * v.z};
    }
    // R's inverse, its transpose.
    FieldVector Undo(const FieldVector& v) const
    {
        return FieldVector{r[0][0] * v.x + r[1][0] * v.y + r[2][0] * v.z, r[0][1] * v.x + r[1][1] * v.y + r[2][1] * v.z,
                           r[0][2] * v.x + r[1][2] * v.y + r[2][2] * v.z};
    }
};

// Turns about z by b first, then about x by a, both in radians. With a = 0 and b a quarter turn,
// Rotate takes (1, 0, 0) to (0, 1, 0), and Undo takes it back.
FieldTilt MakeTilt(float a, float b)
{
    float sa, ca, sb, cb;
    ForceFieldSinCos(a, sa, ca);
    ForceFieldSinCos(b, sb, cb);
    return FieldTilt{{{cb, -sb, 0.0f}, {ca * sb, ca * cb, -sa}, {sa * sb, sa * cb, ca}}};
}

// Shape is 0 for the sphere, 1 for the hemisphere, 2 for the cylinder and 3 for the box, matching
// the switch in ForceFieldKernel. As a template argument it leaves no shape test inside the
// particle loop.
template <int Shape>
void RunForceField(ParticleBuffer& p, size_t first, size_t end, const Matrix4x4f& simToField,
                   const Matrix4x4f& fieldToSim, const ForceFieldParameters& field, const float dt[4],
                   const MinMaxCurve& multiplier)
{
    const float endRange = field.endRange;
    // Everything below divides by endRange, so a field without extent has to leave here.
    if (endRange == 0.0f)
        return;
    const float startRange = field.startRange;
    const float invEnd = 1.0f / endRange;
    const float startOverEnd = startRange / endRange;
    // Equal ranges leave no width to measure across: every inside particle is at time 0.
    const float width = endRange - startRange;
    const float endOverWidth = width > 0.0f ? endRange / width : 0.0f;
    // The distance at which gravity changes sign. Ranges 2 and 10 with a focus of 0.5 give 2 + 8 *
    // 0.5 = 6.
    const float focusDistance = startRange + width * field.gravityFocus;
    // Randomness is a fraction of a full turn, and the draw is centred on zero later: 0.25 gives
    // 1.57 radians here, so a tilt of up to about 0.785 either way.
    const float tiltA = field.rotationRandomness[0] * 6.2831855f;
    const float tiltB = field.rotationRandomness[1] * 6.2831855f;
    const bool tilted = tiltA > 1e-6f || tiltB > 1e-6f;
    // Maps a coordinate from -endRange..endRange to -0.5..0.5, to which the texel lookup adds 0.5.
    const float vectorScale = 0.5f * invEnd;
    // The effects are switched on or off once per call from the curves' scalars, which spares the
    // loop the work of idle ones.
    const bool direction =
        field.directionX.scalar != 0.0f || field.directionY.scalar != 0.0f || field.directionZ.scalar != 0.0f;
    const bool gravity = field.gravity.scalar != 0.0f;
    // Both scalars must be non-zero. With a constant speed of 0 the step would otherwise still
    // pull velocities towards rest.
    const bool rotation = field.rotationSpeed.scalar != 0.0f && field.rotationAttraction.scalar != 0.0f;
    // The colour count is checked against the full volume because the texel index below is used
    // without a further bounds check. Casting the width first makes the product size_t, so it is
    // not computed in 32-bit signed arithmetic.
    const bool vectorField = !field.vectorFieldColors.empty() && field.vectorFieldAttraction.scalar > 0.0f &&
                             field.vectorFieldWidth > 0 && field.vectorFieldHeight > 0 && field.vectorFieldDepth > 0 &&
                             field.vectorFieldColors.size() >= static_cast<size_t>(field.vectorFieldWidth) *
                                                                  field.vectorFieldHeight * field.vectorFieldDepth;
    const bool drag = field.drag.scalar != 0.0f;
    // Each curve has its own index here, and a new curve needs one that no other curve uses.
    LocalCurveCaches caches[10];

    for (size_t group = first; group < end; group += 4)
    {
        const size_t groupEnd = std::min(end, group + 4);
        float m[4], dist[4], t[4];
        bool outside[4];
        FieldVector local[4];
        FieldTilt tilt[4];
        bool allOutside = true;
        for (size_t i = group; i < groupEnd; ++i)
        {
            const size_t lane = i - group;
            const uint32_t seed = p.randomSeed[i];
            // Ages are stored as percentages while curves run over 0..1, hence the factor 0.01.
            // The multiplier follows the particle's age, unlike the field's own curves, which
            // follow its distance.
            m[lane] = multiplier.Evaluate(p.agePercent[i] * 0.01f, ParticleRandom01(seed + kForceMultiplierKey));
            const Vector3f q = simToField.MultiplyPoint3(Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]));
            FieldVector v{q.x, q.y, q.z};
            if (tilted)
            {
                // The tilt comes from the seed alone, so a particle keeps it between steps.
                // Turning the position rather than the field lets every shape test below stay
                // aligned to the axes.
                tilt[lane] = MakeTilt((ParticleRandom01(seed + kForceTiltXKey) - 0.5f) * tiltA,
                                      (ParticleRandom01(seed + kForceTiltZKey) - 0.5f) * tiltB);
                v = tilt[lane].Rotate(v);
            }
            local[lane] = v;
            bool further = false;
            if constexpr (Shape == 2)
            {
                // Distance from the y axis only; the height is tested separately against half the
                // length on either side.
                dist[lane] = std::sqrt(v.x * v.x + v.z * v.z);
                further = std::fabs(v.y) >= field.length * 0.5f;
            }
            else if constexpr (Shape == 3)
                dist[lane] = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
            else
            {
                dist[lane] = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
                if constexpr (Shape == 1)
                    further = v.y < 0.0f;
            }
            // Equals (dist - startRange) / width, held to 0..1. With ranges 2 and 10 and a
            // distance of 4 it is (0.4 - 0.2) * 1.25 = 0.25. Outside particles need a bounded
            // value too, since the drag curve is evaluated for them as well.
            t[lane] = std::max((std::min(dist[lane], endRange) * invEnd - startOverEnd) * endOverWidth, 0.0f);
            // Both range limits count as inside.
            outside[lane] = dist[lane] > endRange || startRange > dist[lane] || further;
            allOutside = allOutside && outside[lane];
        }
        // Only a group that is outside as a whole is skipped. In a mixed group the second pass
        // still visits the outside particles, so every effect there has to check the flag.
        if (allOutside)
            continue;
        for (size_t i = group; i < groupEnd; ++i)
        {
            const size_t lane = i - group;
            const uint32_t seed = p.randomSeed[i];
            // Groups start at first, so this index is the same as lane even when first is not a
            // multiple of four.
            const float h = dt[(i - first) & 3];
            const float mi = m[lane];
            const FieldVector& x = local[lane];
            FieldVector vel{p.velocity[0][i], p.velocity[1][i], p.velocity[2][i]};
            if (!outside[lane])
            {
                const float ti = t[lane];
                if (direction)
                {
                    const FieldVector force{
                        EvaluateWithLocalCaches(field.directionX, ti, ParticleSeedRandom(seed, kForceDirectionKey, 1),
                                                caches[0]),
                        EvaluateWithLocalCaches(field.directionY, ti, ParticleSeedRandom(seed, kForceDirectionKey, 2),
                                                caches[1]),
                        EvaluateWithLocalCaches(field.directionZ, ti, ParticleSeedRandom(seed, kForceDirectionKey, 3),
                                                caches[2])};
                    // The force is not normalised after the transform, so a scale in fieldToSim
                    // scales it too, unlike the gravity and rotation directions.
                    const FieldVector f = Apply3x3(fieldToSim, force);
                    vel.x += h * mi * f.x;
                    vel.y += h * mi * f.y;
                    vel.z += h * mi * f.z;
                }
                if (gravity)
                {
                    const float g = EvaluateWithLocalCaches(field.gravity, ti,
                                                            ParticleRandom01(seed + kForceGravityKey), caches[3]);
                    // For the cylinder the height is dropped, so the push is square to the axis
                    // rather than aimed at a point.
                    FieldVector towards = Shape == 2 ? FieldVector{x.x, 0.0f, x.z} : x;
                    // x lies in the particle's tilted frame, so the vector must be turned back
                    // before fieldToSim applies.
                    if (tilted)
                        towards = tilt[lane].Undo(towards);
                    FieldVector dir = NormalisedOrZero(Apply3x3(fieldToSim, towards));
                    // dir points away from the centre or axis. For a positive strength, particles
                    // nearer than the focus are pushed outwards and those beyond it are drawn in;
                    // with the focus at 6, one at distance 4 moves out and one at 8 moves in.
                    const float k = focusDistance > dist[lane] ? mi * g : -(mi * g);
                    vel.x += dir.x * k;
                    vel.y += dir.y * k;
                    vel.z += dir.z * k;
                }
                if (rotation)
                {
                    const float s = EvaluateWithLocalCaches(field.rotationSpeed, ti,
                                                            ParticleRandom01(seed + kForceRotationSpeedKey), caches[4]);
                    const float k = EvaluateWithLocalCaches(
                        field.rotationAttraction, ti, ParticleRandom01(seed + kForceRotationAttractionKey), caches[5]);
                    // Square to the radius in the xz plane: a particle at (1, 0, 0) gets (0, 0,
                    // -1). On the axis the tangent is zero, so the blend below only pulls its
                    // velocity towards zero.
                    FieldVector tangent{x.z, 0.0f, -x.x};
                    if (tilted)
                        tangent = tilt[lane].Undo(tangent);
                    const FieldVector dir = NormalisedOrZero(Apply3x3(fieldToSim, tangent));
                    const float pull = mi * k;
                    // Blends the velocity towards the target by pull: 0 leaves it, 1 replaces it,
                    // and a velocity of 2 with a target of 6 and a pull of 0.25 becomes 3.
                    vel.x += (mi * s * dir.x - vel.x) * pull;
                    vel.y += (mi * s * dir.y - vel.y) * pull;
                    vel.z += (mi * s * dir.z - vel.z) * pull;
                }
                if (vectorField)
                {
                    auto texel = [&](float c, int32_t size) {
                        // With endRange 10 and 16 texels, a coordinate of 5 gives (0.25 + 0.5) *
                        // 16 = 12. A coordinate of 10 gives 16, which is held to the last texel,
                        // 15.
                        const float scaled = (c * vectorScale + 0.5f) * static_cast<float>(size);
                        // Truncated towards zero, then kept inside; NaN falls to the first texel.
                        const float kept = scaled >= 0.0f ? std::min(scaled, static_cast<float>(size - 1)) : 0.0f;
                        return static_cast<size_t>(kept);
                    };
                    const size_t w = static_cast<size_t>(field.vectorFieldWidth);
                    const size_t hgt = static_cast<size_t>(field.vectorFieldHeight);
                    // Texels are stored with x running fastest, then y, then z.
                    const size_t index = texel(x.x, field.vectorFieldWidth) + w * texel(x.y, field.vectorFieldHeight) +
                                         w * hgt * texel(x.z, field.vectorFieldDepth);
                    const ColorRGBAf& c = field.vectorFieldColors[index];
                    const float s = EvaluateWithLocalCaches(field.vectorFieldSpeed, ti,
                                                            ParticleRandom01(seed + kForceVectorSpeedKey), caches[6]);
                    const float k = EvaluateWithLocalCaches(
                        field.vectorFieldAttraction, ti, ParticleRandom01(seed + kForceVectorAttractionKey), caches[7]);
                    const FieldVector target = Apply3x3(fieldToSim, FieldVector{c.r, c.g, c.b});
                    const float pull = mi * k;
                    vel.x += (s * target.x - vel.x) * pull;
                    vel.y += (s * target.y - vel.y) * pull;
                    vel.z += (s * target.z - vel.z) * pull;
                }
            }
            if (drag)
            {
                const float c = EvaluateWithLocalCaches(field.drag, t[lane], ParticleRandom01(seed + kForceDragKey),
                                                        caches[8]);
                const FieldVector animated{p.animatedVelocity[0][i], p.animatedVelocity[1][i],
                                           p.animatedVelocity[2][i]};
                // Drag brakes the whole motion, animated part included, though only the velocity
                // is written. If a total of 4 made of 3 plus 1 animated is halved to 2, the stored
                // velocity becomes 1.
                const FieldVector total{vel.x + animated.x, vel.y + animated.y, vel.z + animated.z};
                const float q = total.x * total.x + total.y * total.y + total.z * total.z;
                float size = p.hasSize ? p.size[0][i] : p.startSize[0][i];
                if (p.has3DSize)
                    size = p.hasSize ? std::max({p.size[0][i], p.size[1][i], p.size[2][i]})
                                     : std::max({p.startSize[0][i], p.startSize[1][i], p.startSize[2][i]});
                // The area of a disc whose diameter is the size, the largest axis for 3D sizes:
                // size 2 gives 1 * 3.14. Without the option the factor is a neutral 1.
                const float area = field.multiplyDragByParticleSize ? (size * 0.5f) * (size * 0.5f * 3.1415927f) : 1.0f;
                const float speedFactor = field.multiplyDragByParticleVelocity ? q : 1.0f;
                // A zero here leaves the speed of an outside particle as it was.
                const float k = outside[lane] ? 0.0f : c * area * speedFactor;
                const float speed = std::sqrt(q);
                if (speed > 1e-15f)
                {
                    // Stops at zero so that strong drag cannot reverse the motion: speed 1 with a
                    // step of 0.1 and a drag of 20 would give -1 and becomes 0. The threshold
                    // above keeps the division from meeting a speed of zero.
                    const float newSpeed = std::max(speed - h * (mi * k), 0.0f);
                    const float r = newSpeed / speed;
                    vel = FieldVector{total.x * r - animated.x, total.y * r - animated.y, total.z * r - animated.z};
                }
                else
                    vel = FieldVector{-animated.x, -animated.y, -animated.z};
            }
            p.velocity[0][i] = vel.x;
            p.velocity[1][i] = vel.y;
            p.velocity[2][i] = vel.z;
        }
    }
}
} // namespace

// Takes radians and converts them to turns, so half of pi goes in as 0.25.
void ForceFieldSinCos(float angle, float& s, float& c)
{
    // The same whole-turn polynomial as the orbits'.
    OrbitalSinCos(angle * 0.15915494f, s, c);
}

void ForceFieldKernel(ParticleBuffer& particles, size_t first, size_t end, const Matrix4x4f& simToField,
                      const Matrix4x4f& fieldToSim, const ForceFieldParameters& field, const float dt[4],
                      const MinMaxCurve& multiplier)
{
    switch (field.shape)
    {
    case kForceFieldShapeSphere: RunForceField<0>(particles, first, end, simToField, fieldToSim, field, dt, multiplier); break;
    case kForceFieldShapeHemisphere: RunForceField<1>(particles, first, end, simToField, fieldToSim, field, dt, multiplier); break;
    case kForceFieldShapeCylinder: RunForceField<2>(particles, first, end, simToField, fieldToSim, field, dt, multiplier); break;
    case kForceFieldShapeBox: RunForceField<3>(particles, first, end, simToField, fieldToSim, field, dt, multiplier); break;
    default: break;
    }
}
