#pragma once
// The framing of graphics commands in a ThreadedStreamBuffer, shared by the client that writes
// them and the worker that reads them. A command is a u32 id at a 4-byte position followed by
// its payload; every piece is reserved with the same alignment and length on both sides, so
// the reader always lands where the writer wrote:
//
//   - values of at most 4 bytes take a 4-byte field at 4-byte alignment (a bool is 0 or 1);
//   - 8-byte values and addresses take 8 bytes at 8-byte alignment;
//   - records are copied whole, padded to a multiple of 4, at 8-byte alignment when they hold
//     8-byte members and at 4-byte alignment otherwise;
//   - a data block travels by address (the caller keeps it alive), inline when it fits in the
//     stream's largest single write, or streamed: a u32 length, then pieces of at most 4096
//     bytes, each published on its own so that a block larger than the ring passes through it.
//
//   GfxCommandWriter out(&stream);
//   out.WriteCommand(kGfxCmdSetViewport);
//   out.WriteValue(rect);
//
//   GfxCommandReader in(stream);
//   const RectInt& rect = in.ReadValue<RectInt>();
#include <cstdint>
#include <cstring>
#include <type_traits>
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/threaded/GfxCommandIds.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace gfx_command_detail
{
constexpr uint32_t RoundUp4(uint64_t size)
{
    return static_cast<uint32_t>((size + 3) & ~uint64_t(3));
}
template <typename T>
constexpr uint32_t AlignmentOf()
{
    return alignof(T) >= 8 ? 8u : 4u;
}
} // namespace gfx_command_detail

// Pieces of a streamed data block.
constexpr uint32_t kGfxStreamedPieceSize = 4096;

class GfxCommandWriter
{
public:
    // stream may be null for a writer that is never used (a client without a render thread).
    explicit GfxCommandWriter(ThreadedStreamBuffer* stream) : m_Stream(stream) {}

    ThreadedStreamBuffer* GetStream() const { return m_Stream; }

    // Room for a piece; null when the stream refuses it (logged by the stream).
    void* Reserve(uint32_t size, uint32_t alignment)
    {
        return m_Stream->GetWriteDataPointer(gfx_command_detail::RoundUp4(size), alignment);
    }
    void WriteCommand(GfxCommand id) { WriteValue<uint32_t>(id); }
    // A value or record copied whole; bools become 0 or 1 in a 4-byte field.
    template <typename T>
    void WriteValue(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "commands carry plain values");
        if constexpr (std::is_same_v<T, bool>)
            WriteValue<uint32_t>(value ? 1u : 0u);
        else if (void* p = Reserve(sizeof(T), gfx_command_detail::AlignmentOf<T>()))
        {
            memcpy(p, &value, sizeof(T));
            if constexpr (sizeof(T) % 4 != 0)
                memset(static_cast<char*>(p) + sizeof(T), 0, gfx_command_detail::RoundUp4(sizeof(T)) - sizeof(T));
        }
    }
    template <typename T>
    void WriteAddress(T* address)
    {
        WriteValue<uint64_t>(reinterpret_cast<uintptr_t>(address));
    }
    // An array of `count` elements at 4-byte alignment (8-byte elements are not aligned to 8).
    void WriteArray(const void* elements, uint64_t size);
    // A data block of `size` bytes in one of the three forms (see above).
    void WriteBufferData(const void* data, uint64_t size, bool byAddress);
    // Publishes everything written and wakes a sleeping reader.
    void Submit() { m_Stream->WriteSubmitData(); }

private:
    ThreadedStreamBuffer* m_Stream;
};

class GfxCommandReader
{
public:
    explicit GfxCommandReader(ThreadedStreamBuffer& stream, MemLabelId scratchLabel = kMemTempAlloc)
        : m_Stream(&stream), m_Scratch(scratchLabel)
    {
    }

    ThreadedStreamBuffer& GetStream() const { return *m_Stream; }

    const void* Reserve(uint32_t size, uint32_t alignment)
    {
        return m_Stream->GetReadDataPointer(gfx_command_detail::RoundUp4(size), alignment);
    }
    uint32_t ReadCommand() { return ReadValue<uint32_t>(); }
    // A value or record in place in the stream, valid until the consumed space is released.
    template <typename T>
    const T& ReadValue()
    {
        static_assert(!std::is_same_v<T, bool>, "read bools as uint32_t");
        static_assert(std::is_trivially_copyable_v<T>, "commands carry plain values");
        const void* p = Reserve(sizeof(T), gfx_command_detail::AlignmentOf<T>());
        return p != nullptr ? *static_cast<const T*>(p) : Fallback<T>();
    }
    bool ReadBool() { return ReadValue<uint32_t>() != 0; }
    template <typename T>
    T* ReadAddress()
    {
        return reinterpret_cast<T*>(static_cast<uintptr_t>(ReadValue<uint64_t>()));
    }
    const void* ReadArray(uint64_t size) { return Reserve(static_cast<uint32_t>(size), 4); }
    // The data block of a command: its length comes from the command's own fields, and the
    // form from its by-address flag and the stream's largest single write.
    const void* ReadBufferData(uint64_t size, bool byAddress);
    // After a command has used its data block: releases the consumed space and the scratch
    // copy of a streamed block.
    void ReleaseBufferData();
    // Publishes how far the reader has read (the writer may reuse the space).
    void Release() { m_Stream->ReadReleaseData(); }

private:
    template <typename T>
    static const T& Fallback()
    {
        static const T s_Zero{};
        return s_Zero;
    }

    ThreadedStreamBuffer* m_Stream;
    dynamic_array<uint8_t> m_Scratch;
};
