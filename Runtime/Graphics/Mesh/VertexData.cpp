/*
 * Manages a block of vertex memory in which channels are interleaved within streams and the
 * streams lie one after another. The channel descriptions are the primary state; UpdateStreams
 * derives strides, stream offsets, the channel mask and the total size from them and has to run
 * after they change. Layout changes do not edit the block: a new one is allocated, the shared
 * channels are converted into it, and it then replaces the old one. A failed allocation leaves a
 * layout with a null block, so code using the data checks the pointer.
 */
#include "Runtime/Graphics/Mesh/VertexData.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/VertexDataTransfer.h"

namespace
{
// Bytes per component, indexed by the vertex format value, so the order has to follow the format
// enumeration.
constexpr uint32_t kFormatSizes[kVertexFormatCount] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
// Extra bytes at the end of each allocation. They are zeroed with the rest but are not counted in
// m_DataSize.
constexpr size_t kBlockPadding = 16;
constexpr size_t kBlockAlignment = 32;

const char* const kChannelNames[kShaderChannelCount] = {
    "vertices", "normals", "tangents", "colors", "uv",  "uv2",          "uv3",
    "uv4",      "uv5",     "uv6",      "uv7",    "uv8", "blend weights", "blend indices"};

} // namespace

// Indexed by channel, in the same order as the names above.
const ChannelFormat kDefaultChannelFormats[kShaderChannelCount] = {
    {kVertexFormatFloat, 3}, {kVertexFormatFloat, 3}, {kVertexFormatFloat, 4}, {kVertexFormatUNorm8, 4},
    {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2}, {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 4}, {kVertexFormatUInt32, 4}};

uint32_t GetVertexFormatSize(uint32_t format)
{
    return format < kVertexFormatCount ? kFormatSizes[format] : 0;
}

const char* GetShaderChannelName(int channel)
{
    return channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : "unknown";
}

// An entry holds the stream in its high 4 bits and the channel in its low 4, so a plain channel
// number means stream 0.
VertexChannelOrder VertexChannelOrder::Default()
{
    VertexChannelOrder order;
    for (int c = 0; c < kShaderChannelCount; ++c)
        order.entries[c] = static_cast<uint8_t>(c);
    return order;
}

// CopyLayout brings over neither the pointer nor the external flag, so the copy gets a block of
// its own even when other uses external memory.
VertexData::VertexData(const VertexData& other, MemLabelId label) : m_Label(label)
{
    other.CopyLayout(*this);
    if (other.m_Data != nullptr && m_DataSize > 0)
    {
        m_Data = AllocateBlock(m_DataSize);
        if (m_Data != nullptr)
            std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
}

VertexData& VertexData::operator=(const VertexData& other)
{
    if (this != &other)
    {
        // The copy is made with this object's own label, because Swap exchanges labels as well.
        VertexData copy(other, m_Label);
        Swap(copy);
    }
    return *this;
}

// Returns null for size 0 and when memory runs out. Clearing the block matters beyond tidiness:
// channels and vertices that a conversion does not write read as zero.
uint8_t* VertexData::AllocateBlock(size_t size)
{
    if (size == 0)
        return nullptr;
    void* block = AllocateAligned(size + kBlockPadding, kBlockAlignment, kMemVertexData,
                                  kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (block != nullptr)
        std::memset(block, 0, size + kBlockPadding);
    return static_cast<uint8_t*>(block);
}

// The new block is filled before the old one is released, since the old one is the source of the
// copy. When allocation fails the old data is released all the same and m_Data becomes null.
// m_DataSize is left to the caller.
void VertexData::ReallocateBlock(size_t oldSize, size_t newSize)
{
    uint8_t* block = AllocateBlock(newSize);
    if (block != nullptr && m_Data != nullptr)
        std::memcpy(block, m_Data, std::min(oldSize, newSize));
    Deallocate();
    m_Data = block;
}

// External memory is only forgotten, not freed. The layout and m_DataSize stay as they were, so a
// null m_Data can go with a nonzero size.
void VertexData::Deallocate()
{
    if (m_Data != nullptr && !m_DataIsExternal)
        TEVRA_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    m_DataIsExternal = false;
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_StandardLayout, other.m_StandardLayout);
    // The external flag has to travel with the pointer, or one object would free memory it does
    // not own and the other would leak its block.
    std::swap(m_DataIsExternal, other.m_DataIsExternal);
    std::swap(m_Label, other.m_Label);
    std::swap(m_Data, other.m_Data);
}

// Copies the description of the data but not the block, its ownership or the label. Resize uses
// this to remember how the old bytes are arranged.
void VertexData::CopyLayout(VertexData& destination) const
{
    destination.m_Channels = m_Channels;
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, destination.m_Streams);
    destination.m_VertexSize = m_VertexSize;
    destination.m_CurrentChannels = m_CurrentChannels;
    destination.m_VertexCount = m_VertexCount;
    destination.m_DataSize = m_DataSize;
    destination.m_StandardLayout = m_StandardLayout;
}

