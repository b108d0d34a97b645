#pragma once
// Stored forms of the skelvor value types and of arrays kept in allocator memory.
//
// "float3" (x, y, z) and "float4" (x, y, z, w) are stored as their floats back to back (12 and 16
// bytes; the fourth lane of a float3 slot is never stored), their type-tree nodes flagged
// 0x200000; "xform" is "t" (float3), "q" (float4) and "s" (float3), 40 bytes. The checked reader
// finds each float by name: a missing one keeps its value, one stored with another type goes
// through the reader's conversion.
//
// An offset-pointer array is a count and an OffsetPtr to count elements in an allocator, stored
// as a "vector" ("Array": int "size", then the elements "data"). A read sizes it from the stored
// count (checked against the bytes left first): new zeroed memory from the allocator, 4-byte
// aligned; a count of 0 leaves the pointer null and allocates nothing. Memory a repeated read
// replaces stays with the allocator until its owner releases it.
//
//   TransferOffsetPtrArray(transfer, clip.dataSize, clip.data, allocator, "data");
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Modules/Animation/skelvor/OffsetPtr.h"
#include "Modules/Animation/skelvor/math/SkelvorTypes.h"
#include "Modules/Animation/skelvor/memory/RuntimeBaseAllocator.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions.h"

namespace skelvor::math
{
// The type-tree flag of SIMD vector nodes.
inline constexpr uint32_t kMetaSimdVector = 0x200000;
} // namespace skelvor::math

template <>
struct SerializeTraits<skelvor::math::float3>
{
    static constexpr size_t kMinStoredSize = 12;
    static const char* GetTypeString() { return "float3"; }

    template <class TransferFunction>
    static void Transfer(skelvor::math::float3& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.AddMetaFlag(0u); })
            transfer.AddMetaFlag(skelvor::math::kMetaSimdVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
    }
};

template <>
struct SerializeTraits<skelvor::math::float4>
{
    static constexpr size_t kMinStoredSize = 16;
    static const char* GetTypeString() { return "float4"; }

    template <class TransferFunction>
    static void Transfer(skelvor::math::float4& data, TransferFunction& transfer)
    {
        if constexpr (requires { transfer.AddMetaFlag(0u); })
            transfer.AddMetaFlag(skelvor::math::kMetaSimdVector);
        transfer.Transfer(data.x, "x");
        transfer.Transfer(data.y, "y");
        transfer.Transfer(data.z, "z");
        transfer.Transfer(data.w, "w");
    }
};

template <>
struct SerializeTraits<skelvor::math::xform>
{
    static constexpr size_t kMinStoredSize = 40;
    static const char* GetTypeString() { return "xform"; }

    template <class TransferFunction>
    static void Transfer(skelvor::math::xform& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.t, "t");
        transfer.Transfer(data.q, "q");
        transfer.Transfer(data.s, "s");
    }
};

namespace skelvor
{
// Points data at newCount zeroed elements from the allocator (4-byte aligned); 0 leaves it null
// and allocates nothing. False when the allocator has no memory: the array is then empty.
template <class T>
bool ResizeOffsetPtrArray(uint32_t& count, OffsetPtr<T>& data, RuntimeBaseAllocator& allocator, uint32_t newCount)
{
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= 4, "offset-pointer arrays hold plain 4-byte data");
    count = 0;
    data.Set(nullptr);
    if (newCount == 0)
        return true;
    const size_t bytes = sizeof(T) * static_cast<size_t>(newCount);
    void* memory = allocator.Allocate(bytes, 4);
    if (memory == nullptr)
        return false;
    memset(memory, 0, bytes);
    data.Set(static_cast<T*>(memory));
    count = newCount;
    return true;
}

namespace value_transfer_detail
{
template <class T, class TransferFunction>
bool ResizeForRead(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data, RuntimeBaseAllocator& allocator,
                   uint32_t newCount, const char* name)
{
    if (ResizeOffsetPtrArray(count, data, allocator, newCount))
        return true;
    TEVRA_LOG_ERROR("Out of memory reading the %u elements of \"%s\"", newCount, name);
    transfer.MarkFailed();
    return false;
}
} // namespace value_transfer_detail

template <class T, class TransferFunction>
void TransferOffsetPtrArray(TransferFunction& transfer, uint32_t& count, OffsetPtr<T>& data,
                            RuntimeBaseAllocator& allocator, const char* name, uint32_t metaFlags = kMetaNone)
{
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerate>)
    {
        transfer.BeginTransfer(name, "vector", metaFlags);
        int32_t size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, metaFlags);
        T element{};
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The reader's own array read checks the stored count and steps through the elements
        // (converting them when they were stored with another type); a field not stored keeps
        // the array as it is.
        dynamic_array<T> stored(kMemTempAlloc);
        if (!transfer.TransferIfStored(stored, name, true))
            return;
        if (stored.size() > UINT32_MAX)
        {
            transfer.MarkFailed();
            return;
        }
        if (value_transfer_detail::ResizeForRead(transfer, count, data, allocator, static_cast<uint32_t>(stored.size()),
                                                 name) &&
            count != 0)
            memcpy(static_cast<void*>(data.Get()), stored.data(), sizeof(T) * count);
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t stored = 0;
        transfer.TransferBasicData(stored);
        if (!transfer.ValidateCount(stored, SerializedMinimumSize<T>()))
        {
            count = 0;
            data.Set(nullptr);
            return;
        }
        if (!value_transfer_detail::ResizeForRead(transfer, count, data, allocator, static_cast<uint32_t>(stored), name) ||
            count == 0)
            return;
        T* elements = data.Get();
        if constexpr (std::is_arithmetic_v<T>)
            transfer.ReadDirect(elements, sizeof(T) * count); // zeros when the stream ends early
        else
        {
            for (uint32_t i = 0; i < count; ++i)
                transfer.Transfer(elements[i], "data");
        }
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // An array without memory is written empty, whatever its count says.
        T* elements = data.Get();
        const uint32_t written = elements != nullptr ? count : 0;
        if (!transfer.ValidateCount(written, SerializedMinimumSize<T>()))
            return;
        int32_t stored = static_cast<int32_t>(written);
        transfer.TransferBasicData(stored);
        if constexpr (std::is_arithmetic_v<T>)
        {
            if (written != 0)
                transfer.Write(elements, sizeof(T) * written);
        }
        else
        {
            for (uint32_t i = 0; i < written; ++i)
                transfer.Transfer(elements[i], "data");
        }
    }
    // Remapping: the elements hold no object references.
}
} // namespace skelvor
