#pragma once
// Bit-packed arrays of quantised floats, unsigned integers and unit quaternions, shared by the
// compressed mesh and compressed animation curves. Items are concatenated least significant bit
// first: item k of bit size B occupies stream bits k*B .. k*B+B-1, stream bit b being bit b%8 of
// byte b/8; the byte array is exactly (bits + 7) / 8 long.
//
//   PackedBitVectorFloat v;
//   PackedBitVector::PackFloats(v, positions, 3, sizeof(Vector3f), count, 16, 0);
//   PackedBitVector::UnpackFloats(v, out, 3, sizeof(Vector3f), 0, -1);
//
// The unpackers trust the vector: readers check it with IsConsistent first.
#include <cstdint>
#include "Runtime/Containers/DynamicArray.h"

struct PackedBitVectorFloat
{
    uint32_t m_NumItems = 0;
    float m_Range = 0.0f;
    float m_Start = 0.0f;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedBitVectorInt
{
    uint32_t m_NumItems = 0;
    uint8_t m_BitSize = 0;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }
};

struct PackedBitVectorQuat
{
    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data;

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }
};

namespace PackedBitVector
{
// The widest items of each form.
inline constexpr int kMaxFloatBits = 24;
inline constexpr int kMaxIntBits = 32;
// A vector of bit size 0 takes no bytes whatever its count; readers refuse such vectors above
// this many items (no real mesh or curve holds a constant run that long), so a few stored bytes
// cannot ask for gigabytes.
inline constexpr uint32_t kMaxItemsWithoutBits = 1u << 20;

// Flags of PackFloats: grow the bit size by the range's whole powers of two.
inline constexpr int kAdjustBitsToRange = 0x1;

// n chunks of c floats, chunk j starting stride * j bytes after source.
void PackFloats(PackedBitVectorFloat& vector, const float* source, int itemsPerChunk, int chunkStride, int chunkCount,
                int bitSize, int flags);
// chunkCount -1: m_NumItems / itemsPerChunk chunks; decoding starts at item startItem.
void UnpackFloats(const PackedBitVectorFloat& vector, float* destination, int itemsPerChunk, int chunkStride,
                  int startItem, int chunkCount);
void PackInts(PackedBitVectorInt& vector, const uint32_t* values, uint32_t count);
void PackInts(PackedBitVectorInt& vector, const uint16_t* values, uint32_t count);
void UnpackInts(const PackedBitVectorInt& vector, uint32_t* destination);
void UnpackInts(const PackedBitVectorInt& vector, uint16_t* destination);
// Quaternions as x, y, z, w; 32 bits each.
void PackQuaternions(PackedBitVectorQuat& vector, const float* quaternions, uint32_t count);
void UnpackQuaternions(const PackedBitVectorQuat& vector, float* destination);

// Whether the bytes hold exactly the items at the bit size, the bit size is within its form's
// limit and a bit-size-0 vector is not longer than kMaxItemsWithoutBits.
bool IsConsistent(const PackedBitVectorFloat& vector);
bool IsConsistent(const PackedBitVectorInt& vector);
bool IsConsistent(const PackedBitVectorQuat& vector);
} // namespace PackedBitVector
