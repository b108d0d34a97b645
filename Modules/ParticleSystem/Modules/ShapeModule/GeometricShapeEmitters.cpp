// The geometric shapes: per batch of four, shape-space positions, directions and texture
// coordinates, with each shape's random draws in their fixed order.
#include <algorithm>
#include <cmath>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeEmitters.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"

namespace
{
using namespace shape_math;

// Values that depend only on the shape's settings, worked out once per EmitGeometric call and
// shared by its batches. With t as radiusThickness, t = 0 makes the inner bounds 1, which leaves
// just the outer surface, and larger t lets particles lie further in.
struct GeoGeometricSetup
{
    float shellCubed = 0.0f; // (1 - t)^3 of the sphere and hemisphere
    float sinA = 0.0f, cosA = 1.0f;
    float coneInner = 0.001f; // max(1 - t, 0.001)
    float circleInner = 0.0f; // (1 - t)^2
    float donutInner = 0.001f;
    Vector3f boxKeep{1.0f, 1.0f, 1.0f};
};

// True for the shapes whose batch function starts with GeoAngles; the box shapes, the edge and the
// rectangle take no angle.
bool GeoUsesArc(int32_t type)
{
    return type == kShapeSphere || type == kShapeHemisphere || type == kShapeCone || type == kShapeConeVolume ||
           type == kShapeCircle || type == kShapeDonut;
}

// Fills theta with four angles in radians around z, converting the arc from degrees. Callers run
// it before their own draws, and moving it would change which random numbers each value receives.
void GeoAngles(ShapeEmitContext& context, size_t first, float theta[4])
{
    ShapeModule& shape = *context.shape;
    shape_emitters::SelectAlong(shape, shape.arc, shape.arc.value * kDegreesToRadians, kTwoPi, shape.arcPositionEnd,
                                shape.arcPositionStart, context, first, true, theta);
}

void GeoSphere(ShapeEmitContext& context, const GeoGeometricSetup& setup, size_t first, ShapeBatch& batch, bool hemisphere)
{
    ShapeModule& shape = *context.shape;
    float theta[4], uz[4], ur[4];
    GeoAngles(context, first, theta);
    shape_random::Floats(shape.random, uz);
    shape_random::Floats(shape.random, ur);
    const float r = shape.radius.value;
    for (int k = 0; k < 4; ++k)
    {
        // Spreading z evenly between -1 and 1 spreads directions evenly over the sphere's area.
        // The hemisphere keeps v in the upper half: a draw of 0.5 gives v = 0.75 and z = 0.5,
        // where the sphere gets v = 0.5 and z = 0.
        const float v = hemisphere ? 0.5f + 0.5f * uz[k] : uz[k];
        const float z = 2.0f * v - 1.0f, s = Sqrt(1.0f - z * z);
        const Vector3f d(s * Cos(theta[k]), s * Sin(theta[k]), z);
        // Volume grows with the cube of the radius, so the draw blends the cubes and the root
        // follows. With t = 0.5, shellCubed is 0.125: a draw of 0 gives rho = 1 and a draw of 1
        // gives 0.5.
        const float rho = CubeRoot(1.0f - ur[k] + ur[k] * setup.shellCubed);
        batch.direction[k] = d;
        batch.position[k] = Vector3f(d.x * r * rho, d.y * r * rho, d.z * r * rho);
        batch.u[k] = theta[k] / kTwoPi;
        batch.v[k] = v;
    }
}

void GeoCone(ShapeEmitContext& context, const GeoGeometricSetup& setup, size_t first, ShapeBatch& batch, bool volume)
{
    ShapeModule& shape = *context.shape;
    float theta[4], ur[4], ul[4] = {}, uphi[4] = {}, us[4] = {};
    GeoAngles(context, first, theta);
    shape_random::Floats(shape.random, ur);
    const float amount = shape.randomDirectionAmount;
    // Which numbers are drawn depends on the settings: the volume form draws a distance, the plain
    // form two more sets only when it randomises directions. Particles emitted later therefore see
    // a different sequence when the amount changes between 0 and a positive value.
    if (volume)
        shape_random::Floats(shape.random, ul);
    else if (amount > 0.0f)
    {
        shape_random::Floats(shape.random, uphi);
        shape_random::Floats(shape.random, us);
    }
    const float radius = shape.radius.value;
    for (int k = 0; k < 4; ++k)
    {
        // The blend is done on the squared radius to spread points evenly over the base disc. With
        // coneInner = 0.25, a draw of 1 gives big = 0.25 and r = 0.5.
        const float big = 1.0f - ur[k] * (1.0f - setup.coneInner);
        const float r = Sqrt(big);
        const float c = Cos(theta[k]), s = Sin(theta[k]);
        Vector3f position(radius * r * c, radius * r * s, 0.0f);
        float p = r * c, q = r * s;
        if (!volume && amount > 0.0f)
        {
            // Picks a second point in the unit disc and moves (p, q) towards it. As both points
            // lie in the disc, any blend with an amount up to 1 does too, so the direction stays
            // within the cone's angle. The position is left alone.
            const float phi = kTwoPi * uphi[k], disc = Sqrt(1.0f - us[k] * 0.999f);
            p += (disc * Cos(phi) - p) * amount;
            q += (disc * Sin(phi) - q) * amount;
        }
        const Vector3f direction(setup.sinA * p, setup.sinA * q, setup.cosA);
        if (volume)
        {
            // The direction is shorter than 1 for points inside the rim, so it is normalised
            // first; otherwise l would not be the distance travelled along it.
            const Vector3f along = Normalize(direction, Vector3f(0.0f, 0.0f, 0.0f));
            const float l = shape.length * ul[k];
            position = Vector3f(position.x + along.x * l, position.y + along.y * l, position.z + along.z * l);
        }
        batch.position[k] = position;
        batch.direction[k] = direction;
        batch.u[k] = big * c / 2.0f + 0.5f;
        batch.v[k] = big * s / 2.0f + 0.5f;
    }
}

void GeoCircle(ShapeEmitContext& context, const GeoGeometricSetup& setup, size_t first, ShapeBatch& batch)
{
    ShapeModule& shape = *context.shape;
    float theta[4], ur[4];
    GeoAngles(context, first, theta);
    shape_random::Floats(shape.random, ur);
    const float radius = shape.radius.value;
    for (int k = 0; k < 4; ++k)
    {
        // Blends squared radii for an even spread over the ring's area: with t = 0.5, circleInner
        // is 0.25, and draws of 0 and 1 give r = 0.5 and r = 1.
        const float r = Sqrt(setup.circleInner + (1.0f - setup.circleInner) * ur[k]);
        const float c = Cos(theta[k]), s = Sin(theta[k]);
        batch.position[k] = Vector3f(radius * r * c, radius * r * s, 0.0f);
        batch.direction[k] = Vector3f(c, s, 0.0f);
        batch.u[k] = r * c / 2.0f + 0.5f;
        batch.v[k] = r * s / 2.0f + 0.5f;
    }
}

void GeoEdge(ShapeEmitContext& context, size_t first, ShapeBatch& batch)
{
    ShapeModule& shape = *context.shape;
    const float radius = shape.radius.value;
    float x[4];
    shape_emitters::SelectAlong(shape, shape.radius, radius, 1.0f, shape.radiusPositionEnd, shape.radiusPositionStart,
                                context, first, false, x);
    for (int k = 0; k < 4; ++k)
    {
        // The selected x runs along 0 to radius and is stretched over the whole edge: with radius
        // 2, x = 0.5 lands at -1 and has u = 0.25.
        batch.position[k] = Vector3f(2.0f * x[k] - radius, 0.0f, 0.0f);
        batch.direction[k] = Vector3f(0.0f, 1.0f, 0.0f);
        batch.u[k] = x[k] / radius;
        batch.v[k] = 0.0f;
    }
}

void GeoBox(ShapeEmitContext& context, ShapeBatch& batch)
{
    float ux[4], uy[4], uz[4];
    shape_random::Floats(context.shape->random, ux);
    shape_random::Floats(context.shape->random, uy);
    shape_random::Floats(context.shape->random, uz);
    for (int k = 0; k < 4; ++k)
    {
        // Points fill a unit cube centred on the origin; the box takes no size from the shape
        // here.
        batch.position[k] = Vector3f(ux[k] - 0.5f, uy[k] - 0.5f, uz[k] - 0.5f);
        batch.direction[k] = Vector3f(0.0f, 0.0f, 1.0f);
        batch.u[k] = ux[k];
        batch.v[k] = uy[k];
    }
}

// GeoBox shell (points on the faces) and box edge (points on the edges).
void GeoBoxSurface(ShapeEmitContext& context, const GeoGeometricSetup& setup, ShapeBatch& batch, bool edges)
{
    SimdRandom& random = context.shape->random;
    float ux[4], uy[4], uz[4], tx[4], ty[4], tz[4];
    uint32_t w[4];
    // All seven sets are drawn for both forms, so shell and edge leave the random sequence at the
    // same place.
    shape_random::Floats(random, ux);
    shape_random::Floats(random, uy);
    shape_random::Floats(random, uz);
    shape_random::Words(random, w);
    shape_random::Floats(random, tx);
    shape_random::Floats(random, ty);
    shape_random::Floats(random, tz);
    for (int k = 0; k < 4; ++k)
    {
        float c[3] = {ux[k], uy[k], uz[k]};
        const uint32_t face = w[k] % 3u;
        for (uint32_t axis = 0; axis < 3; ++axis)
        {
            // The shell snaps the chosen axis and the edge form snaps the two others. With draws
            // (0.7, 0.2, 0.4) and face 0, the shell gives (1, 0.2, 0.4) and the edge form (0.7, 0,
            // 0).
            const bool snap = edges ? axis != face : axis == face;
            if (snap)
                c[axis] = c[axis] >= 0.5f ? 1.0f : 0.0f;
        }
        const float keep[3] = {1.0f - context.shape->boxThickness.x * tx[k], 1.0f - context.shape->boxThickness.y * ty[k],
                               1.0f - context.shape->boxThickness.z * tz[k]};
        (void)setup;
        batch.position[k] = Vector3f(c[0] * keep[0] - 0.5f, c[1] * keep[1] - 0.5f, c[2] * keep[2] - 0.5f);
        batch.direction[k] = Vector3f(0.0f, 0.0f, 1.0f);
        batch.u[k] = c[0] * keep[0];
        batch.v[k] = c[1] * keep[1];
    }
}

void GeoDonut(ShapeEmitContext& context, const GeoGeometricSetup& setup, size_t first, ShapeBatch& batch)
{
    ShapeModule& shape = *context.shape;
    float theta[4], uphi[4], us[4];
    GeoAngles(context, first, theta);
    shape_random::Floats(shape.random, uphi);
    shape_random::Floats(shape.random, us);
    const float radius = shape.radius.value;
    for (int k = 0; k < 4; ++k)
    {
        const float phi = kTwoPi * uphi[k];
        const float e = setup.donutInner + (1.0f - setup.donutInner) * us[k];
        const float s = shape.donutRadius * e;
        const float ct = Cos(theta[k]), st = Sin(theta[k]), cp = Cos(phi), sp = Sin(phi);
        batch.direction[k] = Vector3f(ct * cp, st * cp, sp);
        // Theta goes round the ring and phi round the tube. With radius 2, tube distance s = 0.5
        // and theta 0, phi = 0 gives x = 2.5 on the outside and phi = pi gives x = 1.5 on the
        // inside.
        batch.position[k] = Vector3f(ct * (radius + s * cp), st * (radius + s * cp), s * sp);
        batch.u[k] = e * cp / 2.0f + 0.5f;
        batch.v[k] = e * sp / 2.0f + 0.5f;
    }
}

void GeoRectangle(ShapeEmitContext& context, ShapeBatch& batch)
{
    float ux[4], uy[4];
    shape_random::Floats(context.shape->random, ux);
    shape_random::Floats(context.shape->random, uy);
    for (int k = 0; k < 4; ++k)
    {
        batch.position[k] = Vector3f(ux[k] - 0.5f, uy[k] - 0.5f, 0.0f);
        batch.direction[k] = Vector3f(0.0f, 0.0f, 1.0f);
        batch.u[k] = ux[k];
        batch.v[k] = uy[k];
    }
}
} // namespace

