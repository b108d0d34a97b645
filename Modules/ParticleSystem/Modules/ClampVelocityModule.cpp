/*
 * Limits particle speed and applies drag, working on groups of four particles within each chunk.
 * ClampVelocitySetup first derives what is constant for the call: which of the two effects run,
 * the share of the excess to remove per time step, and the rotations for per-axis limits. The
 * kernel then loads total velocities, changes them and stores them back less the animated part.
 * The limit runs before the drag, which reloads the velocities the limit has just written. The
 * four time steps belong to particles by their offset from first, modulo 4.
 */
#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/ClampVelocitySetup.h"
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ParticleModuleKernels.h"
#include "Modules/ParticleSystem/ParticleModuleTransfer.h"
#include "Modules/ParticleSystem/ParticleSystemTransfer.h"
#include "Runtime/Math/SimdMath.h"

ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : x(label), y(label), z(label), magnitude(label), drag(label)
{
    // The limits get their starting value of 1 here, because SetDefaults resets no curve but drag.
    x.Reset(kMinMaxStateScalar, 1.0f);
    y.Reset(kMinMaxStateScalar, 1.0f);
    z.Reset(kMinMaxStateScalar, 1.0f);
    magnitude.Reset(kMinMaxStateScalar, 1.0f);
    drag.Reset(kMinMaxStateScalar, 1.0f);
    SetDefaults();
}

void ClampVelocityModule::SetDefaults()
{
    enabled = false;
    inWorldSpace = separateAxis = false;
    multiplyDragByParticleSize = multiplyDragByParticleVelocity = true;
    // With dampen and drag both 0 the kernel returns before touching a particle.
    dampen = 0.0f;
    drag.Reset(kMinMaxStateScalar, 0.0f);
}

template <class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored order of the fields, so moving one changes the
    // layout.
    TransferEnabled(transfer);
    TransferMinMaxCurveNonNegative(x, transfer, "x");
    TransferMinMaxCurveNonNegative(y, transfer, "y");
    TransferMinMaxCurveNonNegative(z, transfer, "z");
    TransferMinMaxCurveNonNegative(magnitude, transfer, "magnitude");
    // Stored before inWorldSpace, the reverse of the members' order.
    TransferBool(separateAxis, transfer, "separateAxis");
    TransferBool(inWorldSpace, transfer, "inWorldSpace");
    TransferBool(multiplyDragByParticleSize, transfer, "multiplyDragByParticleSize");
    TransferBool(multiplyDragByParticleVelocity, transfer, "multiplyDragByParticleVelocity");
    // Pads after the run of flags, ahead of the float.
    transfer.Align();
    TransferFloat01(dampen, transfer, "dampen");
    transfer.Transfer(drag, "drag");
    // Holds the drag scalars to 0..100000 and rebuilds the polynomial forms, which depend on the
    // scalar just read.
    drag.ClampLimited();
}

PARTICLE_INSTANTIATE_TRANSFER(ClampVelocityModule)

namespace
{
// s moved towards the limit by the share f when above it.
inline float ClampTowardsLimit(float s, float limit, float f)
{
    // Written as a negated test so that a NaN on either side returns s unchanged. Above the limit,
    // s = 10 with limit 4 and f = 0.5 gives 7. The rounding matters for a large s: from 1e8 to a
    // limit of 0.1, the sum would give 0.
    if (!(s > limit))
        return s;
    // A whole share lands on the limit itself, not on s + (limit - s) with its rounding.
    return f >= 1.0f ? limit : s + f * (limit - s);
}

// The same for four lanes, bit for bit.
inline __m128 ClampTowardsLimit4(__m128 s, __m128 limit, __m128 f)
{
    // Both outcomes are computed for every lane and the masks choose; a NaN comparison is false,
    // so such a lane keeps s as in the scalar form.
    const __m128 moved = _mm_add_ps(s, _mm_mul_ps(f, _mm_sub_ps(limit, s)));
    const __m128 target = simd::Select(_mm_cmpge_ps(f, _mm_set1_ps(1.0f)), limit, moved);
    return simd::Select(_mm_cmpgt_ps(s, limit), target, s);
}

// Four particles from p: their total velocities (velocity plus animated velocity) per axis;
// lanes past the live ones hold 0 and are never written back.
struct VelocityLanes
{
    // One register per axis; p is the particle in lane 0 and lanes the number of live ones.
    __m128 v[3];
    size_t p;
    size_t lanes;
};

VelocityLanes LoadTotals(const ParticleBuffer& buffer, size_t p, size_t lanes)
{
    VelocityLanes out{{}, p, lanes};
    for (int a = 0; a < 3; ++a)
    {
        alignas(16) float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // A short last group reads only live particles: a chunk of 10 ends with a group of 2.
        for (size_t k = 0; k < lanes; ++k)
            v[k] = buffer.velocity[a][p + k] + buffer.animatedVelocity[a][p + k];
        out.v[a] = _mm_load_ps(v);
    }
    return out;
}

// The new totals, less the animated velocity, which stays as it was.
void StoreTotals(ParticleBuffer& buffer, const VelocityLanes& lanes)
{
    for (int a = 0; a < 3; ++a)
    {
        alignas(16) float v[4];
        _mm_store_ps(v, lanes.v[a]);
        // The animated velocity must be the same as when LoadTotals added it, or the difference
        // would leak into the velocity.
        for (size_t k = 0; k < lanes.lanes; ++k)
            buffer.velocity[a][lanes.p + k] = v[k] - buffer.animatedVelocity[a][lanes.p + k];
    }
}

__m128 LengthsSquared(const VelocityLanes& lanes)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(lanes.v[0], lanes.v[0]), _mm_mul_ps(lanes.v[1], lanes.v[1])),
                      _mm_mul_ps(lanes.v[2], lanes.v[2]));
}

