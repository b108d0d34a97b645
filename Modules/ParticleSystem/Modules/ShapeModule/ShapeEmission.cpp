// The entry of shape emission and what every shape shares: the shape matrix, the selection along
// a multi-mode parameter, the per-step advance of the loop positions, the finishing step of a
// batch and the texture tint.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeEmitters.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleRuntimeState.h"
#include "Modules/ParticleSystem/ParticleSystemReadOnlyState.h"

// ---- Approximations -------------------------------------------------------------------------

namespace
{
// Approximates sin(2 * pi * y) with y in turns, for y within -0.25..0.25. Cos and Sin fold their
// angle into that range first; at y = 0.25 the sum comes to about 1.
float EmissionSinePolynomial(float y)
{
    const float y2 = y * y;
    return y * (6.283185f + y2 * (-41.34166f + y2 * (81.60182f + y2 * (-76.56862f + y2 * 39.65703f))));
}

// Given to particles by ShapeTextureSampler::Apply when clipping leaves them no alpha; they keep
// their slots in the buffer.
constexpr float kShapeExpiredAge = 100.00001f;
} // namespace

float shape_math::Cos(float a)
{
    // Converts to turns and takes the distance to the nearest whole turn, 0 to 0.5. A quarter
    // minus that lies in the polynomial's range: for an angle of pi, 0.25 - 0.5 = -0.25 gives -1.
    const float x = a * 0.15915494f;
    return EmissionSinePolynomial(0.25f - std::fabs(x - std::nearbyint(x)));
}

float shape_math::Sin(float a)
{
    // The same folding as Cos, shifted by a quarter turn: an angle of 0 gives 0.25 - 0.25 = 0.
    const float x = a * 0.15915494f - 0.25f;
    return EmissionSinePolynomial(0.25f - std::fabs(x - std::nearbyint(x)));
}

// Negative input and values that are not a number give 0, so no such value spreads into positions.
float shape_math::Sqrt(float v)
{
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

float shape_math::CubeRoot(float v)
{
    // Splits the float into exponent and mantissa, estimates log2 with a cubic, divides by 3 and
    // raises 2 to the result. For 8 the exponent is 3 and m is 0, so y = 1 and the result is 2.
    // Zero gives a tiny positive number, roughly 2 to the power -42, not 0.
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    const int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const float m = std::bit_cast<float>((bits & 0x7FFFFFu) | 0x3F800000u) - 1.0f;
    const float log2v = static_cast<float>(exponent) + m * (1.4379071f + m * (-0.6322882f + m * 0.19438113f));
    const float y = std::max(log2v / 3.0f, -127.0f);
    const float whole = std::floor(y);
    const float f = y - whole;
    return std::ldexp(1.0f + f * 0.6822701f + f * f * 0.3177299f, static_cast<int>(whole));
}

float shape_math::Atan2(float y, float x)
{
    const float ratio = std::fabs(y / x);
    auto polynomial = [](float t) {
        const float t2 = t * t;
        return t * (0.99999946f +
                    t2 * (-0.33326459f +
                          t2 * (0.19881524f +
                                t2 * (-0.13487266f + t2 * (0.083871357f + t2 * (-0.037013143f + t2 * 0.0078625083f))))));
    };
    // The polynomial is used for ratios up to 1 only; steeper ones go through pi / 2 minus the
    // arctangent of the inverse. With x = 0 and y not 0 the ratio is infinite, its inverse 0, and
    // the angle pi / 2.
    float a = ratio <= 1.0f ? polynomial(ratio) : 1.57079633f - polynomial(1.0f / ratio);
    // Two zeros give a ratio that is not a number; the angle is then 0 before the signs are
    // applied.
    if (std::isnan(ratio))
        a = 0.0f;
    // Tests the sign bit, so negative zero counts as the left half plane. For y = 1 and x = -1, pi
    // / 4 becomes 3 * pi / 4, and copysign then picks the half by y.
    if (std::signbit(x))
        a = 3.14159265f - a;
    return std::copysign(a, y);
}

Vector3f shape_math::Normalize(const Vector3f& v, const Vector3f& fallback)
{
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated test sends a zero, extremely short or not-a-number vector to the fallback, which
    // is returned unscaled. PlaceParticles relies on this for shapes whose direction or position
    // can vanish.
    if (!(lengthSquared > 1e-30f))
        return fallback;
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return Vector3f(v.x * inverse, v.y * inverse, v.z * inverse);
}

// Multiplies the four bytes separately, treating 255 as one: 128 by 128 gives 64, and 255 leaves
// the other byte unchanged. No channel is special, so the byte order doesn't matter as long as
// both colours share it.
uint32_t shape_emitters::MultiplyColors(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        const uint32_t t = x * y + 128;
        result |= (((t + (t >> 8)) >> 8) & 0xFF) << shift;
    }
    return result;
}