// The vertex count is not compared, but it can show through the stream offsets, since each later
// stream starts after the vertices of the earlier ones.
bool VertexData::LayoutEquals(const VertexData& a, const VertexData& b)
{
    if (!(a.m_Channels == b.m_Channels))
        return false;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& x = a.m_Streams[s];
        const StreamInfo& y = b.m_Streams[s];
        if (x.channelMask != y.channelMask || x.offset != y.offset || x.stride != y.stride)
            return false;
    }
    return true;
}

// The highest used stream plus one, so unused streams in between count: streams 0 and 2 give 3.
int VertexData::GetStreamCount() const
{
    int count = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].channelMask != 0)
            count = s + 1;
    return count;
}

void VertexData::UpdateStreams()
{
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels.channels[c];
        // A skipped channel stays out of m_CurrentChannels, so it takes no space.
        if (!info.IsValid() || info.stream >= kMaxVertexStreams)
            continue;
        const uint32_t size = GetChannelSize(info);
        m_VertexSize += size;
        m_CurrentChannels |= ChannelBit(c);
        m_Streams[info.stream].channelMask |= ChannelBit(c);
        // The stride is the sum of the channel sizes, not the furthest end, so it is right only
        // for channels packed without gaps.
        m_Streams[info.stream].stride += size;
    }
    // In 64 bits: a stored vertex count times a stride may not fit 32 (the size then matches no
    // stored byte count).
    uint64_t offset = 0;
    for (StreamInfo& stream : m_Streams)
    {
        if (stream.stride == 0)
            continue;
        // Streams start on 16-byte boundaries: 5 vertices of stride 12 take 60 bytes, and the next
        // stream begins at 64.
        offset = (offset + 15u) & ~uint64_t(15u);
        stream.offset = static_cast<uint32_t>(offset);
        offset += static_cast<uint64_t>(stream.stride) * m_VertexCount;
    }
    m_DataSize = static_cast<size_t>(offset);

    // Position, normal and tangent as Float x 3, x 3, x 4 at the start of stream 0, then the
    // colour and texture coordinates back to back in stream 0, filling whole 4-byte words.
    static constexpr int kDimensions[3] = {3, 3, 4};
    bool standard = true;
    uint32_t end = 0;
    for (int c = 0; c < 3 && standard; ++c)
    {
        // Absent channels are passed over without leaving a gap: with a position but no normals,
        // the tangent has to sit at offset 12.
        if (!HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        standard = info.stream == 0 && info.format == kVertexFormatFloat && info.GetDimension() == kDimensions[c] &&
                   info.offset == end;
        end += GetChannelSize(info);
    }
    bool first = true;
    uint32_t total = 0;
    for (int c = kShaderChannelColor; c < kShaderChannelBlendWeights && standard; ++c)
    {
        if (!HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        // The first of these channels may start at any offset; each later one has to begin where
        // the previous one ended.
        if (info.stream != 0 || (!first && info.offset != end))
            standard = false;
        first = false;
        end = info.offset + GetChannelSize(info);
        total += GetChannelSize(info);
    }
    m_StandardLayout = standard && total % 4 == 0;
}

// Changes only the description, never m_Data, so the caller has to replace or convert the block
// afterwards. Kept channels retain their format but are placed anew with the added ones. formats
// is read for added channels only.
void VertexData::SetLayout(uint32_t vertexCount, ShaderChannelMask addMask, ShaderChannelMask removeMask,
                           const VertexChannelOrder& order, const ChannelFormat* formats)
{
    addMask &= kShaderChannelsAll;
    // A channel in both masks counts as added. The kept channels come from m_CurrentChannels,
    // which therefore has to be up to date on entry.
    const ShaderChannelMask mask = addMask | (m_CurrentChannels & ~removeMask);
    m_VertexCount = vertexCount;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((removeMask & ChannelBit(c)) != 0 && (addMask & ChannelBit(c)) == 0)
            m_Channels.channels[c] = ChannelInfo();
    uint32_t running[kMaxVertexStreams] = {};
    ShaderChannelMask placed = 0;
    for (int i = 0; i < kShaderChannelCount && placed != mask; ++i)
    {
        const int channel = order.entries[i] & 0xF;
        const int stream = order.entries[i] >> 4;
        // The first entry for a channel decides its place; repeats and channels outside the mask
        // are ignored.
        if (channel >= kShaderChannelCount || (mask & ChannelBit(channel)) == 0 || (placed & ChannelBit(channel)) != 0)
            continue;
        ChannelInfo& info = m_Channels.channels[channel];
        info.stream = static_cast<uint8_t>(stream < kMaxVertexStreams ? stream : kMaxVertexStreams - 1);
        info.offset = static_cast<uint8_t>(running[info.stream]);
        if ((addMask & ChannelBit(channel)) != 0)
        {
            info.format = formats[channel].format;
            // Only the low 4 bits are replaced; the high 4 bits of the stored dimension survive a
            // format change.
            info.dimension = static_cast<uint8_t>((info.dimension & 0xF0) | (formats[channel].dimension & 0xF));
        }
        running[info.stream] += GetChannelSize(info);
        placed |= ChannelBit(channel);
    }
    // A channel the order does not list cannot be laid out.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((mask & ~placed & ChannelBit(c)) != 0)
            m_Channels.channels[c] = ChannelInfo();
    UpdateStreams();
}

void VertexData::Resize(uint32_t vertexCount, ShaderChannelMask addMask, ShaderChannelMask removeMask,
                        const VertexChannelOrder& order, const ChannelFormat* formats)
{
    // The old layout has to be saved first: after SetLayout the members describe the new
    // arrangement while m_Data still holds the old one.
    VertexData old;
    CopyLayout(old);
    const size_t oldSize = m_DataSize;
    SetLayout(vertexCount, addMask, removeMask, order, formats);
    // With no vertices the block goes, but the channels stay described for a later resize.
    if (vertexCount == 0)
    {
        Deallocate();
        return;
    }
    // Equal stream offsets are what make a plain byte copy correct. A single stream meets this for
    // any count; with a second stream, 3 and 4 vertices of stride 4 both place it at 16, while 5
    // vertices move it to 32 and need the conversion below.
    if (m_Data != nullptr && LayoutEquals(old, *this))
    {
        // Same layout over another count: the block grows or shrinks in place.
        ReallocateBlock(oldSize, m_DataSize);
        return;
    }
    uint8_t* block = AllocateBlock(m_DataSize);
    if (block != nullptr && m_Data != nullptr)
    {
        // Only vertices and channels that both layouts have are converted; added ones keep the
        // zeros from AllocateBlock.
        ConvertVertexChannels(std::min(old.m_VertexCount, vertexCount), old.m_CurrentChannels & m_CurrentChannels,
                              old.m_Streams, old.m_Channels.channels, m_Data, m_Streams, m_Channels.channels, block);
    }
    Deallocate();
    m_Data = block;
}

// Drops the current data and allocates nothing, so m_Data is null afterwards. An invalid channel
// index leaves a layout without channels.
void VertexData::SetSingleChannel(uint32_t vertexCount, int channel, ChannelFormat format)
{
    Deallocate();
    m_Channels = VertexChannelsInfo{};
    m_VertexCount = vertexCount;
    if (channel >= 0 && channel < kShaderChannelCount)
    {
        ChannelInfo& info = m_Channels.channels[channel];
        info.format = format.format;
        info.dimension = format.dimension;
    }
    UpdateStreams();
}

// Sets vertices to default values: all colour bytes to 0xFF, which UNorm8 reads as opaque white,
// and the other channels to zero. Channels not present are skipped, and the range is cut at the
// vertex count.
void VertexData::FillNewVertices(uint32_t firstVertex, uint32_t count, ShaderChannelMask mask)
{
    if (m_Data == nullptr)
        return;
    const uint32_t last = std::min(m_VertexCount, firstVertex + count);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & m_CurrentChannels & ChannelBit(c)) == 0)
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        const StreamInfo& stream = m_Streams[info.stream];
        const uint32_t size = GetChannelSize(info);
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = firstVertex; v < last; ++v)
            std::memset(m_Data + stream.offset + static_cast<size_t>(v) * stream.stride + info.offset, value, size);
    }
}

