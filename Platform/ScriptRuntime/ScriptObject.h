#pragma once
// The memory layout of script objects. Every object starts with a 16-byte header: its class and
// its monitor word. Value-type data of a boxed value starts right after the header; arrays add
// their bounds and length, and their elements start 32 bytes in. Strings hold UTF-16 units after
// a 32-bit length.
//
// Script classes are plain structs that derive from osk::Object, hold no virtual functions and
// need no destructor: they live in the collector's heap, which never runs C++ destructors.
//
//   struct Animal : osk::Object { osk::String* m_Name; int32_t m_Legs; };
//   OSK_SCRIPT_CLASS(Animal);
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace osk
{
struct Class;

struct Object
{
    Class* klass;
    // Lazily set to a monitor record kept outside the collector's heap (Monitor.h), so that
    // objects allocated pointer-free need no scanning of their header.
    uintptr_t monitor;
};

inline constexpr size_t kObjectHeaderSize = 16;
inline constexpr size_t kArrayElementsOffset = 32;
inline constexpr size_t kStringCharsOffset = 20;

struct Array : Object
{
    void* bounds; // null for one-dimensional arrays
    uintptr_t length;
};

struct String : Object
{
    int32_t length; // UTF-16 units; the characters follow, with a terminating zero unit
};

static_assert(sizeof(Object) == kObjectHeaderSize, "the header is a class pointer and a monitor word");
static_assert(sizeof(Array) == kArrayElementsOffset, "array elements start 32 bytes into the array");
static_assert(sizeof(String) == kStringCharsOffset + 4, "the string length follows the header");

// Byte offset of a field of a script class from the object start. Script classes derive from
// Object, so they are not standard-layout and offsetof does not apply to them.
//   builder.Field("m_Legs", osk::ByVal(osk::Corlib().int32), osk::OffsetOf(&Animal::m_Legs));
template <class T, class M>
inline int32_t OffsetOf(M T::*member)
{
    alignas(T) static char storage[sizeof(T)];
    const T* probe = reinterpret_cast<const T*>(storage);
    return static_cast<int32_t>(reinterpret_cast<const char*>(&(probe->*member)) - storage);
}

template <class T>
inline T* ArrayElements(Array* array)
{
    return reinterpret_cast<T*>(reinterpret_cast<char*>(array) + kArrayElementsOffset);
}

inline char16_t* StringChars(String* string)
{
    return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(string) + kStringCharsOffset);
}

inline const char16_t* StringChars(const String* string)
{
    return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(string) + kStringCharsOffset);
}

// The value data of a boxed value type.
inline void* Unbox(Object* boxed)
{
    return reinterpret_cast<char*>(boxed) + kObjectHeaderSize;
}
} // namespace osk

// What the collector's heap accepts: a script class is an osk::Object, is not polymorphic and is
// trivially destructible.
#define OSK_SCRIPT_CLASS(T) \
    static_assert(std::is_base_of_v<osk::Object, T> && !std::is_polymorphic_v<T> && \
                      std::is_trivially_destructible_v<T>, \
                  #T " cannot live in the collector's heap")

// Declared script classes (ClassDeclaration.h), in the struct: a script class and its parent
// (osk::Object for a root class).
#define OSK_CLASS(ParentType) \
public: \
    using OskParent = ParentType; \
    static ::osk::Class* GetClass()

// In the struct: a value type.
#define OSK_STRUCT \
public: \
    using OskParent = void; \
    static ::osk::Class* GetClass()