// ---- Shape matrix ---------------------------------------------------------------------------

void ShapeModule::BuildShapeMatrix(const Vector3f& s, float m[4][3]) const
{
    using namespace shape_math;
    // Half angles, because the products below form a quaternion. It turns about Z first, then X,
    // then Y.
    const float hx = m_Rotation.x * kDegreesToRadians * 0.5f, hy = m_Rotation.y * kDegreesToRadians * 0.5f,
                hz = m_Rotation.z * kDegreesToRadians * 0.5f;
    const float cx = Cos(hx), sx = Sin(hx), cy = Cos(hy), sy = Sin(hy), cz = Cos(hz), sz = Sin(hz);
    const float x = sx * cy * cz + cx * sy * sz;
    const float y = cx * sy * cz - sx * cy * sz;
    const float z = cx * cy * sz - sx * sy * cz;
    const float w = cx * cy * cz + sx * sy * sz;
    // Each row is the image of one shape axis. A rotation of 90 degrees about Y gives x = z = 0
    // and y = w = 0.7071, so the last row becomes (1, 0, 0): the shape's Z axis points along X.
    const float r[3][3] = {
        {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)},
        {2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)},
        {2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)},
    };
    const float scale[3] = {m_Scale.x, m_Scale.y, m_Scale.z};
    const float emitterScale[3] = {s.x, s.y, s.z};
    // The shape's own scale acts along its axes before the rotation, the emitter scale along the
    // result's axes after it. Swapping the two indices would shear a rotated shape differently.
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column][row] = emitterScale[row] * r[column][row] * scale[column];
    // The position is scaled by the emitter only, not by the shape's rotation or scale. It sits in
    // its own row so that directions can go through the matrix without being moved.
    m[3][0] = s.x * m_Position.x;
    m[3][1] = s.y * m_Position.y;
    m[3][2] = s.z * m_Position.z;
}

// ---- Selection along a parameter ------------------------------------------------------------

float shape_emitters::EmissionFraction(const ParticleEmitTiming& timing, size_t k)
{
    // For step 0.25 and offset 0.5, particle 1 gets 0.375. The clamp keeps interpolation between
    // the step's two positions from overshooting.
    return std::clamp(timing.step * (timing.offset + static_cast<float>(k)), 0.0f, 1.0f);
}

// Fills four lanes with positions along the parameter, by mode: random draws, a position that
// moves with time and wraps or bounces, or an even spread by index over the particles of this
// call. A spread above 0 snaps to multiples of range * spread.
void shape_emitters::SelectAlong(ShapeModule& shape, const MultiModeParameter& parameter, float range,
                                 float loopScale, float end, float begin, const ShapeEmitContext& context,
                                 size_t first, bool arcBased, float out[4])
{
    const float step = range * parameter.spread;
    if (parameter.mode == kShapeModeRandom)
    {
        const float ranges[4] = {range, range, range, range}, steps[4] = {step, step, step, step};
        MultiModeParameter::RandomValue(shape.random, ranges, steps, out);
        return;
    }
    for (int lane = 0; lane < 4; ++lane)
    {
        const size_t k = first + static_cast<size_t>(lane) - context.start;
        if (parameter.mode == kShapeModeLoop || parameter.mode == kShapeModePingPong)
        {
            // An empty range has nowhere to loop to: the start of the range.
            if (!(range > 0.0f))
            {
                out[lane] = 0.0f;
                continue;
            }
            const float t = EmissionFraction(context.timing, k);
            // t = 0 lies at the end of the step and t = 1 at its beginning; loopScale then brings
            // the stored position into the units of range.
            float x = (end + (begin - end) * t) * loopScale;
            if (step > 0.0f)
                x = step * std::floor(x / step);
            if (parameter.mode == kShapeModeLoop)
            {
                // Wraps into the range; truncation keeps the sign, hence the correction. With
                // range 360, 750 becomes 30 and -30 becomes 330.
                x = x - range * std::trunc(x / range);
                if (x < 0.0f)
                    x += range;
            }
            else
            {
                const float y = x / range;
                // Bounces with a period of two ranges: with range 360, 450 is y = 1.25 and comes
                // back to about 270. The small subtraction keeps y = 1 just under 1, so that the
                // floor doesn't send the turning point to 0.
                float m = std::fabs(y - 2.0f * std::trunc(y / 2.0f));
                if (m >= 1.0f)
                    m = 2.0f - m - 0.000001f;
                x = range * (m - std::floor(m));
            }
            out[lane] = x;
            continue;
        }
        // On a full circle both ends are the same point, so the divisor is the count: four
        // particles get 0, 90, 180, 270. On an arc of 180 the divisor is the count minus one,
        // giving 0, 60, 120, 180 with both ends used.
        size_t n = (arcBased && shape.arc.value == 360.0f) ? context.count
                                                           : (context.count <= 1 ? 1 : context.count - 1);
        // A count of 0 on a full circle would otherwise divide by zero.
        n = std::max<size_t>(n, 1);
        float x = range * static_cast<float>(k) / static_cast<float>(n);
        if (step > 0.0f)
            x = step * std::floor(x / step);
        out[lane] = x;
    }
}

