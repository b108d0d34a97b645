#pragma once
// How channel values move between 8-bit, 16-bit, half and float representations. Every
// converter and sampler uses these, so that a value converts the same way on every path.
#include <cstdint>
#include <cstring>
#include "Runtime/Math/Half.h"

// 1/255 rounded to float: 255 gives exactly 1, and every byte survives the trip back.
inline float BlitByteToFloat(uint32_t v)
{
    constexpr float kInv255 = 0.0039215688593685627f; // bits 0x3B808081
    return static_cast<float>(v) * kInv255;
}

// 0 below 0 and for NaN; else min(x, 1) x 255 + 0.5 (two separate operations), truncated.
inline uint8_t BlitFloatToByte(float x)
{
    if (!(x >= 0.0f))
        return 0;
    float t = x < 1.0f ? x : 1.0f;
    t = t * 255.0f;
    t = t + 0.5f;
    return static_cast<uint8_t>(static_cast<int32_t>(t));
}

inline float BlitUnorm16ToFloat(uint32_t v)
{
    return static_cast<float>(v) / 65535.0f;
}

// Clamped to [0, 1] first (NaN gives 0), so out-of-range values saturate instead of wrapping.
inline uint16_t BlitFloatToUnorm16(float x)
{
    if (!(x >= 0.0f))
        return 0;
    const float t = x < 1.0f ? x : 1.0f;
    return static_cast<uint16_t>(static_cast<int32_t>(t * 65535.0f));
}

// Widening replicates the top bits into the new low bits.
inline uint32_t BlitWiden1To8(uint32_t v) { return v ? 0xFFu : 0u; }
inline uint32_t BlitWiden4To8(uint32_t v) { return v * 17u; }
inline uint32_t BlitWiden5To8(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t BlitWiden6To8(uint32_t v) { return (v << 2) | (v >> 4); }

inline float BlitFloatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}
inline uint32_t BlitBitsFromFloat(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

template <typename T>
inline T BlitLoad(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
template <typename T>
inline void BlitStore(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}
