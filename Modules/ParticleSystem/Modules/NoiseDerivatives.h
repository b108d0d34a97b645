#pragma once
// Gradient noise and its derivatives, four points at a time: the samplers of the noise module's
// turbulence field. Each returns the partial derivatives of the noise potential with respect to
// its first two coordinates, already multiplied by the frequency and by the sampler's
// normalising factor (2 in one dimension, sqrt 2 in two, 1 in three). The lattice is Ken
// Perlin's improved-noise permutation, stored twice so that an index below 512 needs no wrap.
#include <cstdint>

struct NoiseDerivatives
{
    float d0[4];
    float d1[4];
};

// coordinates[c][lane]: the noise coordinate c of each of the four points.
NoiseDerivatives NoiseDerivative1D(const float coordinates[][4], const float frequency[4]);
NoiseDerivatives NoiseDerivative2D(const float coordinates[][4], const float frequency[4]);
NoiseDerivatives NoiseDerivative3D(const float coordinates[][4], const float frequency[4]);

// The weighted mean of a sampler over octaves: each further octave multiplies the frequency by
// octaveScale and the weight by octaveMultiplier. Below two octaves, the first sample alone.
template <int Dimensions>
NoiseDerivatives SampleNoiseOctaves(const float coordinates[][4], const float frequency[4], int octaves,
                                    const float octaveScale[4], const float octaveMultiplier[4]);

// The tables the samplers read (exposed for tests).
namespace noise_tables
{
extern const int32_t kPermutation[512];
extern const float kGradients2D[8][2];
extern const float kGradients3D[16][3];
} // namespace noise_tables