// ---- The finishing step ---------------------------------------------------------------------

namespace
{
// Takes a uniform height z and a uniform angle, which covers the sphere evenly; two uniform angles
// would crowd the poles. Inputs 0 and 0.5 give z = 0, s = 1 and the point (1, 0, 0).
Vector3f EmissionRandomOnSphere(float u1, float u2)
{
    using namespace shape_math;
    const float theta = kTwoPi * u1, z = 2.0f * u2 - 1.0f, s = Sqrt(1.0f - z * z);
    return Vector3f(s * Cos(theta), s * Sin(theta), z);
}

// The result isn't normalised, so a mix of two unit directions can be shorter than 1;
// PlaceParticles normalises after the shape matrix.
Vector3f EmissionMix(const Vector3f& a, const Vector3f& b, float t)
{
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

// Leaves out the translation row, which PlaceParticles adds for positions only.
Vector3f EmissionApply3x3(const float m[4][3], const Vector3f& v)
{
    return Vector3f(m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
                    m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z);
}
} // namespace

// Takes the shape-space batch from an emitter, changes it in place, and writes the particles. The
// order matters: directions are bent first, positions scattered next, and both then go through the
// shape matrix and the emitter matrix. The emitter must have finished its own offsets by then.
void shape_emitters::PlaceParticles(const ShapeEmitContext& context, size_t first, ShapeBatch& batch)
{
    using namespace shape_math;
    ShapeModule& shape = *context.shape;
    ParticleBuffer& particles = *context.particles;
    const Vector3f up(0.0f, 0.0f, 1.0f);
    Vector3f* d = batch.direction;
    Vector3f* p = batch.position;
    for (int k = 0; k < 4; ++k)
        d[k] = Normalize(d[k], up);
    // The draws happen only for an amount above 0, four lanes at a time even for a partial batch,
    // so turning the setting on shifts the random numbers that follow.
    if (context.randomDirectionAmount > 0.0f)
    {
        float u1[4], u2[4];
        shape_random::Floats(shape.random, u1);
        shape_random::Floats(shape.random, u2);
        for (int k = 0; k < 4; ++k)
            d[k] = EmissionMix(d[k], EmissionRandomOnSphere(u1[k], u2[k]), context.randomDirectionAmount);
    }
    // Bends the direction away from the shape's origin, using the position before the random
    // offset below is added. At the origin itself the direction is +Z.
    if (shape.sphericalDirectionAmount > 0.0f)
        for (int k = 0; k < 4; ++k)
            d[k] = EmissionMix(d[k], Normalize(p[k], up), shape.sphericalDirectionAmount);
    if (shape.randomPositionAmount > 0.0f)
    {
        float u1[4], u2[4];
        shape_random::Floats(shape.random, u1);
        shape_random::Floats(shape.random, u2);
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f r = EmissionRandomOnSphere(u1[k], u2[k]);
            // The offset has a fixed length, randomPositionAmount, in a random direction; points
            // land on a sphere around the original, not inside it.
            p[k] = Vector3f(p[k].x + r.x * shape.randomPositionAmount, p[k].y + r.y * shape.randomPositionAmount,
                            p[k].z + r.z * shape.randomPositionAmount);
        }
    }
    const Matrix3x3f& a = *context.emitter;
    const float(&m)[4][3] = context.shapeMatrix;
    const size_t live = particles.GetParticleCount();
    for (int k = 0; k < 4; ++k)
    {
        const size_t i = first + static_cast<size_t>(k);
        // Lanes of the last batch beyond the live particles are dropped here.
        if (i >= live)
            break;
        // The shape matrix can stretch a direction, so it is normalised before the emitter matrix
        // is applied. The result may again differ from length 1 if that matrix scales.
        const Vector3f dw = a.MultiplyVector3(Normalize(EmissionApply3x3(m, d[k]), up));
        const Vector3f local = EmissionApply3x3(m, p[k]);
        const Vector3f pw = a.MultiplyVector3(Vector3f(local.x + m[3][0], local.y + m[3][1], local.z + m[3][2]));
        // Positions are added to what the buffer already holds, while the velocity is overwritten
        // with the direction.
        particles.position[0][i] += pw.x;
        particles.position[1][i] += pw.y;
        particles.position[2][i] += pw.z;
        particles.velocity[0][i] = dw.x;
        particles.velocity[1][i] = dw.y;
        particles.velocity[2][i] = dw.z;
        if (particles.has3DRotation && shape.alignToDirection)
        {
            // Works from the shape-space direction. ca and cb are built so that d.z * ca - d.x *
            // cb equals the length in the XZ plane, making the first angle the pitch against that
            // plane and the second the turn about Y. Direction (0, 0, 1) adds 0 and pi.
            const float lengthSquared = d[k].x * d[k].x + d[k].z * d[k].z;
            // These values stand for a direction straight along Y, where the division below would
            // be by zero: (0, 1, 0) adds -pi / 2 to both angles.
            float ca = 0.0f, cb = d[k].y;
            if (lengthSquared > 1e-30f)
            {
                const float length = std::sqrt(lengthSquared);
                ca = d[k].z / length;
                cb = -d[k].x / length;
            }
            particles.rotation[0][i] += Atan2(-d[k].y, d[k].z * ca - d[k].x * cb);
            particles.rotation[1][i] += Atan2(-cb, -ca);
        }
        if (particles.hasAxisOfRotation && context.axisRequest)
        {
            // The cross product of +Z and the direction, perpendicular to both. When the direction
            // runs close to Z and this gets 0.1 or shorter, the same construction is tried on the
            // transformed position, and last +Y: direction (0, 0, 1) at (0, 2, 5) gives (-1, 0,
            // 0).
            Vector3f c(-d[k].y, d[k].x, 0.0f);
            if (c.x * c.x + c.y * c.y <= 0.01f)
                c = Vector3f(-pw.y, pw.x, 0.0f);
            const Vector3f axis =
                c.x * c.x + c.y * c.y <= 0.01f ? Vector3f(0.0f, 1.0f, 0.0f) : Normalize(c, Vector3f(0.0f, 1.0f, 0.0f));
            particles.axisOfRotation[0][i] = axis.x;
            particles.axisOfRotation[1][i] = axis.y;
            particles.axisOfRotation[2][i] = axis.z;
        }
    }
}