// Reverses each component in place, so a second call undoes the first.
void VertexData::SwapEndianess()
{
    if (m_Data == nullptr)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        const uint32_t unit = info.format == kVertexFormatFloat ? 4 : info.format == kVertexFormatFloat16 ? 2 : 0;
        if (unit == 0)
            continue;
        const StreamInfo& stream = m_Streams[info.stream];
        for (uint32_t v = 0; v < m_VertexCount; ++v)
        {
            uint8_t* p = m_Data + stream.offset + static_cast<size_t>(v) * stream.stride + info.offset;
            for (int k = 0; k < info.GetDimension(); ++k, p += unit)
                std::reverse(p, p + unit);
        }
    }
}

// The counterpart of SetLayout: passing the result back places the same channels in the same
// streams and sequence. Offsets are recomputed there, so gaps are not reproduced.
VertexChannelOrder VertexData::GetChannelOrder() const
{
    // Offsets that grow with the channel index in every stream: index order reproduces them.
    bool ascending = true;
    // Starting at -1 lets a first channel at offset 0 pass the comparison.
    int lastOffset[kMaxVertexStreams] = {-1, -1, -1, -1};
    for (int c = 0; c < kShaderChannelCount && ascending; ++c)
    {
        if (!HasChannel(c))
            continue;
        const ChannelInfo& info = m_Channels.channels[c];
        ascending = info.offset >= lastOffset[info.stream];
        lastOffset[info.stream] = info.offset;
    }
    VertexChannelOrder order;
    if (ascending)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const int stream = HasChannel(c) ? m_Channels.channels[c].stream : 0;
            // Channel 2 in stream 1 becomes 0x12.
            order.entries[c] = static_cast<uint8_t>((stream << 4) | c);
        }
        return order;
    }
    int present[kShaderChannelCount];
    int n = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (HasChannel(c))
            present[n++] = c;
    // Reached when index order would rearrange the data, as with positions at offset 24 and
    // normals at 12, where normals have to be listed first. The index breaks ties between equal
    // offsets, so the result does not depend on the sort.
    std::sort(present, present + n, [this](int a, int b) {
        const ChannelInfo& x = m_Channels.channels[a];
        const ChannelInfo& y = m_Channels.channels[b];
        if (x.stream != y.stream)
            return x.stream < y.stream;
        if (x.offset != y.offset)
            return x.offset < y.offset;
        return a < b;
    });
    int at = 0;
    for (int i = 0; i < n; ++i, ++at)
        order.entries[at] = static_cast<uint8_t>((m_Channels.channels[present[i]].stream << 4) | present[i]);
    // Absent channels fill the remaining entries, so the order lists every channel and can also
    // place ones added later.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (!HasChannel(c))
            order.entries[at++] = static_cast<uint8_t>(c);
    return order;
}

