#pragma once
// Constants and flag sets shared by the engine's math value types.
#include <cstdint>
#include "Platform/ScriptRuntime/ScriptClass.h"

namespace TevraEngine
{
// The single-precision product 1e-5 * 1e-5: vectors closer than its square root are equal.
inline constexpr float kVectorEqualityThreshold = 9.99999944e-11f;
// Normalisation gives zero at or below this length.
inline constexpr float kNormalizeThreshold = 1e-5f;

inline constexpr uint16_t kPublicStatic = osk::kMethodAttributePublic | osk::kMethodAttributeStatic;
inline constexpr uint16_t kPublicVirtual = osk::kMethodAttributePublic | osk::kMethodAttributeVirtual;
inline constexpr uint16_t kStaticField = osk::kFieldAttributePublic | osk::kFieldAttributeStatic;

// The hash combination of the value types: left shifts wrap, right shifts sign-extend.
inline int32_t ShiftLeft(int32_t value, int bits)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}
} // namespace TevraEngine
