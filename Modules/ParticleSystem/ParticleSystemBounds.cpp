// The box a system's particles take up, in simulation space: their centres, the tails of
// stretched billboards and a margin for their size; or, for a system simulated in closed form,
// the box its settings allow, without looking at particles.
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"

void ParticleSystem::UpdateBounds(const ParticleRendererBoundsSettings* renderer)
{
    ParticleBuffer& buffer = *m_Particles;
    ParticleRuntimeState& state = m_State;
    const bool world = m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    const size_t live = buffer.GetParticleCount();
    const bool closedForm = state.procedural && !state.settingsDirty;
    if (live == 0 && !closedForm)
    {
        const Vector3f origin = world ? state.simulationToWorld.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f tiny(0.00001f, 0.00001f, 0.00001f);
        state.boundsMin = origin - tiny;
        state.boundsMax = origin + tiny;
        return;
    }
    Vector3f lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
    auto enclose = [&](const Vector3f& p) {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    const bool stretched = renderer != nullptr && renderer->renderMode == 1;
    if (closedForm)
    {
        // From the settings alone: where particles are born and the farthest they travel along
        // their start directions in their lifetime (the shape's box and directions, or the
        // emission axis without a shape), and the fall under gravity over the longest lifetime.
        const float l1 = CalculateValueRange(m_Modules.initial.startLifetime).second;
        const std::pair<float, float> speed = CalculateValueRange(m_Modules.initial.startSpeed);
        const float a = l1 * speed.first, b = l1 * speed.second;
        lo = Vector3f(0.0f, 0.0f, std::min({0.0f, a, b}));
        hi = Vector3f(0.0f, 0.0f, std::max({0.0f, a, b}));
        if (m_Modules.shape.enabled)
        {
            lo = state.boundsMin;
            hi = state.boundsMax;
            ShapeModule::CalculateEmissionBounds(m_Modules.shape, lo, hi, state.emitterScale, a, b);
        }
        Vector3f d = m_Modules.initial.GetGravity() * (0.5f * l1 * l1 * m_Modules.initial.gravityModifier.scalar);
        if (!world)
            d = state.worldToSimulation.MultiplyVector3(d);
        lo = lo + Vector3f(std::min(d.x, 0.0f), std::min(d.y, 0.0f), std::min(d.z, 0.0f));
        hi = hi + Vector3f(std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f));
        // The velocity and force modules' displacement over the longest lifetime.
        auto widen = [&](const Vector3f& eMin, const Vector3f& eMax) {
            const Vector3f a = lo + eMin, b = hi + eMax;
            lo = Vector3f(std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z));
            hi = Vector3f(std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z));
        };
        Vector3f eMin, eMax;
        if (m_Modules.velocity.enabled)
        {
            m_Modules.velocity.GetDisplacementBounds(eMin, eMax, state.worldToSimulation, l1);
            widen(eMin, eMax);
        }
        if (m_Modules.force.enabled)
        {
            m_Modules.force.CalculateBoundsExpansion(eMin, eMax, state.worldToSimulation, l1);
            widen(eMin, eMax);
        }
        if (stretched)
        {
            float k = std::fabs(renderer->velocityScale);
            if (speed.second > 0.000001f)
                k += std::fabs(renderer->lengthScale) * CalculateValueRange(m_Modules.initial.startSize).second /
                     speed.second;
            const float grow = speed.second * k;
            lo = lo - Vector3f(grow, grow, grow);
            hi = hi + Vector3f(grow, grow, grow);
        }
    }
    for (size_t i = 0; i < live && !closedForm; ++i)
    {
        const Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        enclose(p);
        if (stretched)
        {
            const Vector3f v(buffer.velocity[0][i] + buffer.animatedVelocity[0][i],
                             buffer.velocity[1][i] + buffer.animatedVelocity[1][i],
                             buffer.velocity[2][i] + buffer.animatedVelocity[2][i]);
            const float lengthSquared = Dot(v, v);
            Vector3f tail = p - v * renderer->velocityScale;
            if (lengthSquared > 1e-30f)
                tail = tail - (v / std::sqrt(lengthSquared)) * (buffer.startSize[0][i] * renderer->lengthScale);
            enclose(tail);
        }
    }
    // The size margin: the largest start size the settings give, or an emit operation gave.
    const InitialModule& initial = m_Modules.initial;
    Vector3f extents(1.0f, 1.0f, 1.0f);
    if (renderer != nullptr && renderer->hasMesh)
    {
        for (int axis = 0; axis < 3; ++axis)
            (&extents.x)[axis] =
                2.0f * std::max(std::fabs((&renderer->meshMin.x)[axis]), std::fabs((&renderer->meshMax.x)[axis]));
        if (!buffer.has3DSize)
            extents.x = std::max({extents.x, extents.y, extents.z});
    }
    const MinMaxCurve* sizes[3] = {&initial.startSize, &initial.startSizeY, &initial.startSizeZ};
    float m = 0.0f;
    for (int axis = 0; axis < (buffer.has3DSize ? 3 : 1); ++axis)
    {
        float s = CalculateValueRange(*sizes[axis]).second;
        if (renderer != nullptr && renderer->renderMode == 4)
            s *= (&extents.x)[axis];
        m = std::max(m, s);
    }
    m = std::max(m, state.maxExternalSize);
    if (renderer != nullptr)
    {
        const float p = m * std::max({std::fabs(renderer->pivot.x), std::fabs(renderer->pivot.y),
                                      std::fabs(renderer->pivot.z)});
        lo = lo - Vector3f(p, p, p);
        hi = hi + Vector3f(p, p, p);
    }
    m *= 0.71f;
    if (world)
        m *= std::max({state.emitterScale.x, state.emitterScale.y, state.emitterScale.z});
    state.boundsMin = lo - Vector3f(m, m, m);
    state.boundsMax = hi + Vector3f(m, m, m);
}

void ParticleSystem::GetWorldBounds(Vector3f& center, Vector3f& extents) const
{
    center = (m_State.boundsMin + m_State.boundsMax) * 0.5f;
    extents = (m_State.boundsMax - m_State.boundsMin) * 0.5f;
    if (m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceWorld)
        return;
    const Matrix4x4f& m = m_State.simulationToWorld;
    const Vector3f local = extents;
    center = m.MultiplyPoint3(center);
    for (int row = 0; row < 3; ++row)
        (&extents.x)[row] = std::fabs(m.Get(row, 0)) * local.x + std::fabs(m.Get(row, 1)) * local.y +
                            std::fabs(m.Get(row, 2)) * local.z;
}
