/*
 * Computes the slope of gradient noise, not its value, for four lanes at a time in one, two or
 * three dimensions. Each function finds the lattice cell of a point, hashes the cell's corners to
 * gradients through the permutation table and differentiates the faded blend between them.
 * SampleNoiseOctaves adds several such samples at changing frequency and weight and divides by the
 * total weight. Results are the derivatives along the first two coordinates.
 */
#include "Modules/ParticleSystem/Modules/NoiseDerivatives.h"
#include <bit>
#include <cmath>

namespace noise_tables
{
namespace
{
constexpr int32_t kPerlin[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};
} // namespace

// The 256 entries stand here twice so that nested lookups need no second mask: an entry of at most
// 255 plus a cell of at most 255 plus a corner offset of 1 gives at most 511, the last index.
const int32_t kPermutation[512] = {
#define P16(o) kPerlin[(o) + 0], kPerlin[(o) + 1], kPerlin[(o) + 2], kPerlin[(o) + 3], kPerlin[(o) + 4], \
    kPerlin[(o) + 5], kPerlin[(o) + 6], kPerlin[(o) + 7], kPerlin[(o) + 8], kPerlin[(o) + 9], kPerlin[(o) + 10], \
    kPerlin[(o) + 11], kPerlin[(o) + 12], kPerlin[(o) + 13], kPerlin[(o) + 14], kPerlin[(o) + 15]
#define P256 P16(0), P16(16), P16(32), P16(48), P16(64), P16(80), P16(96), P16(112), P16(128), P16(144), P16(160), \
    P16(176), P16(192), P16(208), P16(224), P16(240)
    P256, P256
#undef P256
#undef P16
};

namespace
{
// float bits 0x3F3504F3
constexpr float kNoiseDiagonal = 0.70710677f;
} // namespace
// Eight entries match the hash mask of 7. The diagonals use 0.7071 per component so that they have
// length 1 like the axis directions.
const float kGradients2D[8][2] = {{1, 0},        {-1, 0},       {0, 1},         {0, -1},
                                  {kNoiseDiagonal, kNoiseDiagonal}, {-kNoiseDiagonal, kNoiseDiagonal}, {kNoiseDiagonal, -kNoiseDiagonal}, {-kNoiseDiagonal, -kNoiseDiagonal}};
// The twelve directions to the edges of a cube, followed by four repeats that fill the table to
// 16, so a mask of 15 can pick an entry without a division.
const float kGradients3D[16][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0}, {1, 0, 1},  {-1, 0, 1},
                                   {1, 0, -1}, {-1, 0, -1}, {0, 1, 1}, {0, -1, 1},  {0, 1, -1}, {0, -1, -1},
                                   {1, 1, 0}, {-1, 1, 0}, {0, -1, 1}, {0, -1, -1}};
} // namespace noise_tables

namespace
{
using noise_tables::kPermutation;
constexpr int32_t kNoiseLatticeMask = 255;

// The lattice cell of X (masked) and the fraction within it. Coordinates too large for a cell
// index (or not numbers) fall into cell 0; their fraction is then meaningless but finite input
// that large has no fraction left in a float anyway.
inline void NoiseLatticeCell(float x, int32_t& cell, float& u)
{
    // Rounding down, not towards zero, keeps the fraction in step for negative input: -0.25 gives
    // a floor of -1, cell 255 after the mask, and a fraction of 0.75.
    const float floored = std::floor(x);
    // Converting a float that does not fit into int32_t is undefined in C++, hence the test before
    // the cast. A NaN fails the comparison and takes cell 0 as well.
    cell = (std::fabs(floored) < 1.0e9f ? static_cast<int32_t>(floored) : 0) & kNoiseLatticeMask;
    u = x - floored;
}

// The quintic 6u^5 - 15u^4 + 10u^3 runs from 0 to 1 and is 0.5 at u = 0.5. Its first and second
// derivatives are 0 at both ends, so the noise's slope continues smoothly from one cell into the
// next.
inline float NoiseFade(float u)
{
    return u * u * u * (u * (u * 6.0f - 15.0f) + 10.0f);
}

// Must remain the exact derivative of NoiseFade, 30u^2(u - 1)^2: 0 at both ends and 1.875 in the
// middle. If one of the two changes alone, the slopes no longer belong to the noise.
inline float NoiseFadeDerivative(float u)
{
    return 30.0f * u * u * (u * (u - 2.0f) + 1.0f);
}

// Two-dimensional noise with unit gradients peaks at about 0.707; this factor brings the peak to
// 1.
const float kNoiseSqrt2 = std::bit_cast<float>(0x3FB504F3u);
} // namespace

