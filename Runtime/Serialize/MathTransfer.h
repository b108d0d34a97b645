#pragma once
// Stored forms of the math value types that objects store: "Vector2f" (x, y), "Vector3f" (x, y,
// z), "Vector4f" (x, y, z, w; its node flagged 0x200000), "Quaternionf" (x, y, z, w),
// "ColorRGBA" (r, g, b, a; the float colour), all floats; "AABB" (m_Center, m_Extent, each a
// Vector3f; six floats in the plain stream); and "Matrix4x4f": 16 floats "e00" ... "e33" row by
// row, while memory holds the matrix column by column. The checked reader accepts a box's
// centre and extent under any stored type name. "SphericalHarmonicsL2": 27 floats "sh[ 0]" ...
// "sh[26]" (the index right-aligned in two characters).
#include <type_traits>
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<Vector2f>
{
    static constexpr size_t kMinStoredSize = 8;
    static const char* GetTypeString() { return "Vector2f"; }

    template <class TransferFunction>
    static void Transfer(Vector2f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct SerializeTraits<Vector3f>
{
    static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "Vector3f"; }

    template <class TransferFunction>
    static void Transfer(Vector3f& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<Vector4f>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "Vector4f"; }

    template <class TransferFunction>
    static void Transfer(Vector4f& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.AddMetaFlag(0x200000u); })
            transfer.AddMetaFlag(0x200000u);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<Quaternionf>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "Quaternionf"; }

    template <class TransferFunction>
    static void Transfer(Quaternionf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<ColorRGBAf>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "ColorRGBA"; }

    template <class TransferFunction>
    static void Transfer(ColorRGBAf& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template <>
struct SerializeTraits<AABB>
{
    static constexpr size_t kMinStoredSize = 24;
    static const char* GetTypeString() { return "AABB"; }

    template <class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            transfer.TransferIgnoringStoredType(data.m_Center, "m_Center");
            transfer.TransferIgnoringStoredType(data.m_Extent, "m_Extent");
        }
        else
        {
            transfer.Transfer(data.m_Center, "m_Center");
            transfer.Transfer(data.m_Extent, "m_Extent");
        }
    }
};

template <>
struct SerializeTraits<Matrix4x4f>
{
    static constexpr size_t kMinStoredSize = 64;
    static const char* GetTypeString() { return "Matrix4x4f"; }

    template <class TransferFunction>
    static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(data.Get(row, column), kNames[row * 4 + column]);
        }
    }
};

// The stored names of the probe coefficients.
inline constexpr const char* kSphericalHarmonicsFieldNames[SphericalHarmonicsL2::kFloatCount] = {
    "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
    "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
    "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};

template <>
struct SerializeTraits<SphericalHarmonicsL2>
{
    static constexpr size_t kMinStoredSize = 4 * SphericalHarmonicsL2::kFloatCount;
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }

    template <class TransferFunction>
    static void Transfer(SphericalHarmonicsL2& data, TransferFunction& transfer)
    {
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            transfer.Transfer(data.sh[i], kSphericalHarmonicsFieldNames[i]);
    }
};
