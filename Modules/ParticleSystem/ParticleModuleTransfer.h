#pragma once
// Field transfers of the particle modules that keep a setting inside its range, and the
// matrices between a module's own space and the simulation space.
//
// Every clamped transfer runs the transfer first and clamps the field in memory afterwards,
// whatever the kind: a read stores the clamped value, a write stores the value as it was and
// leaves the field clamped, and generating a type tree clamps too. NaN passes the comparisons
// unchanged.
#include <cstdint>
#include "Modules/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

namespace particle_clamp
{
inline float AtLeast(float v, float low)
{
    return v < low ? low : v;
}
inline float Within(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}
inline int32_t AtLeast(int32_t v, int32_t low)
{
    return v < low ? low : v;
}
} // namespace particle_clamp

template <class TransferFunction>
void TransferFloatNonNegative(float& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::AtLeast(value, 0.0f);
}

// At least 1e-4 (float bits 0x38D1B717).
template <class TransferFunction>
void TransferFloatMinimum(float& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::AtLeast(value, 0.0001f);
}

template <class TransferFunction>
void TransferFloat01(float& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::Within(value, 0.0f, 1.0f);
}

template <class TransferFunction>
void TransferFloatPositiveLimited(float& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::Within(value, 0.0001f, 100000.0f);
}

template <class TransferFunction>
void TransferIntNonNegative(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::AtLeast(value, 0);
}

template <class TransferFunction>
void TransferIntPositive(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = particle_clamp::AtLeast(value, 1);
}

template <class TransferFunction>
void TransferInt1To4(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
    value = value > 4 ? 4 : value;
    value = value < 2 ? 1 : value;
}

template <class TransferFunction>
void TransferBool(bool& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
}

template <class TransferFunction>
void TransferInt(int32_t& value, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(value, name);
}

// A curve setting in a node of its own name, of type "MinMaxCurve", with its fast form rebuilt.
template <class TransferFunction>
void TransferMinMaxCurve(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    curve.RebuildOptimized();
}

// Scalars at least 0: scalar before the rebuild, minScalar after it.
template <class TransferFunction>
void TransferMinMaxCurveNonNegative(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    curve.scalar = particle_clamp::AtLeast(curve.scalar, 0.0f);
    curve.RebuildOptimized();
    curve.minScalar = particle_clamp::AtLeast(curve.minScalar, 0.0f);
}

template <class TransferFunction>
void TransferMinMaxCurveSymmetric(MinMaxCurve& curve, TransferFunction& transfer, const char* name)
{
    transfer.Transfer(curve, name);
    curve.ClampScalarsSymmetric();
}

// A 3x3 rotation (and scale) as three columns of three floats and a zero fourth lane; the 4x3
// form adds the translation as a fourth column.
struct ModuleMatrix3x3
{
    float columns[3][4];
};

struct ModuleMatrix4x3
{
    float columns[4][4];
};

namespace ModuleSpace
{
// simulationInWorld: the main settings simulate in world space; moduleInWorld: the module's own
// space flag. a and b are the simulation-to-world and world-to-simulation matrices.
ModuleMatrix3x3 GetRotationScale(bool simulationInWorld, bool moduleInWorld, const Matrix4x4f& a, const Matrix4x4f& b,
                                 const Vector3f& scale);
// True (and the two matrices between the spaces) when the spaces differ; identities otherwise.
bool GetRotationPair(ModuleMatrix3x3& forward, ModuleMatrix3x3& inverse, bool simulationInWorld, bool moduleInWorld,
                     const Matrix4x4f& a, const Matrix4x4f& b);
bool GetTransformPair(ModuleMatrix4x3& forward, ModuleMatrix4x3& inverse, bool simulationInWorld, bool moduleInWorld,
                      const Matrix4x4f& a, const Matrix4x4f& b);
} // namespace ModuleSpace
