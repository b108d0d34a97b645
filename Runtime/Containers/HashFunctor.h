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

// Integer keys handed out in sequence and mostly used in that sequence (instance IDs, the local
// IDs of a file's objects), for tables that are never iterated in order. Each run of 8
// consecutive keys (counted in steps of kStep) gets 8 neighbouring home slots, and the runs
// spread as hash_integer spreads keys: walking a run touches a few cache lines instead of one
// per key, while strided or scattered keys still spread over the whole table. kSlotUnit is the
// table's kMaskUnit, the hash step from one slot to the next.
template <uint32_t kSlotUnit, uint32_t kStep>
struct hash_sequential
{
    static_assert(kSlotUnit != 0 && (kSlotUnit & (kSlotUnit - 1)) == 0, "slot units are powers of two");
    static_assert(kStep != 0, "keys step by at least 1");

    uint32_t operator()(int64_t key) const { return Combine(static_cast<uint64_t>(key) / kStep, 0); }

    // The same for a key within a group (a file index), which moves the group's runs elsewhere.
    static uint32_t Combine(uint64_t index, uint32_t group)
    {
        const uint32_t high = static_cast<uint32_t>(index >> 3);
        const uint32_t run = hash_integer(high ^ hash_integer(static_cast<uint32_t>(index >> 35) ^ group));
        return ((run << 3) | static_cast<uint32_t>(index & 7)) * kSlotUnit;
    }
};

// Keys that are already 64-bit hashes use their own upper 32 bits.
struct hash_precomputed64
{
    uint32_t operator()(uint64_t key) const { return static_cast<uint32_t>(key >> 32); }
};
} // namespace core