void VertexData::GetChannelFormats(ChannelFormat* out) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        out[c].format = m_Channels.channels[c].format;
        out[c].dimension = static_cast<uint8_t>(m_Channels.channels[c].GetDimension());
    }
}

// Only stores the descriptions; streams, mask and size keep their old values until UpdateStreams
// runs. Channels beyond count are reset, and surplus input is ignored.
void VertexData::SetStoredChannels(const ChannelInfo* channels, size_t count)
{
    m_Channels = VertexChannelsInfo{};
    for (size_t c = 0; c < count && c < kShaderChannelCount; ++c)
        m_Channels.channels[c] = channels[c];
}

// Takes the offsets as given, unlike SetLayout, and leaves the object without a block.
void VertexData::SetChannels(const VertexChannelsInfo& channels, uint32_t vertexCount)
{
    Deallocate();
    m_Channels = channels;
    m_VertexCount = vertexCount;
    UpdateStreams();
}

// Using the source's own formats and order means that the kept channels are only moved together,
// not converted to another format.
void VertexData::CopyWithChannels(VertexData& out, MemLabelId label, const VertexData& source, ShaderChannelMask mask)
{
    ChannelFormat formats[kShaderChannelCount];
    source.GetChannelFormats(formats);
    ConvertFrom(out, label, source, mask, source.GetChannelOrder(), formats);
}

