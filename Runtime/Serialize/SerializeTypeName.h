#pragma once
// The type names that type trees give stored fields: "int", "SInt64", "float", "string",
// "vector", and for classes the name they declare (a static GetTypeString, or the traits').
#include <cstdint>
#include <type_traits>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/CoreString.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace serialize_detail
{
template <class T>
struct IsArrayContainer : std::false_type
{
};
template <class T, size_t kAlign>
struct IsArrayContainer<dynamic_array<T, kAlign>> : std::true_type
{
};
template <class T, class Allocator>
struct IsArrayContainer<std::vector<T, Allocator>> : std::true_type
{
};
} // namespace serialize_detail

// dynamic_array and std::vector: stored as "vector" holding an "Array" of "size" and "data".
template <class T>
inline constexpr bool kIsSerializedArray = serialize_detail::IsArrayContainer<T>::value;

template <class T>
inline constexpr bool kIsSerializedBasicType = std::is_arithmetic_v<T> || std::is_enum_v<T>;

namespace serialize_detail
{
template <class T>
const char* TypeNameText()
{
    if constexpr (std::is_enum_v<T>)
        return TypeNameText<std::underlying_type_t<T>>();
    else if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        return std::is_signed_v<T> ? "SInt8" : "UInt8";
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 2)
        return std::is_signed_v<T> ? "SInt16" : "UInt16";
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
        return std::is_signed_v<T> ? "int" : "unsigned int";
    else if constexpr (std::is_integral_v<T> && sizeof(T) == 8)
        return std::is_signed_v<T> ? "SInt64" : "UInt64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_same_v<T, core::string>)
        return "string";
    else if constexpr (kIsSerializedArray<T> && requires { SerializeTraits<T>::GetTypeString(); })
        return SerializeTraits<T>::GetTypeString(); // an array container stored under its own name ("set")
    else if constexpr (kIsSerializedArray<T>)
        return "vector";
    else if constexpr (requires { SerializeTraits<T>::GetTypeString(); })
        return SerializeTraits<T>::GetTypeString();
    else if constexpr (requires { T::GetTypeString(); })
        return T::GetTypeString();
    else
        return "Generic";
}
} // namespace serialize_detail

// The common-string block's copy of text when the block holds it (stored type trees name such
// types by pointers into the block, so a type name from here usually compares by pointer), else
// text itself.
const char* CommonStringOrSelf(const char* text);

template <class T>
const char* SerializeTypeName()
{
    static const char* const name = CommonStringOrSelf(serialize_detail::TypeNameText<T>());
    return name;
}

// Basic stored types by name, for conversions between them.
enum SerializedBasicType : int
{
    kSerializedNotBasic = 0,
    kSerializedBool,
    kSerializedChar,
    kSerializedSInt8,
    kSerializedUInt8,
    kSerializedSInt16,
    kSerializedUInt16,
    kSerializedSInt32,
    kSerializedUInt32,
    kSerializedSInt64,
    kSerializedUInt64,
    kSerializedFloat,
    kSerializedDouble,
};
SerializedBasicType SerializedBasicTypeFromName(const char* typeName);
// Stored width of a basic type; 0 for kSerializedNotBasic.
int SerializedBasicTypeSize(SerializedBasicType type);
