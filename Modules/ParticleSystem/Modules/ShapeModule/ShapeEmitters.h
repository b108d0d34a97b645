#pragma once
// What the shape emitters share, inside the shape module only: the fast approximations every
// emitter uses, the finishing step of a batch of four, the texture tint and clip, and the
// emitters themselves.
#include <cstddef>
#include <cstdint>
#include "Modules/ParticleSystem/Modules/ShapeModule/ShapeModule.h"

namespace shape_math
{
constexpr float kTwoPi = 6.28318530718f;
constexpr float kDegreesToRadians = 0.01745329f;
float Cos(float a);
float Sin(float a);
// Non-negative v; exactly 0 for 0.
float Sqrt(float v);
// 2 to the power log2(v) / 3, from the polynomial log2 and exp2.
float CubeRoot(float v);
float Atan2(float y, float x);
// v normalised, the fallback when its squared length is at most 1e-30.
Vector3f Normalize(const Vector3f& v, const Vector3f& fallback);
} // namespace shape_math

// One batch of four: shape-space positions and directions, lane by lane.
struct ShapeBatch
{
    Vector3f position[4];
    Vector3f direction[4];
    float u[4];
    float v[4];
};

// What one emission call hands every batch.
struct ShapeEmitContext
{
    ShapeModule* shape;
    ParticleBuffer* particles;
    const Matrix3x3f* emitter;
    float shapeMatrix[4][3];
    ParticleEmitTiming timing;
    size_t start;
    size_t count;
    bool axisRequest;
    float randomDirectionAmount; // the cone applies its own and passes 0
};

// The shape texture, as an emitter samples it.
struct ShapeTextureSampler
{
    const ColorRGBA32* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipChannel = 3;
    int32_t clipThreshold = 0;
    bool colorAffects = true;
    bool alphaAffects = true;
    bool bilinear = false;

    static void Init(ShapeTextureSampler& sampler, const ShapeModule& shape);
    static void Sample(const ShapeTextureSampler& sampler, const float u[4], const float v[4], ColorRGBA32 out[4]);
    // Tints the batch's particles and removes those the texture clips.
    static void Apply(const ShapeTextureSampler& sampler, ParticleBuffer& particles, size_t first, const float u[4],
                      const float v[4]);
    bool HasPixels() const { return pixels != nullptr && width > 0 && height > 0; }
};

namespace shape_emitters
{
// The emission-time fraction of the call's k-th particle.
float EmissionFraction(const ParticleEmitTiming& timing, size_t k);
// Four values along the parameter (range W, loop scale L) for the particles first.. of the call.
void SelectAlong(ShapeModule& shape, const MultiModeParameter& parameter, float range, float loopScale, float end,
                 float begin, const ShapeEmitContext& context, size_t first, bool arcBased, float out[4]);
// The finishing step of one batch: directions, random amounts, matrices, rotation and axis.
void PlaceParticles(const ShapeEmitContext& context, size_t first, ShapeBatch& batch);
// Particle times shape colour, rounded: (x * y + 128 + ((x * y + 128) >> 8)) >> 8 per byte.
uint32_t MultiplyColors(uint32_t a, uint32_t b);

void EmitGeometric(ShapeEmitContext& context);
void EmitOnMesh(ShapeEmitContext& context);
} // namespace shape_emitters