// ---- Texture tint ---------------------------------------------------------------------------

void ShapeTextureSampler::Init(ShapeTextureSampler& sampler, const ShapeModule& shape)
{
    // Starts from defaults so that a reused sampler keeps no pixels from earlier. The pointer set
    // below borrows from shape.texturePixels, which must not be resized while the sampler is in
    // use.
    sampler = ShapeTextureSampler();
    if (shape.resolvedTexture != nullptr && !shape.texturePixels.empty())
    {
        sampler.pixels = shape.texturePixels.data();
        sampler.width = shape.textureWidth;
        sampler.height = shape.textureHeight;
        // The pixel copy must cover the grid it is indexed by.
        if (static_cast<size_t>(sampler.width) * static_cast<size_t>(sampler.height) > shape.texturePixels.size())
            sampler.pixels = nullptr;
    }
    sampler.clipChannel = shape.m_TextureClipChannel;
    // A threshold that is not a number (damaged settings pass the clamps) clips nothing.
    const float threshold = shape.m_TextureClipThreshold > 0.0f ? std::min(shape.m_TextureClipThreshold, 1.0f) : 0.0f;
    // Scaled to 0..256 for comparison with a byte: 0.5 becomes 128, 0 clips nothing, and 1 becomes
    // 256, which is above any byte and clips each texel.
    sampler.clipThreshold = static_cast<int32_t>(threshold * 256.0f);
    sampler.colorAffects = shape.m_TextureColorAffectsParticles;
    sampler.alphaAffects = shape.m_TextureAlphaAffectsParticles;
    sampler.bilinear = shape.m_TextureBilinearFiltering;
}

