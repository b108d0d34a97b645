#pragma once
// The one description of vertex memory: which channels are present, in which format, how they
// are packed into at most four streams, and the block of bytes that holds them. Meshes keep one
// in their shared record; sprites, combining, skinning and dynamic geometry read the same form.
//
//   VertexData data;
//   ChannelFormat formats[kShaderChannelCount];   // taken for the added channels only
//   std::copy(kDefaultChannelFormats, kDefaultChannelFormats + kShaderChannelCount, formats);
//   data.Resize(10, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0), 0,
//               VertexChannelOrder::Default(), formats);
//   StrideIterator<Vector3f> p = data.MakeBegin<Vector3f>(kShaderChannelVertex);
//
// A value type: copy and swap it like one. The data block is zero-filled, 32-byte aligned and
// 16 bytes longer than the layout needs, so vector code may read past the last vertex.
#include <cstddef>
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    // Always below 256.
    uint32_t stride = 0;
};

// The order in which channels are packed: each byte holds the stream in its high 4 bits and the
// channel in its low 4 bits.
struct VertexChannelOrder
{
    uint8_t entries[kShaderChannelCount];

    // Channels 0 to 13 in index order, all in stream 0.
    static VertexChannelOrder Default();
};

// A pointer stepping by a byte stride; null with stride 1 for an absent channel.
template <class T>
struct StrideIterator
{
    uint8_t* pointer = nullptr;
    uint32_t stride = 1;

    StrideIterator() = default;
    StrideIterator(void* p, uint32_t s) : pointer(static_cast<uint8_t*>(p)), stride(s) {}
    T& operator*() const { return *reinterpret_cast<T*>(pointer); }
    T* operator->() const { return reinterpret_cast<T*>(pointer); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(pointer + i * stride); }
    StrideIterator& operator++()
    {
        pointer += stride;
        return *this;
    }
    StrideIterator operator+(size_t n) const { return StrideIterator(pointer + n * stride, stride); }
    bool operator==(const StrideIterator& other) const { return pointer == other.pointer; }
    bool operator!=(const StrideIterator& other) const { return pointer != other.pointer; }
    bool IsNull() const { return pointer == nullptr; }
};

class VertexData
{
public:
    VertexData() = default;
    explicit VertexData(MemLabelId label) : m_Label(label) {}
    VertexData(const VertexData& other, MemLabelId label);
    VertexData(const VertexData& other) : VertexData(other, other.m_Label) {}
    VertexData& operator=(const VertexData& other);
    ~VertexData() { Deallocate(); }

    // A copy of the source restricted to the mask (same order and formats).
    static void CopyWithChannels(VertexData& out, MemLabelId label, const VertexData& source, ShaderChannelMask mask);
    // The source's vertices in the given mask, order and formats (a byte copy when nothing
    // changes, else a conversion).
    static void ConvertFrom(VertexData& out, MemLabelId label, const VertexData& source, ShaderChannelMask mask,
                            const VertexChannelOrder& order, const ChannelFormat* formats);

    // Recomputes the present mask, vertex size, streams, data size and the standard-layout flag
    // from the channel records and the vertex count; the data block is not touched.
    void UpdateStreams();
    // Lays channels out (the add mask's channels take their formats from the formats array)
    // without touching the data block.
    void SetLayout(uint32_t vertexCount, ShaderChannelMask addMask, ShaderChannelMask removeMask,
                   const VertexChannelOrder& order, const ChannelFormat* formats);
    // SetLayout, keeping the existing vertices (converted when the layout changed, new channels
    // and vertices zero). A vertex count of 0 frees the block.
    void Resize(uint32_t vertexCount, ShaderChannelMask addMask, ShaderChannelMask removeMask,
                const VertexChannelOrder& order, const ChannelFormat* formats);
    // Exactly one channel at offset 0 of stream 0, over a caller's flat array (no block).
    void SetSingleChannel(uint32_t vertexCount, int channel, ChannelFormat format);
    // Every byte of the mask's channels of the vertices [first, first + count) to 0, except
    // colours, which become 0xFF.
    void FillNewVertices(uint32_t firstVertex, uint32_t count, ShaderChannelMask mask);
    void SwapEndianess();

    void CopyLayout(VertexData& destination) const;
    static bool LayoutEquals(const VertexData& a, const VertexData& b);
    void Swap(VertexData& other);
    void Deallocate();