void shape_emitters::EmitGeometric(ShapeEmitContext& context)
{
    ShapeModule& shape = *context.shape;
    const int32_t type = shape.type;
    // Tested before any draw, so an unknown type leaves the random sequence untouched as well as
    // the particles.
    const bool known = GeoUsesArc(type) || type == kShapeBox || type == kShapeSingleSidedEdge || type == kShapeBoxShell ||
                       type == kShapeBoxEdge || type == kShapeRectangle;
    // The old type numbers (converted when read) leave the particles at their start values.
    if (!known)
        return;
    GeoGeometricSetup setup;
    const float t = shape.radiusThickness;
    // This is a cube by logarithms. At t = 1, log2(0) is minus infinity and exp2 of that is 0, so
    // the full sphere comes out right without a special case.
    setup.shellCubed = std::exp2(3.0f * std::log2(1.0f - t));
    const float angle = shape.angle * kDegreesToRadians;
    setup.sinA = Sin(angle);
    setup.cosA = Cos(angle);
    setup.coneInner = std::max(1.0f - t, 0.001f);
    setup.circleInner = (1.0f - t) * (1.0f - t);
    setup.donutInner = std::max(1.0f - t, 0.001f);
    // The cone randomises its directions within itself.
    if (type == kShapeCone)
        context.randomDirectionAmount = 0.0f;
    ShapeTextureSampler sampler;
    ShapeTextureSampler::Init(sampler, shape);
    ParticleBuffer& particles = *context.particles;
    const size_t end = particles.GetParticleCount();
    // Batch functions fill all four lanes even when fewer particles remain: six particles from
    // start 0 take batches at 0 and 4, and use as many random numbers as eight would.
    for (size_t first = context.start; first < end; first += 4)
    {
        ShapeBatch batch;
        switch (type)
        {
        case kShapeSphere: GeoSphere(context, setup, first, batch, false); break;
        case kShapeHemisphere: GeoSphere(context, setup, first, batch, true); break;
        case kShapeCone: GeoCone(context, setup, first, batch, false); break;
        case kShapeConeVolume: GeoCone(context, setup, first, batch, true); break;
        case kShapeCircle: GeoCircle(context, setup, first, batch); break;
        case kShapeSingleSidedEdge: GeoEdge(context, first, batch); break;
        case kShapeBox: GeoBox(context, batch); break;
        case kShapeBoxShell: GeoBoxSurface(context, setup, batch, false); break;
        case kShapeBoxEdge: GeoBoxSurface(context, setup, batch, true); break;
        case kShapeDonut: GeoDonut(context, setup, first, batch); break;
        // Only the rectangle gets here, because other types without a case were turned away above.
        // A new shape needs both an entry in known and a case.
        default: GeoRectangle(context, batch); break;
        }
        PlaceParticles(context, first, batch);
        if (sampler.HasPixels())
            ShapeTextureSampler::Apply(sampler, particles, first, batch.u, batch.v);
    }
}
