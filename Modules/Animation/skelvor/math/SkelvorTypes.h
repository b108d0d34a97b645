#pragma once
// The value types of the animation runtime's baked data: float3 and float4 in 16-byte SIMD
// slots, and xform (position t, rotation quaternion q as x, y, z, w, scale s). Stored forms are
// in SkelvorValueTransfer.h.
namespace skelvor::math
{
struct alignas(16) float3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float pad = 0.0f; // the fourth lane of the slot; never stored
    float3() = default;
    float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

struct alignas(16) float4
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    float4() = default;
    float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// Identity by default: no offset, no rotation, unit scale.
struct xform
{
    float3 t;
    float4 q{0.0f, 0.0f, 0.0f, 1.0f};
    float3 s{1.0f, 1.0f, 1.0f};
};
} // namespace skelvor::math