// The result is built aside and swapped in last, so source is still intact while it is read, even
// if out is the same object. The swap also gives out the new label.
void VertexData::ConvertFrom(VertexData& out, MemLabelId label, const VertexData& source, ShaderChannelMask mask,
                             const VertexChannelOrder& order, const ChannelFormat* formats)
{
    VertexData result(label);
    result.SetLayout(source.m_VertexCount, mask, 0, order, formats);
    if (source.m_Data != nullptr && result.m_DataSize > 0)
    {
        result.m_Data = AllocateBlock(result.m_DataSize);
        if (result.m_Data != nullptr)
        {
            // Identical layouts allow one copy of the whole block instead of a channel-by-channel
            // conversion. Otherwise, channels in the mask that the source lacks stay zero.
            if (result.m_DataSize == source.m_DataSize && LayoutEquals(result, source))
                std::memcpy(result.m_Data, source.m_Data, result.m_DataSize);
            else
                ConvertVertexChannels(source.m_VertexCount, mask & source.m_CurrentChannels, source.m_Streams,
                                      source.m_Channels.channels, source.m_Data, result.m_Streams,
                                      result.m_Channels.channels, result.m_Data);
        }
    }
    out.Swap(result);
}

// Lays the channels out in one stream and returns its stride. A channel in mask uses the caller's
// format even if it is also in defaultMask. With Float x 3 positions, Float x 2 texture
// coordinates and tangents only required, the offsets are 0 and 12, the stride is 20 and the
// tangents point at the position.
uint32_t BuildInterleavedChannelsWithDefaults(VertexChannelsInfo& out, const ChannelFormat* formats,
                                              ShaderChannelMask mask, ShaderChannelMask defaultMask,
                                              ShaderChannelMask requiredMask)
{
    out = VertexChannelsInfo{};
    const ShaderChannelMask all = mask | defaultMask | requiredMask;
    uint32_t offset = 0;
    ChannelInfo last;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((all & ChannelBit(c)) == 0)
            continue;
        ChannelInfo& info = out.channels[c];
        if ((mask & ChannelBit(c)) != 0 || (defaultMask & ChannelBit(c)) != 0)
        {
            const ChannelFormat& format = (mask & ChannelBit(c)) != 0 ? formats[c] : kDefaultChannelFormats[c];
            info.stream = 0;
            info.offset = static_cast<uint8_t>(offset);
            info.format = format.format;
            info.dimension = format.dimension;
            offset += GetChannelSize(info);
            last = info;
        }
        else
        {
            // A channel that is only required takes no space: it repeats the last placed channel,
            // so it refers to bytes that exist in the vertex. If nothing was placed before it, it
            // gets a default ChannelInfo.
            info = last;
        }
    }
    return offset;
}

uint32_t BuildInterleavedChannels(VertexChannelsInfo& out, const ChannelFormat* formats, ShaderChannelMask mask,
                                  ShaderChannelMask requiredMask)
{
    return BuildInterleavedChannelsWithDefaults(out, formats, mask, 0, requiredMask);
}

// Checks that each described channel stays within what UpdateStreams will compute as its stream's
// stride.
bool IsStoredVertexLayoutValid(const VertexChannelsInfo& channels)
{
    uint32_t end[kMaxVertexStreams] = {};
    uint32_t stride[kMaxVertexStreams] = {};
    for (const ChannelInfo& info : channels.channels)
    {
        if (!info.IsValid())
            continue;
        if (info.stream >= kMaxVertexStreams || info.format >= kVertexFormatCount || info.GetDimension() < 1 ||
            info.GetDimension() > 4)
            return false;
        // A lone Float x 3 channel at offset 4 ends at 16 while its stride is 12, so it is
        // refused: the last vertex would reach past its stream.
        end[info.stream] = std::max(end[info.stream], static_cast<uint32_t>(info.offset) + GetChannelSize(info));
        stride[info.stream] += GetChannelSize(info);
    }
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (end[s] > stride[s] || stride[s] >= 256)
            return false;
    return true;
}
