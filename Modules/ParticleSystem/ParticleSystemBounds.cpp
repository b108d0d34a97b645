// The box a system's particles take up, in simulation space: their centres, the tails of
// stretched billboards, the oldest trail points and a margin for their size; or, for a system
// simulated in closed form, the box its settings allow, without looking at particles.
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/ParticleSystem.h"

namespace
{
// The slots past the live count up to the next multiple of four take the last live particle's
// value, so that four-lane loops over them (here and in the renderer) see a real particle.
template <class Array>
void PadToFour(Array& values, size_t live)
{
    const size_t padded = (live + 3) & ~size_t(3);
    if (live == 0 || values.size() < live || values.capacity() < padded)
        return;
    for (size_t i = live; i < padded; ++i)
        values.data()[i] = values.data()[live - 1];
}

void PadParticles(ParticleBuffer& buffer, size_t live)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        PadToFour(buffer.position[axis], live);
        PadToFour(buffer.velocity[axis], live);
        PadToFour(buffer.animatedVelocity[axis], live);
        PadToFour(buffer.rotation[axis], live);
        PadToFour(buffer.startSize[axis], live);
        if (buffer.hasSize)
            PadToFour(buffer.size[axis], live);
    }
    PadToFour(buffer.agePercent, live);
}

// The largest factor a size module's curve for one axis gives (1 with the module off); without
// separate axes the first curve serves every axis.
template <class SizeModuleType>
float SizeFactor(const SizeModuleType& module, int axis)
{
    if (!module.enabled)
        return 1.0f;
    const MinMaxCurve* curves[3] = {&module.curve, &module.y, &module.z};
    return CalculateValueRange(*curves[module.separateAxes ? axis : 0]).second;
}
} // namespace

void ParticleSystem::UpdateBounds(const ParticleRendererBoundsSettings* renderer)
{
    ParticleBuffer& buffer = *m_Particles;
    ParticleRuntimeState& state = m_State;
    const bool world = m_ReadOnlyState.moveWithTransform == kParticleSystemSimulationSpaceWorld;
    const size_t live = buffer.GetParticleCount();
    const bool closedForm = state.procedural && !state.settingsDirty;
    if (renderer == nullptr && hasRendererBounds)
        renderer = &rendererBounds;
    PadParticles(buffer, live);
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
    // A trail reaches back to its oldest point.
    const TrailModule& trail = m_Modules.trail;
    if (trail.enabled && trail.mode == 0 && buffer.hasTrails && !closedForm)
    {
        const ParticleTrails& trails = buffer.trails;
        const uint64_t ring = trails.GetRingSize();
        const size_t n = std::min<size_t>(static_cast<size_t>(trails.GetCapacity()), live);
        const bool toSimulation = trail.worldSpace && !world;
        for (size_t i = 0; i < n && ring != 0 && i < trails.count.size(); ++i)
        {
            if (trails.count[i] == 0)
                continue;
            const uint64_t index = i * ring + trails.start[i] % ring;
            if (index >= trails.points.size())
                continue;
            const ParticleTrailPoint& point = trails.points[index];
            const Vector3f p(point.x, point.y, point.z);
            enclose(toSimulation ? state.worldToSimulation.MultiplyPoint3(p) : p);
        }
    }
    // The size margin: the largest size the settings allow (start size times the size modules'
    // largest factors), or an emit operation gave.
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
        float s = CalculateValueRange(*sizes[axis]).second * SizeFactor(m_Modules.size, axis) *
                  SizeFactor(m_Modules.sizeBySpeed, axis);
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
    // A particle's light reaches as far as its range scaled by the particle's size.
    const LightsModule& lights = m_Modules.lights;
    if (lights.enabled)
        m *= std::max(lights.GetTemplateReach() * lights.rangeCurve.scalar, 1.0f);
    m *= 0.71f;
    if (world)
        m *= std::max({state.emitterScale.x, state.emitterScale.y, state.emitterScale.z});
    // Sprites larger than the first draw larger quads.
    const UVModule& uv = m_Modules.uv;
    if (uv.enabled && uv.mode == 1)
    {
        float largest = 1.0f;
        for (size_t i = 1; i < uv.spriteEntries.size(); ++i)
            largest = std::max({largest, uv.spriteEntries[i].size.x, uv.spriteEntries[i].size.y});
        m *= largest;
    }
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
