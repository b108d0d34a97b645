#pragma once
// JSON forms of value types whose JSON shape differs from their stored binary form, and of the
// script value types that have no engine counterpart of their own. The reader and writer use
// JSONForm<T> where it is specialised and the type's SerializeTraits otherwise.
//
//   Rectf:       "serializedVersion" "2" (written only), "x", "y", "width", "height"
//   ColorRGBA32: "r", "g", "b", "a" as integers 0..255
//   Vector2Int / Vector3Int: "x", "y"(, "z"); RectInt: "x", "y", "width", "height";
//   BoundsInt: "m_Position", "m_Size"; LayerMask: "serializedVersion" "2" (written), "m_Bits";
//   PropertyName: "id"
#include <cstdint>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/SerializeTypeName.h"

template <class T>
struct JSONForm;

// Script value types held inline in script objects, with the same layout.
struct Vector2Int
{
    int32_t x = 0, y = 0;
};
struct Vector3Int
{
    int32_t x = 0, y = 0, z = 0;
};
struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
};
struct BoundsInt
{
    Vector3Int m_Position;
    Vector3Int m_Size;
};
struct LayerMask
{
    uint32_t m_Bits = 0;
};
struct PropertyName
{
    int32_t id = 0;
};

template <>
struct JSONForm<Rectf>
{
    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    static void Transfer(Rectf& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsWriting())
            transfer.SetVersion(2);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template <>
struct JSONForm<ColorRGBA32>
{
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.r, "r");
        transfer.Transfer(data.g, "g");
        transfer.Transfer(data.b, "b");
        transfer.Transfer(data.a, "a");
    }
};

template <>
struct JSONForm<Vector2Int>
{
    static const char* GetTypeString() { return "int2_storage"; }
    template <class TransferFunction>
    static void Transfer(Vector2Int& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
    }
};

template <>
struct JSONForm<Vector3Int>
{
    static const char* GetTypeString() { return "int3_storage"; }
    template <class TransferFunction>
    static void Transfer(Vector3Int& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct JSONForm<RectInt>
{
    static const char* GetTypeString() { return "RectInt"; }
    template <class TransferFunction>
    static void Transfer(RectInt& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.width, "width");
        transfer.Transfer(data.height, "height");
    }
};

template <>
struct JSONForm<BoundsInt>
{
    static const char* GetTypeString() { return "BoundsInt"; }
    template <class TransferFunction>
    static void Transfer(BoundsInt& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Position, "m_Position");
        transfer.Transfer(data.m_Size, "m_Size");
    }
};

template <>
struct JSONForm<LayerMask>
{
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction>
    static void Transfer(LayerMask& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsWriting())
        {
            transfer.SetVersion(2);
            transfer.Transfer(data.m_Bits, "m_Bits");
        }
        else
        {
            transfer.Transfer(data.m_Bits, "m_Bits");
            // Masks of the first version kept bit 5 for the whole upper half.
            if (transfer.GetDataVersion() == 1 && (data.m_Bits & 32u) != 0)
                data.m_Bits |= 0xFFFF0000u;
        }
    }
};

template <>
struct JSONForm<PropertyName>
{
    static const char* GetTypeString() { return "string"; }
    template <class TransferFunction>
    static void Transfer(PropertyName& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.id, "id");
    }
};

#include "Modules/JSONSerialize/Public/JSONCurveForms.h"
#include "Modules/JSONSerialize/Public/JSONGUIStyleForm.h"

template <class T>
inline constexpr bool kHasJSONForm = requires { JSONForm<T>::GetTypeString(); };

// The type name a JSON transfer gives values of T.
template <class T>
const char* JSONTypeName()
{
    if constexpr (kHasJSONForm<T>)
        return JSONForm<T>::GetTypeString();
    else
        return SerializeTypeName<T>();
}
