#pragma once
// Hash functors of the engine's hash containers. Results are 32-bit; the containers clear the
// two low bits before storing them.
#include <cstdint>
#include <type_traits>

namespace core
{
// Jenkins' six-step 32-bit integer hash; used for int keys and 32-bit identifiers.
inline uint32_t hash_integer(uint32_t a)
{
    a = (a + 0x7ED55D16u) + (a << 12);
    a = (a ^ 0xC761C23Cu) ^ (a >> 19);
    a = (a + 0x165667B1u) + (a << 5);
    a = (a + 0xD3A2646Cu) ^ (a << 9);
    a = (a + 0xFD7046C5u) + (a << 3);
    a = (a ^ 0xB55A4F09u) ^ (a >> 16);
    return a;
}

template <class T, class Enable = void>
struct hash;

template <class T>
struct hash<T, std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) <= 4>>
{
    uint32_t operator()(T value) const { return hash_integer(static_cast<uint32_t>(value)); }
};

// General 64-bit integers fold both halves in, so keys that differ only in their upper or
// only in their lower half still spread.
template <class T>
struct hash<T, std::enable_if_t<(std::is_integral_v<T> || std::is_enum_v<T>)&&sizeof(T) == 8>>
{
    uint32_t operator()(T value) const
    {
        uint64_t v = static_cast<uint64_t>(value);
        return hash_integer(static_cast<uint32_t>(v) ^ hash_integer(static_cast<uint32_t>(v >> 32)));
    }
};

template <class T>
struct hash<T*>
{
    uint32_t operator()(const T* pointer) const
    {
        uint64_t v = reinterpret_cast<uintptr_t>(pointer);
        return hash_integer(static_cast<uint32_t>(v) ^ hash_integer(static_cast<uint32_t>(v >> 32)));
    }
};

// Keys that are already 64-bit hashes use their own upper 32 bits.
struct hash_precomputed64
{
    uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key >> 32); }
};
} // namespace core