namespace
{
uint32_t EmissionPack(const ColorRGBA32& c)
{
    uint32_t packed = 0;
    std::memcpy(&packed, &c, sizeof(packed));
    return packed;
}

ColorRGBA32 EmissionUnpack(uint32_t packed)
{
    ColorRGBA32 c;
    std::memcpy(&c, &packed, sizeof(packed));
    return c;
}

// Two channels at a time: a + ((b - a) * f) / 256 in each.
uint32_t EmissionLerp8(uint32_t a, uint32_t b, uint32_t f)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int32_t x = static_cast<int32_t>((a >> shift) & 0xFF), y = static_cast<int32_t>((b >> shift) & 0xFF);
        // Uses floor, so falling channels round downwards as rising ones do: from 1 to 0 with f =
        // 128, -0.5 becomes -1 and the result is 0. As f is at most 255, b is never fully reached
        // across a wide gap: 0 to 255 ends at 254.
        const int32_t c = x + static_cast<int32_t>(std::floor(static_cast<float>((y - x) * static_cast<int32_t>(f)) / 256.0f));
        result |= (static_cast<uint32_t>(c) & 0xFF) << shift;
    }
    return result;
}
} // namespace

void ShapeTextureSampler::Sample(const ShapeTextureSampler& s, const float u[4], const float v[4], ColorRGBA32 out[4])
{
    // Reads s.pixels without testing it, so the caller has to know there are pixels; EmitOnMesh
    // asks HasPixels first.
    for (int k = 0; k < 4; ++k)
    {
        // Coordinates below 0 (or not a number, from damaged settings) read the first texel.
        const float cu = u[k] > 0.0f ? std::min(u[k], 0.9999f) : 0.0f;
        const float cv = v[k] > 0.0f ? std::min(v[k], 0.9999f) : 0.0f;
        float x = cu * static_cast<float>(s.width);
        float y = cv * static_cast<float>(s.height);
        uint32_t texel = 0;
        // Clamps both indices to the grid, so the texture doesn't wrap around at its borders.
        auto at = [&](int32_t px, int32_t py) {
            px = std::clamp(px, 0, s.width - 1);
            py = std::clamp(py, 0, s.height - 1);
            return EmissionPack(s.pixels[static_cast<size_t>(px) + static_cast<size_t>(s.width) * static_cast<size_t>(py)]);
        };
        if (!s.bilinear)
            texel = at(static_cast<int32_t>(x), static_cast<int32_t>(y));
        else
        {
            // Texel centres lie at half steps, hence the shift. With width 4 and u = 0.5, x goes
            // from 2 to 1.5 and texels 1 and 2 are mixed with fx = 127. Near the first border the
            // shift stops at 0, and at the last one both columns are the same.
            x = std::max(x - 0.5f, 0.0f);
            y = std::max(y - 0.5f, 0.0f);
            const int32_t x0 = static_cast<int32_t>(x), y0 = static_cast<int32_t>(y);
            const int32_t x1 = std::min(x0 + 1, s.width - 1), y1 = std::min(y0 + 1, s.height - 1);
            const uint32_t fx = static_cast<uint32_t>((x - std::floor(x)) * 255.0f);
            const uint32_t fy = static_cast<uint32_t>((y - std::floor(y)) * 255.0f);
            const uint32_t top = EmissionLerp8(at(x0, y0), at(x1, y0), fx);
            const uint32_t bottom = EmissionLerp8(at(x0, y1), at(x1, y1), fx);
            texel = EmissionLerp8(top, bottom, fy);
        }
        ColorRGBA32 c = EmissionUnpack(texel);
        // Copied before the flags below replace any channel, so clipping by alpha or a colour
        // works even when that channel doesn't tint. The mask keeps the index within the four
        // entries.
        const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
        if (static_cast<int32_t>(channels[s.clipChannel & 3]) < s.clipThreshold)
            c.a = 0;
        else
        {
            // 255 is neutral in MultiplyColors, so a channel that is switched off leaves the
            // particle's value as it was.
            if (!s.colorAffects)
                c.r = c.g = c.b = 255;
            if (!s.alphaAffects)
                c.a = 255;
        }
        out[k] = c;
    }
}

