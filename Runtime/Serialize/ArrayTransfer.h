#pragma once
// Stored form of arrays (dynamic_array, std::vector): the element count as int32, then each
// element in its own stored form; plain scalars are copied as one block. Reading checks the
// count against the bytes that remain before the container is sized. New elements start
// value-initialised (object references as 0); a dynamic_array of plain scalars is not filled
// before its block is read over it, and is zeroed only when the read fails.
//
// Pairs are stored as "first" then "second".
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Serialize/SerializeTraits.h"

namespace transfer_detail
{
template <class T>
inline constexpr bool kIsBlockCopyable = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class Container, class Resize, class TransferFunction>
void TransferArray(Container& data, Resize&& resize, TransferFunction& transfer)
{
    using T = typename Container::value_type;
    if constexpr (TransferFunction::IsReading())
    {
        int32_t count = 0;
        transfer.TransferBasicData(count);
        if (!transfer.ValidateCount(count, SerializedMinimumSize<T>()))
            return;
        resize(static_cast<size_t>(count));
        if constexpr (kIsBlockCopyable<T>)
        {
            if (count != 0 && !transfer.ReadDirect(data.data(), sizeof(T) * static_cast<size_t>(count)))
                memset(static_cast<void*>(data.data()), 0, sizeof(T) * static_cast<size_t>(count));
            if constexpr (std::is_same_v<T, bool>)
            {
                // Stored bools are bytes: anything but 0 is true, and never another value.
                uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
                for (size_t i = 0; i < static_cast<size_t>(count); ++i)
                    bytes[i] = bytes[i] != 0 ? 1 : 0;
            }
        }
        else
        {
            for (T& element : data)
                transfer.Transfer(element, "data");
        }
    }
    else
    {
        if (!transfer.ValidateCount(data.size(), SerializedMinimumSize<T>()))
            return;
        int32_t count = static_cast<int32_t>(data.size());
        transfer.TransferBasicData(count);
        if constexpr (kIsBlockCopyable<T>)
            transfer.Write(data.data(), sizeof(T) * data.size());
        else
        {
            for (T& element : data)
                transfer.Transfer(element, "data");
        }
    }
}
} // namespace transfer_detail

template <class T, size_t kAlign>
struct SerializeTraits<dynamic_array<T, kAlign>>
{
    static constexpr size_t kMinStoredSize = 4;

    template <class TransferFunction>
    static void Transfer(dynamic_array<T, kAlign>& data, TransferFunction& transfer)
    {
        // Block-read elements are written by the read itself (or zeroed when it fails).
        if constexpr (transfer_detail::kIsBlockCopyable<T>)
            transfer_detail::TransferArray(
                data, [&](size_t count) { data.resize_uninitialized(count, true); }, transfer);
        else
            transfer_detail::TransferArray(
                data, [&](size_t count) { data.resize_initialized(count, T{}, true); }, transfer);
    }
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>>
{
    static_assert(!std::is_same_v<T, bool>,
                  "std::vector<bool> has no element storage to transfer; use dynamic_array<bool>");
    static constexpr size_t kMinStoredSize = 4;

    template <class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer_detail::TransferArray(
            data, [&](size_t count) { data.resize(count); }, transfer);
    }
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static constexpr size_t kMinStoredSize = SerializedMinimumSize<First>() + SerializedMinimumSize<Second>();
    static const char* GetTypeString() { return "pair"; }

    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};