NoiseDerivatives NoiseDerivative1D(const float coordinates[][4], const float frequency[4])
{
    NoiseDerivatives out{};
    for (int lane = 0; lane < 4; ++lane)
    {
        const float f = frequency[lane];
        int32_t cell = 0;
        float u = 0.0f;
        NoiseLatticeCell(coordinates[0][lane] * f, cell, u);
        // In one dimension a gradient is just a sign, taken from the lowest bit of the hash. For
        // cell 255 the right-hand corner is index 256, which repeats index 0, so the pattern wraps
        // every 256 cells.
        const float g0 = (kPermutation[cell] & 1) != 0 ? -1.0f : 1.0f;
        const float g1 = (kPermutation[cell + 1] & 1) != 0 ? -1.0f : 1.0f;
        const float p0 = u * g0;
        const float p1 = (u - 1.0f) * g1;
        // The product rule applied to p0 + fade * (p1 - p0), where g0 and g1 are the slopes of p0
        // and p1. On a lattice point both fade terms are 0 and the slope is simply g0.
        const float d = g0 + NoiseFadeDerivative(u) * (p1 - p0) + NoiseFade(u) * (g1 - g0);
        // The factor f is the chain rule for the scaled coordinate. The 2 brings the noise, which
        // peaks at 0.5 in one dimension, up to 1.
        out.d0[lane] = 2.0f * f * d;
        out.d1[lane] = 0.0f;
    }
    return out;
}

NoiseDerivatives NoiseDerivative2D(const float coordinates[][4], const float frequency[4])
{
    NoiseDerivatives out{};
    for (int lane = 0; lane < 4; ++lane)
    {
        const float f = frequency[lane];
        int32_t cx = 0, cy = 0;
        float u = 0.0f, v = 0.0f;
        NoiseLatticeCell(coordinates[0][lane] * f, cx, u);
        NoiseLatticeCell(coordinates[1][lane] * f, cy, v);
        float gx[2][2], gy[2][2], c[2][2];
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
            {
                const float* g = noise_tables::kGradients2D[kPermutation[kPermutation[cx + a] + cy + b] & 7];
                gx[a][b] = g[0];
                gy[a][b] = g[1];
                // The corner's gradient dotted with the offset from that corner to the point; a
                // and b are 0 or 1 for the near and far side along x and y.
                c[a][b] = g[0] * (u - float(a)) + g[1] * (v - float(b));
            }
        const float su = NoiseFade(u), sv = NoiseFade(v), dsu = NoiseFadeDerivative(u), dsv = NoiseFadeDerivative(v);
        // Blend along x for b = 0 and b = 1, then along y.
        float nx[2], dnxdu[2], dnxdv[2];
        for (int b = 0; b < 2; ++b)
        {
            nx[b] = c[0][b] + su * (c[1][b] - c[0][b]);
            // The x slope has a term for the moving blend weight, dsu, besides the blended
            // gradients. The y slope below has none, because su does not depend on v.
            dnxdu[b] = gx[0][b] + dsu * (c[1][b] - c[0][b]) + su * (gx[1][b] - gx[0][b]);
            dnxdv[b] = gy[0][b] + su * (gy[1][b] - gy[0][b]);
        }
        const float du = dnxdu[0] + sv * (dnxdu[1] - dnxdu[0]);
        // Along y the roles change: sv moves with v, so the difference between the two rows nx
        // enters here and is absent from du.
        const float dv = dnxdv[0] + dsv * (nx[1] - nx[0]) + sv * (dnxdv[1] - dnxdv[0]);
        out.d0[lane] = du * f * kNoiseSqrt2;
        out.d1[lane] = dv * f * kNoiseSqrt2;
    }
    return out;
}