// Each lane's own entry of a four-lane time-step table, for the particles from p.
__m128 LaneValues(const float values[4], size_t p, size_t first)
{
    alignas(16) float v[4];
    // Counting from first ties an entry to its particle, not to its lane: with first = 100 and p =
    // 106 the lanes take entries 2, 3, 0 and 1.
    for (size_t k = 0; k < 4; ++k)
        v[k] = values[(p + k - first) & 3];
    return _mm_load_ps(v);
}
} // namespace

ClampVelocitySetup::ClampVelocitySetup(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                                       const ParticleRuntimeState& state, const float dt[4])
    : limit(module.dampen > 0.0f), dragOn(module.drag.scalar != 0.0f), turn(false)
{
    // The power makes the result independent of how time is divided. With dampen 0.5, a step of
    // 1/30 removes half the excess and a step of 1/15 removes 0.75, as two steps of 1/30 would.
    // Dampen 1 gives a share of 1 for any positive step, and a step of 0 gives a share of 0.
    for (int k = 0; k < 4; ++k)
        share[k] = 1.0f - std::pow(1.0f - module.dampen, 30.0f * dt[k]);
    const ParticleModuleSpaces spaces(settings, state);
    // The matrices are requested only for per-axis limits, as a rotation does not alter a speed.
    // They may be read only when turn is true.
    turn = module.separateAxis && ModuleSpace::GetRotationPair(toSimulation, toLimit, spaces.simulationInWorld,
                                                               module.inWorldSpace, spaces.localToWorld,
                                                               spaces.worldToLocal);
}

// Fills three rows of limits with separateAxis and row 0 alone without it, so the caller must read
// by the same flag. Each axis has its own row of random values, all drawn under one key.
void EvaluateClampVelocityLimits(const ClampVelocityModule& module, const ParticleChunk& chunk,
                                 float (*limits)[kParticleChunk])
{
    if (module.separateAxis)
    {
        alignas(16) float r[3][kParticleChunk];
        chunk.Draws(kParticleKeyClampVelocity, 3, r);
        const MinMaxCurve* axes[3] = {&module.x, &module.y, &module.z};
        for (int a = 0; a < 3; ++a)
            chunk.EvaluateWith(*axes[a], r[a], limits[a]);
    }
    else
        chunk.Evaluate(module.magnitude, kParticleKeyClampVelocity, limits[0]);
}

