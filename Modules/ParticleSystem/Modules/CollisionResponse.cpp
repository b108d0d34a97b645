/*
 * Turns detected collisions into changes of the particles. It first draws the bounce, lifetime
 * loss and dampen factors for all candidates, then applies the candidates to the buffer one at a
 * time. Each pass reads position and velocity afresh, so a second candidate for the same particle
 * starts from the result of the one applied before it. A particle is killed by raising its age
 * above 100 percent rather than by removing it here, which keeps the candidates' particle indices
 * valid.
 */
#include "Modules/ParticleSystem/Modules/CollisionResponse.h"
#include <algorithm>
#include <bit>
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSubEmitters.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/ParticleUpdateJob.h"

namespace
{
// Just above 100 %: dead at the next kill check.
const float kCollisionKilledAge = std::bit_cast<float>(0x42C80001u);

// The curve's value at time 0 for random r: the response takes only the start of a curve.
float ValueAtStart(const MinMaxCurve& curve, float r)
{
    return curve.Evaluate(0.0f, r);
}
} // namespace

void RespondToCollisions(const CollisionCandidates& candidates, ParticleUpdateJob& job, ParticleBuffer& buffer,
                         const CollisionStepParams& params, SimdRandom& random, const float dt[4])
{
    const size_t n = candidates.size();
    // Rounded up to whole groups of four, 5 becoming 8, because the loop below writes four values
    // at a time; that also fills every uninitialized element.
    const size_t padded = (n + 3) & ~size_t(3);
    dynamic_array<float> factors(kMemTempJobAlloc);
    factors.resize_uninitialized(padded * 3);
    float* bounceFactor = factors.data();
    float* lifetimeLoss = bounceFactor + padded;
    float* dampenFactor = lifetimeLoss + padded;
    for (size_t g = 0; g < n; g += 4)
    {
        float r[4];
        // Each group draws for bounce, loss and dampen in this order; changing it changes the
        // outcome for a given random state.
        random.GetFloat(r);
        for (size_t k = 0; k < 4; ++k)
            bounceFactor[g + k] = 1.0f - ValueAtStart(*params.bounce, r[k]);
        random.GetFloat(r);
        for (size_t k = 0; k < 4; ++k)
            lifetimeLoss[g + k] = ValueAtStart(*params.energyLoss, r[k]);
        random.GetFloat(r);
        for (size_t k = 0; k < 4; ++k)
            dampenFactor[g + k] = 1.0f - ValueAtStart(*params.dampen, r[k]);
    }

    const size_t count = buffer.GetParticleCount();
    const ParticleRuntimeState& state = *job.runtimeState;
    const bool world = job.readOnlyState->moveWithTransform == kParticleSystemSimulationSpaceWorld;
    for (size_t c = n; c-- > 0;)
    {
        const CollisionCandidate& candidate = candidates[c];
        const size_t i = static_cast<size_t>(candidate.particleIndex);
        if (i >= count)
            continue;
        const Vector3f N = candidate.normal;
        Vector3f C = candidate.position;
        const Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                   buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                   buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
        const float modifier = buffer.hasSpeedModifier ? buffer.speedModifier[i] : 1.0f;
        v = v * modifier;
        if (params.cache != nullptr)
        {
            // A cached surface is the plane through its point; it counts only when this step's
            // path enters it.
            const Vector3f d = v * dt[i & 3];
            // The step runs from s to p. With N = (0, 1, 0), C.y = 0, p.y = -0.1 and d.y = -0.4,
            // s.y is 0.3, den is -0.4 and t is 0.75, which puts the contact at height 0. The
            // negated tests also reject NaN.
            const float den = Dot(N, d);
            if (!(den < 0.0f) || -den < 0.00000011920929f)
                continue;
            const Vector3f s = p - d;
            const float t = Dot(N, C - s) / den;
            if (!(t >= 0.0f && t <= 1.0f))
                continue;
            C = s + d * t;
        }
        const float a = buffer.agePercent[i];
        float age = a + lifetimeLoss[c] * 100.0f;
        const float speedSquared = Dot(v, v);
        // Both speed comparisons are strict: a minimum of 0 kills nothing, and a speed equal to a
        // limit survives. Without a kill, age 40 and a loss of 0.25 give 65.
        if (age > 100.0f || speedSquared < params.minKillSpeedSquared || speedSquared > params.maxKillSpeedSquared)
            age = kCollisionKilledAge;
        buffer.agePercent[i] = age;
        const float u = std::clamp(age * 0.01f, 0.0f, 1.0f);

        // The overshoot past the contact is mirrored, dampened, then changed along the normal. For
        // N = (0, 1, 0), r = (0.2, -0.1, 0), dampen 0.5 and bounce 0.4, r1 is (0.1, 0.05, 0) and
        // r2 is (0.1, 0.02, 0). Velocity goes through the same steps.
        const Vector3f r = p - C;
        const Vector3f r1 = (r - N * (2.0f * Dot(r, N))) * dampenFactor[c];
        const Vector3f r2 = r1 - N * (bounceFactor[c] * Dot(N, r1));
        const Vector3f position = C + r2;
        const Vector3f w = (v - N * (2.0f * Dot(v, N))) * dampenFactor[c];
        Vector3f q = w - N * (bounceFactor[c] * Dot(N, w));
        // The buffer stores velocity without modifier and animated part, so both are taken out in
        // the reverse of the order they were applied.
        if (buffer.hasSpeedModifier)
            q = q / modifier;
        for (int axis = 0; axis < 3; ++axis)
        {
            buffer.position[axis][i] = (&position.x)[axis];
            buffer.velocity[axis][i] = (&q.x)[axis] - buffer.animatedVelocity[axis][i];
        }
        // A particle already dead (killed earlier in this step) raises nothing more.
        if (a > 100.0f)
            continue;
        // The check above uses the age from before this collision, so the collision that kills a
        // particle still triggers its sub-emitters and event.
        const uint64_t collisionEntries = job.subEmitterTypeCount[kSubEmitterCollision];
        for (uint64_t j = 0; j < collisionEntries; ++j)
        {
            ParticleSystemEmissionState emission = MakeSubEmitterEventState(state, buffer.randomSeed[i]);
            // Dividing the age fraction by the inverse lifetime gives the time lived: 0.25 / 0.5
            // is 0.5 seconds of a 2-second life.
            EmitFromSubEmitter(emission, job, buffer, kSubEmitterCollision, j, i, 0.0f,
                               u / buffer.invStartLifetime[i], u, u, 0.0f);
        }
        if (buffer.recordCollisionEvents && candidate.colliderInstanceID != 0)
        {
            // The event reports the velocity from before the response, and in world space.
            Vector3f intersection = C, normal = N, velocity = v;
            if (!world)
            {
                intersection = state.simulationToWorld.MultiplyPoint3(intersection);
                normal = state.simulationToWorld.MultiplyVector3(normal);
                velocity = state.simulationToWorld.MultiplyVector3(velocity);
            }
            buffer.collisionEvents.push_back(ParticleCollisionEvent(intersection, normal, velocity,
                                                                    candidate.colliderInstanceID,
                                                                    candidate.bodyInstanceID));
        }
    }
    // Ends with the particle count taken before the loop.
    buffer.Resize(count);
}

void SortCollisionEvents(dynamic_array<ParticleCollisionEvent>& events)
{
    // std::sort does not keep equal elements in order, so events of one component follow each
    // other in no particular order.
    std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.componentInstanceID < b.componentInstanceID;
    });
}