NoiseDerivatives NoiseDerivative3D(const float coordinates[][4], const float frequency[4])
{
    NoiseDerivatives out{};
    for (int lane = 0; lane < 4; ++lane)
    {
        const float f = frequency[lane];
        int32_t cx = 0, cy = 0, cz = 0;
        float u = 0.0f, v = 0.0f, w = 0.0f;
        NoiseLatticeCell(coordinates[0][lane] * f, cx, u);
        NoiseLatticeCell(coordinates[1][lane] * f, cy, v);
        NoiseLatticeCell(coordinates[2][lane] * f, cz, w);
        const float su = NoiseFade(u), sv = NoiseFade(v), sw = NoiseFade(w), dsu = NoiseFadeDerivative(u), dsv = NoiseFadeDerivative(v);
        // Per z layer: the two derivatives of the bilinear blend in x and y (the z derivative is
        // not needed, so neither is the layers' value).
        float dndu[2], dndv[2];
        for (int cc = 0; cc < 2; ++cc)
        {
            float gx[2][2], gy[2][2], k[2][2];
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                {
                    // The layer index cz + cc is hashed last, on top of the x and y hash, so the
                    // two layers get different gradients for the same x and y corner.
                    const int32_t hash = kPermutation[kPermutation[kPermutation[cx + a] + cy + b] + cz + cc] & 15;
                    const float* g = noise_tables::kGradients3D[hash];
                    gx[a][b] = g[0];
                    gy[a][b] = g[1];
                    k[a][b] = g[0] * (u - float(a)) + g[1] * (v - float(b)) + g[2] * (w - float(cc));
                }
            float nx[2], dxu[2], dxv[2];
            for (int b = 0; b < 2; ++b)
            {
                nx[b] = k[0][b] + su * (k[1][b] - k[0][b]);
                dxu[b] = gx[0][b] + dsu * (k[1][b] - k[0][b]) + su * (gx[1][b] - gx[0][b]);
                dxv[b] = gy[0][b] + su * (gy[1][b] - gy[0][b]);
            }
            dndu[cc] = dxu[0] + sv * (dxu[1] - dxu[0]);
            dndv[cc] = dxv[0] + dsv * (nx[1] - nx[0]) + sv * (dxv[1] - dxv[0]);
        }
        // The weight sw depends only on z, so the two layers' slopes are blended directly with no
        // term for a changing weight.
        out.d0[lane] = (dndu[0] + sw * (dndu[1] - dndu[0])) * f;
        out.d1[lane] = (dndv[0] + sw * (dndv[1] - dndv[0])) * f;
    }
    return out;
}

// The first octave has weight 1 and always counts, so octaves of 1 or less return the plain
// sample. With two octaves and a multiplier of 0.5 the weights are 1 and 0.5, and the sum is
// divided by 1.5.
template <int Dimensions>
NoiseDerivatives SampleNoiseOctaves(const float coordinates[][4], const float frequency[4], int octaves,
                                    const float octaveScale[4], const float octaveMultiplier[4])
{
    auto sample = [&](const float* g) {
        if constexpr (Dimensions == 1)
            return NoiseDerivative1D(coordinates, g);
        else if constexpr (Dimensions == 2)
            return NoiseDerivative2D(coordinates, g);
        else
            return NoiseDerivative3D(coordinates, g);
    };
    NoiseDerivatives sum = sample(frequency);
    float g[4], w[4], total[4];
    for (int lane = 0; lane < 4; ++lane)
    {
        g[lane] = frequency[lane];
        w[lane] = 1.0f;
        total[lane] = 1.0f;
    }
    for (int octave = 1; octave < octaves; ++octave)
    {
        for (int lane = 0; lane < 4; ++lane)
        {
            // Scale and multiplier compound from octave to octave: a scale of 2 samples at 2, 4
            // and 8 times the base frequency. The samples already contain that frequency as a
            // factor, so only the weight is applied to them below.
            g[lane] *= octaveScale[lane];
            w[lane] *= octaveMultiplier[lane];
            total[lane] += w[lane];
        }
        const NoiseDerivatives next = sample(g);
        for (int lane = 0; lane < 4; ++lane)
        {
            sum.d0[lane] += w[lane] * next.d0[lane];
            sum.d1[lane] += w[lane] * next.d1[lane];
        }
    }
    for (int lane = 0; lane < 4; ++lane)
    {
        sum.d0[lane] /= total[lane];
        sum.d1[lane] /= total[lane];
    }
    return sum;
}

// The template's body is in this .cpp, so callers elsewhere can link only against the three
// dimensions instantiated here.
template NoiseDerivatives SampleNoiseOctaves<1>(const float[][4], const float[4], int, const float[4], const float[4]);
template NoiseDerivatives SampleNoiseOctaves<2>(const float[][4], const float[4], int, const float[4], const float[4]);
template NoiseDerivatives SampleNoiseOctaves<3>(const float[][4], const float[4], int, const float[4], const float[4]);