    // A layout of the given records over vertexCount vertices (streams recomputed; no block).
    void SetChannels(const VertexChannelsInfo& channels, uint32_t vertexCount);
    // Points the layout at a block the caller owns (a flat array the caller reads or writes).
    // Such a VertexData must not be resized; it frees nothing.
    void SetExternalData(void* data) { m_Data = static_cast<uint8_t*>(data), m_DataIsExternal = true; }

    VertexChannelOrder GetChannelOrder() const;
    void GetChannelFormats(ChannelFormat* out) const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & ChannelBit(channel)) != 0; }
    ShaderChannelMask GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    size_t GetDataSize() const { return m_DataSize; }
    bool IsStandardLayout() const { return m_StandardLayout; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    MemLabelId GetLabel() const { return m_Label; }
    int GetStreamCount() const;

    // Channel iterators (null with stride 1 when the channel or the block is absent).
    template <class T>
    StrideIterator<T> MakeBegin(int channel) const
    {
        if (!HasChannel(channel) || m_Data == nullptr)
            return StrideIterator<T>();
        const ChannelInfo& info = m_Channels.channels[channel];
        const StreamInfo& stream = m_Streams[info.stream];
        return StrideIterator<T>(m_Data + stream.offset + info.offset, stream.stride);
    }
    template <class T>
    StrideIterator<T> MakeEnd(int channel) const
    {
        StrideIterator<T> begin = MakeBegin<T>(channel);
        return begin.IsNull() ? begin : begin + m_VertexCount;
    }

    // The stored form: "m_VertexCount", "m_Channels" (all 14), "m_DataSize" and the bytes.
    static const char* GetTypeString() { return "VertexData"; }
    // The last read dropped a stored layout or bytes that did not match it.
    bool WasStoredFormRefused() const { return m_StoredFormRefused; }
    // The last read found a layout of vertices but no bytes for them.
    bool WasStoredWithoutBytes() const { return m_StoredWithoutBytes; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // A zeroed block of size + 16 bytes (null for size 0 or a failed allocation).
    static uint8_t* AllocateBlock(size_t size);
    void ReallocateBlock(size_t oldSize, size_t newSize);
    // Keeps the first 14 records of a stored channel list.
    void SetStoredChannels(const ChannelInfo* channels, size_t count);

    VertexChannelsInfo m_Channels{};
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_VertexSize = 0;
    ShaderChannelMask m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    size_t m_DataSize = 0;
    bool m_StandardLayout = true;
    bool m_DataIsExternal = false;
    bool m_StoredFormRefused = false;
    bool m_StoredWithoutBytes = false;
    MemLabelId m_Label = kMemVertexData;
    uint8_t* m_Data = nullptr;
};

// Copies or converts every channel of the mask from the source layout to the destination
// layout over vertexCount vertices. A format pair that cannot be converted logs an error and
// leaves that destination channel as it was.
void ConvertVertexChannels(uint32_t vertexCount, ShaderChannelMask mask, const StreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData);

// What a device can fetch: per format, bit d-1 of the mask for d components; and whether skinned
// meshes may keep positions, normals and tangents in formats other than Float.
struct VertexFormatSupport
{
    uint8_t dimensionMasks[kVertexFormatCount] = {0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF, 0xF};
    bool skinnedNonFloatChannels = false;
};

// The formats the device needs for the data's channels: outFormats holds every channel's format
// (the current one where nothing changes) and changedMask the channels whose format changes.
void AdjustChannelFormatsForDevice(const VertexFormatSupport& support, const VertexData& data,
                                   ChannelFormat* outFormats, ShaderChannelMask& changedMask);

// One interleaved stream of the mask's channels (formats from the array); channels only in the
// required mask alias the last record written. Returns the stride.
uint32_t BuildInterleavedChannels(VertexChannelsInfo& out, const ChannelFormat* formats, ShaderChannelMask mask,
                                  ShaderChannelMask requiredMask);
// The same over mask | defaultMask, the default mask's channels in kDefaultChannelFormats.
uint32_t BuildInterleavedChannelsWithDefaults(VertexChannelsInfo& out, const ChannelFormat* formats,
                                              ShaderChannelMask mask, ShaderChannelMask defaultMask,
                                              ShaderChannelMask requiredMask);