void ClampVelocityKernel(const ClampVelocityModule& module, const ParticleSystemReadOnlyState& settings,
                         const ParticleRuntimeState& state, ParticleBuffer& buffer, size_t first, size_t end,
                         const float dt[4])
{
    const ClampVelocitySetup setup(module, settings, state, dt);
    if (!setup.limit && !setup.dragOn)
        return;
    const bool limit = setup.limit, dragOn = setup.dragOn, turn = setup.turn;
    const float* share = setup.share;
    const ModuleMatrix3x3& toSimulation = setup.toSimulation;
    const ModuleMatrix3x3& toLimit = setup.toLimit;
    ForEachParticleChunk(buffer, first, end, [&](const ParticleChunk& chunk) {
        alignas(16) float limits[3][kParticleChunk];
        if (limit)
        {
            EvaluateClampVelocityLimits(module, chunk, limits);
            for (size_t i = 0; i < chunk.count; i += 4)
            {
                // Loads fewer than four particles at the end of a chunk; the spare lanes stay 0
                // through the steps below.
                VelocityLanes v = LoadTotals(buffer, chunk.first + i, std::min<size_t>(4, chunk.count - i));
                const __m128 f = LaneValues(share, chunk.first + i, first);
                if (module.separateAxis)
                {
                    alignas(16) float lanes[3][4];
                    for (int a = 0; a < 3; ++a)
                        _mm_store_ps(lanes[a], v.v[a]);
                    // Into the limit's space and back lane by lane; the limit itself four at a time.
                    if (turn)
                        for (int k = 0; k < 4; ++k)
                        {
                            const Vector3f t = MultiplyColumns(toLimit, lanes[0][k], lanes[1][k], lanes[2][k]);
                            lanes[0][k] = t.x;
                            lanes[1][k] = t.y;
                            lanes[2][k] = t.z;
                        }
                    for (int a = 0; a < 3; ++a)
                    {
                        // The limit applies to the size of the component, whichever way it points:
                        // -10 with limit 4 and share 0.5 becomes 10, then 7, then -7.
                        const __m128 c = _mm_load_ps(lanes[a]);
                        const __m128 limited = ClampTowardsLimit4(simd::Abs(c), _mm_loadu_ps(limits[a] + i), f);
                        // The sign of c restored; a zero component stays 0.
                        const __m128 zero = _mm_setzero_ps();
                        // Flipping the sign bit negates all four lanes.
                        const __m128 negated = _mm_xor_ps(limited, _mm_set1_ps(-0.0f));
                        const __m128 signedLimited = simd::Select(
                            _mm_cmpgt_ps(c, zero), limited, simd::Select(_mm_cmplt_ps(c, zero), negated, zero));
                        _mm_store_ps(lanes[a], signedLimited);
                    }
                    if (turn)
                        for (int k = 0; k < 4; ++k)
                        {
                            const Vector3f t = MultiplyColumns(toSimulation, lanes[0][k], lanes[1][k], lanes[2][k]);
                            lanes[0][k] = t.x;
                            lanes[1][k] = t.y;
                            lanes[2][k] = t.z;
                        }
                    for (int a = 0; a < 3; ++a)
                        v.v[a] = _mm_load_ps(lanes[a]);
                }
                else
                {
                    // The direction is the velocity divided by its speed, which is 0 / 0 for a
                    // particle at rest; the mask replaces that with 0. Example: (6, 0, 8) has
                    // speed 10, and with limit 5 and share 0.5 the new speed is 7.5, giving (4.5,
                    // 0, 6).
                    const __m128 lengthSquared = LengthsSquared(v);
                    const __m128 s = _mm_sqrt_ps(lengthSquared);
                    const __m128 hasDirection = _mm_cmpgt_ps(lengthSquared, _mm_set1_ps(1e-30f));
                    const __m128 limited = ClampTowardsLimit4(s, _mm_loadu_ps(limits[0] + i), f);
                    for (int a = 0; a < 3; ++a)
                        v.v[a] = _mm_mul_ps(simd::Select(hasDirection, _mm_div_ps(v.v[a], s), _mm_setzero_ps()),
                                            limited);
                }
                StoreTotals(buffer, v);
            }
        }
        if (dragOn)
        {
            alignas(16) float d[kParticleChunk];
            // Drag draws its random values under its own key, separate from those of the limits.
            chunk.Evaluate(module.drag, kParticleKeyDrag, d);
            // Uses the current size when the buffer keeps one and the start size otherwise, taking
            // the first axis in both cases.
            const ParticleFloatArray& sizes = buffer.hasSize ? buffer.size[0] : buffer.startSize[0];
            for (size_t i = 0; i < chunk.count; i += 4)
            {
                const size_t p = chunk.first + i;
                const size_t lanes = std::min<size_t>(4, chunk.count - i);
                // Loaded afresh because the limit above may have changed the stored velocities.
                VelocityLanes v = LoadTotals(buffer, p, lanes);
                const __m128 s = _mm_sqrt_ps(LengthsSquared(v));
                __m128 amount = _mm_loadu_ps(d + i);
                if (module.multiplyDragByParticleSize)
                {
                    alignas(16) float size[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                    for (size_t k = 0; k < lanes; ++k)
                        size[k] = sizes[p + k];
                    // The disc of the particle's size: pi (size / 2)^2.
                    const __m128 half = _mm_mul_ps(_mm_load_ps(size), _mm_set1_ps(0.5f));
                    amount = _mm_mul_ps(amount, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(3.14159265f), half), half));
                }
                // Uses the speed from before the drag, so the loss grows with its square.
                if (module.multiplyDragByParticleVelocity)
                    amount = _mm_mul_ps(amount, _mm_mul_ps(s, s));
                const __m128 zero = _mm_setzero_ps();
                // Example with only the velocity factor on: speed 4 and drag 0.5 make the amount
                // 8, and a step of 0.1 leaves 4 - 0.8 = 3.2.
                const __m128 slowed = _mm_sub_ps(s, _mm_mul_ps(LaneValues(dt, p, first), amount));
                // Drag never reverses a particle (a NaN speed stays NaN, as max(x, 0) keeps it).
                const __m128 speed = simd::Select(_mm_cmplt_ps(slowed, zero), zero, slowed);
                // Masks the division by a zero speed; a particle at or below this threshold is
                // left with a total velocity of 0.
                const __m128 moving = _mm_cmpgt_ps(s, _mm_set1_ps(1e-15f));
                for (int a = 0; a < 3; ++a)
                    v.v[a] = simd::Select(moving, _mm_mul_ps(_mm_div_ps(v.v[a], s), speed), zero);
                StoreTotals(buffer, v);
            }
        }
    });
}