// Samples four lanes and multiplies them into the live particles' colours. It expects colours to
// be set already, since it scales what is there.
void ShapeTextureSampler::Apply(const ShapeTextureSampler& s, ParticleBuffer& particles, size_t first,
                                const float u[4], const float v[4])
{
    ColorRGBA32 samples[4];
    Sample(s, u, v, samples);
    const size_t live = particles.GetParticleCount();
    for (size_t k = 0; k < 4 && first + k < live; ++k)
    {
        const size_t i = first + k;
        particles.color[i] = shape_emitters::MultiplyColors(particles.color[i], EmissionPack(samples[k]));
        // Expires a particle only while clipping is active, unlike the mesh path, which does so
        // for any zero alpha. A threshold under 1/256 truncates to 0, and then transparent
        // particles live on. The alpha is taken as the top byte of the packed colour.
        if (s.clipThreshold >= 1 && (particles.color[i] >> 24) == 0)
            particles.agePercent[i] = kShapeExpiredAge;
    }
}

// ---- Entry points ---------------------------------------------------------------------------

void ShapeModule::Emit(ShapeModule& shape, const ParticleSystemReadOnlyState&, const ParticleRuntimeState& state,
                       ParticleBuffer& particles, const ParticleEmitTiming& timing, const Matrix3x3f& emitter,
                       size_t start, bool axisRequest, size_t count)
{
    // With no new particles the call ends before any random number is drawn or meshSpawnCounter
    // moves.
    if (start >= particles.GetParticleCount())
        return;
    ShapeEmitContext context;
    context.shape = &shape;
    context.particles = &particles;
    context.emitter = &emitter;
    // Rebuilt on each call, so changes to the shape's rotation, scale or position and to the
    // emitter scale show in the next emission.
    shape.BuildShapeMatrix(state.emitterScale, context.shapeMatrix);
    context.timing = timing;
    context.start = start;
    context.count = count;
    // A rectangle never gets an axis from PlaceParticles, even when one is requested.
    context.axisRequest = axisRequest && shape.type != kShapeRectangle;
    context.randomDirectionAmount = shape.randomDirectionAmount;
    if (shape.IsMeshType())
    {
        // EmitOnMesh uses both without testing them. A mesh type lacking either leaves the new
        // particles as they are and doesn't fall through to the geometric shapes.
        if (shape.sharedMeshData != nullptr && !shape.primitives.empty())
        {
            shape_emitters::EmitOnMesh(context);
            // Must follow the emission, which reads the counter as the index of its first
            // particle. It advances in random mode as well.
            shape.meshSpawnCounter += static_cast<uint32_t>(count);
        }
        return;
    }
    shape_emitters::EmitGeometric(context);
}

void ShapeModule::AdvanceParameterPositions(ShapeModule& shape, const ParticleSystemReadOnlyState& readOnly,
                                            const ParticleRuntimeState& state, float dt)
{
    // Elapsed share of the system's length, used to evaluate the speed; a length of 0 gives 0
    // instead of a division by zero.
    const float t = readOnly.lengthInSec > 0.0f ? state.time / readOnly.lengthInSec : 0.0f;
    auto advance = [&](MultiModeParameter& parameter, float& end, float& begin) {
        // The old end becomes the new beginning before the end moves, so successive steps join
        // without a gap: end 2.0, speed 0.5 and dt 0.02 give 2.0 to 2.01. Advancing twice between
        // emissions would lose the first stretch. The values aren't wrapped here; SelectAlong and
        // EmitOnMesh do that when reading.
        begin = end;
        end += dt * parameter.speed.Evaluate(t, 1.0f);
    };
    // The three parameters advance whatever their mode, so one switched to loop later starts from
    // a position that has kept moving.
    advance(shape.radius, shape.radiusPositionEnd, shape.radiusPositionStart);
    advance(shape.arc, shape.arcPositionEnd, shape.arcPositionStart);
    advance(shape.m_MeshSpawn, shape.meshSpawnPositionEnd, shape.meshSpawnPositionStart);
}
