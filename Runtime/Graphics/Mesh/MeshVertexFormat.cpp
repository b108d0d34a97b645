/*
 * Turns vertex layouts into device vertex declarations and supplies default data for channels a
 * shader requests but a mesh lacks. The manager keeps one shared format object per distinct
 * layout, and each format caches its declarations by the class of request. Missing channels are
 * pointed at a default stream numbered after the mesh's own streams, so the code that binds
 * buffers has to append the default buffer in that same position. Predefined formats list
 * themselves on construction, get their format pointer when resolved and lose it when cleared.
 */
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include <cstring>
#include "Runtime/GfxDevice/DrawBuffersRange.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceInterface.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
constexpr ShaderChannelMask kNormalTangentColor = 0xE;
constexpr ShaderChannelMask kTexCoords = 0xFF0;
constexpr ShaderChannelMask kTexCoords01 = 0x30;
constexpr ShaderChannelMask kTexCoords23 = 0xC0;
constexpr ShaderChannelMask kTexCoords47 = 0xF00;
constexpr int kMaxDeclarationStreams = 8;

// Where each channel reads the default stream's 20-byte record: colour (255, 255, 255, 255) at 4,
// normal (0, 0, 255, 0) at 8, tangent (255, 0, 0, 255) at 12, blend weights (255, 0, 0, 0) at 16,
// everything else (0, 0, 0, 0) at 0.
uint8_t DefaultStreamOffset(int channel)
{
    switch (channel)
    {
        case kShaderChannelNormal: return 8;
        case kShaderChannelTangent: return 12;
        case kShaderChannelColor: return 4;
        case kShaderChannelBlendWeights: return 16;
        default: return 0;
    }
}

// UNorm8 turns 255 into 1.0, so a missing colour reads as white, a normal as (0, 0, 1, 0) and
// blend weights as (1, 0, 0, 0). Blend indices stay UInt8 because the shader needs whole bone
// numbers, here all 0.
ChannelInfo DefaultStreamChannel(int channel, int stream)
{
    ChannelInfo info;
    info.stream = static_cast<uint8_t>(stream);
    info.offset = DefaultStreamOffset(channel);
    info.format = channel == kShaderChannelBlendIndices ? kVertexFormatUInt8 : kVertexFormatUNorm8;
    info.dimension = 4;
    return info;
}

void ComputeAvailable(const VertexChannelsInfo& layout, ShaderChannelMask& available, uint8_t& streamCount)
{
    available = 0;
    streamCount = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = layout.channels[c];
        if (!info.IsValid())
            continue;
        available |= ChannelBit(c);
        // The count is the highest stream plus one, not the number of streams in use: channels in
        // streams 0 and 2 give 3. That makes it usable as the first free stream number.
        if (info.stream + 1 > streamCount)
            streamCount = static_cast<uint8_t>(info.stream + 1);
    }
}

int HighestBit(ShaderChannelMask mask)
{
    int highest = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((mask & ChannelBit(c)) != 0)
            highest = c;
    return highest;
}

// Holds plain pointers without owning them, so a listed object must live as long as the list is
// walked. A constructor that finds all 20 entries taken leaves its object unlisted, and resolving
// and clearing then pass it by.
struct PredefinedList
{
    static constexpr int kMaxEntries = 20;
    PredefinedMeshVertexFormat* entries[kMaxEntries] = {};
    int count = 0;
};

PredefinedList& GetPredefinedList()
{
    // The function-local static is built on first call, so predefined formats that are themselves
    // static objects can register whatever order their constructors run in.
    static PredefinedList list;
    return list;
}

RuntimeStatic<MeshVertexFormatManager, true> s_MeshVertexFormatManager(kMemDefault, 16, "Managers",
                                                                       "MeshVertexFormatManager");
} // namespace

MeshVertexFormat::MeshVertexFormat(const VertexChannelsInfo& layout) : m_Layout(layout)
{
    ComputeAvailable(m_Layout, m_AvailableChannels, m_StreamCount);
}

// Only forgets the pointers; the declarations come from the device and are not destroyed here. The
// next request asks the device again.
void MeshVertexFormat::ClearDeclarations()
{
    for (VertexDeclaration*& declaration : m_Declarations)
        declaration = nullptr;
}

// Packs a request into 4 bits: bit 0 for a missing normal, tangent or colour, bits 1 and 2 for the
// texture coordinate class, bit 3 for skin channels. With 0x13 available and 0x3F requested, 0x2C
// is missing, which gives 1 | (1 << 1) = 3.
int MeshVertexFormat::GetCacheIndex(ShaderChannelMask requested) const
{
    const ShaderChannelMask missing = requested & ~m_AvailableChannels;
    int index = (missing & kNormalTangentColor) != 0 ? 1 : 0;
    int texCoords = 0;
    // The highest missing set decides, since each class also covers the lower sets: missing sets 1
    // and 5 together give class 3.
    if ((missing & kTexCoords47) != 0)
        texCoords = 3;
    else if ((missing & kTexCoords23) != 0)
        texCoords = 2;
    else if ((missing & kTexCoords01) != 0)
        texCoords = 1;
    index |= texCoords << 1;
    // Tests what is requested, not what is missing, because a mesh that has skin channels still
    // needs a separate declaration for draws that don't ask for them.
    if ((requested & kShaderChannelsSkin) != 0)
        index |= 8;
    return index;
}

// Chooses a source for each channel in the mask: the mesh's or the extra format's own data, else
// for a texture coordinate the nearest lower set present, else the default stream. An empty mask
// gives an empty layout.
VertexChannelsInfo MeshVertexFormat::BuildLayout(ShaderChannelMask mask, const MeshVertexFormat* extra) const
{
    VertexChannelsInfo source = m_Layout;
    int firstFree = m_StreamCount;
    if (extra != nullptr)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            ChannelInfo info = extra->m_Layout.channels[c];
            if (!info.IsValid())
                continue;
            // The extra format's streams are bound after the mesh's, so its stream 0 becomes
            // stream 2 behind a two-stream mesh. Channels that would land at stream 8 or above are
            // dropped, and where both formats have a channel the extra one wins.
            const int stream = info.stream + m_StreamCount;
            if (stream >= kMaxDeclarationStreams)
                continue;
            info.stream = static_cast<uint8_t>(stream);
            source.channels[c] = info;
        }
        firstFree = m_StreamCount + extra->m_StreamCount;
    }
    VertexChannelsInfo result{};
    const int highest = HighestBit(mask);
    int defaultStream = -1;
    const ChannelInfo* lastTexCoord = nullptr;
    for (int c = 0; c <= highest; ++c)
    {
        const ChannelInfo& candidate = source.channels[c];
        const bool isTexCoord = c >= kShaderChannelTexCoord0 && c < kShaderChannelTexCoord0 + 8;
        const ChannelInfo* borrowed = lastTexCoord;
        // Recorded before the mask test, so a set that was not requested can still feed a higher
        // one that was. The pointer refers into source, which must not change during this loop.
        if (isTexCoord && candidate.IsValid())
            lastTexCoord = &candidate;
        if ((mask & ChannelBit(c)) == 0)
            continue;
        if (candidate.IsValid())
            result.channels[c] = candidate;
        else if (isTexCoord && borrowed != nullptr)
            result.channels[c] = *borrowed;
        else
        {
            // The default stream gets its number on first need, and all channels that fall back to
            // it share that one stream.
            if (defaultStream < 0)
                defaultStream = firstFree;
            result.channels[c] = DefaultStreamChannel(c, defaultStream);
        }
    }
    return result;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, ShaderChannelMask requested,
                                                          const MeshVertexFormat* extra)
{
    // The cache index says nothing about the extra format, so these declarations must bypass the
    // cache.
    if (extra != nullptr)
        return device.GetVertexDeclaration(BuildLayout(requested, extra));
    const int index = GetCacheIndex(requested);
    if (m_Declarations[index] != nullptr)
        return m_Declarations[index];
    // One declaration serves the whole class of requests that share the slot.
    ShaderChannelMask mask = m_AvailableChannels;
    // The mask is rebuilt from the slot and not taken from the request, so the cached result
    // doesn't depend on which request came first. Slot 3 over 0x13 available gives 0x13 | 0xE |
    // 0x30 = 0x3F.
    if ((index & 1) != 0)
        mask |= kNormalTangentColor;
    static constexpr ShaderChannelMask kTexCoordClass[4] = {0, 0x30, 0xF0, 0xFF0};
    mask |= kTexCoordClass[(index >> 1) & 3];
    if ((index & 8) != 0)
        mask |= kShaderChannelsSkin;
    else
        mask &= ~kShaderChannelsSkin;
    m_Declarations[index] = device.GetVertexDeclaration(BuildLayout(mask, nullptr));
    return m_Declarations[index];
}

// Orders layouts by their first 56 bytes, taken as seven 64-bit words with the last word weighing
// most. The order has no meaning beyond being consistent; any differing byte, even in a channel
// that isn't valid, makes a separate key.
bool MeshVertexFormatManager::LayoutLess::operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
{
    uint64_t x[7];
    uint64_t y[7];
    std::memcpy(x, &a, sizeof(x));
    std::memcpy(y, &b, sizeof(y));
    for (int i = 6; i >= 0; --i)
        if (x[i] != y[i])
            return x[i] < y[i];
    return false;
}

MeshVertexFormatManager::MeshVertexFormatManager(MemLabelId)
{
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    for (auto& entry : m_Formats)
        TEVRA_DELETE(entry.second, kMemGeometry);
}

// Equal layouts get the same pointer, so formats can be compared by address. The manager owns the
// object and deletes it in its destructor; callers must not.
MeshVertexFormat* MeshVertexFormatManager::GetMeshVertexFormat(const VertexChannelsInfo& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return found->second;
    MeshVertexFormat* format = TEVRA_NEW(MeshVertexFormat, kMemGeometry)(layout);
    m_Formats.emplace(layout, format);
    return format;
}

void MeshVertexFormatManager::ClearDeclarations()
{
    for (auto& entry : m_Formats)
        entry.second->ClearDeclarations();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    return *s_MeshVertexFormatManager;
}

PredefinedMeshVertexFormat::PredefinedMeshVertexFormat(ShaderChannelMask mask) : m_Mask(mask)
{
    PredefinedList& list = GetPredefinedList();
    if (list.count < PredefinedList::kMaxEntries)
        list.entries[list.count++] = this;
}

PredefinedMeshVertexFormat::PredefinedMeshVertexFormat(const VertexChannelsInfo& layout)
    : m_ExplicitLayout(true), m_Layout(layout)
{
    PredefinedList& list = GetPredefinedList();
    if (list.count < PredefinedList::kMaxEntries)
        list.entries[list.count++] = this;
}

// Entries given as a mask get their interleaved layout here; explicit layouts are used as they
// stand. Running it again is harmless, since the manager returns the format it already holds for a
// layout.
void ResolvePredefinedMeshVertexFormats()
{
    PredefinedList& list = GetPredefinedList();
    for (int i = 0; i < list.count; ++i)
    {
        PredefinedMeshVertexFormat& entry = *list.entries[i];
        VertexChannelsInfo layout = entry.m_Layout;
        if (!entry.m_ExplicitLayout)
            BuildInterleavedChannels(layout, kDefaultChannelFormats, entry.m_Mask, 0);
        entry.m_Format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    }
}

void ClearPredefinedMeshVertexFormats()
{
    PredefinedList& list = GetPredefinedList();
    for (int i = 0; i < list.count; ++i)
        list.entries[i]->m_Format = nullptr;
    // GetIfCreated keeps clearing from creating a manager just to empty it. The formats themselves
    // survive, so pointers to them stay valid and only their cached declarations go.
    if (MeshVertexFormatManager* manager = s_MeshVertexFormatManager.GetIfCreated())
        manager->ClearDeclarations();
}

bool NeedsDefaultVertexStream(ShaderChannelMask requested, ShaderChannelMask available)
{
    const ShaderChannelMask missing = requested & ~available;
    if (missing == 0)
        return false;
    // 0x300F is every channel outside the texture coordinates. Those have nothing to borrow from,
    // so one missing is enough to need the default stream.
    if ((missing & 0x300Fu) != 0)
        return true;
    // From here only texture coordinates are missing. With set 0 present, each of them can borrow
    // from a lower set.
    if ((available & ChannelBit(kShaderChannelTexCoord0)) != 0)
        return false;
    if ((available & kTexCoords) == 0)
        return true;
    int lowestMissing = kShaderChannelCount;
    int lowestAvailable = kShaderChannelCount;
    for (int c = kShaderChannelCount - 1; c >= kShaderChannelTexCoord0; --c)
    {
        if ((missing & ChannelBit(c)) != 0)
            lowestMissing = c;
        if ((available & kTexCoords & ChannelBit(c)) != 0)
            lowestAvailable = c;
    }
    // A missing set can borrow only from below. With only set 1 available, a request for set 0
    // needs the default stream (4 < 5), while one for set 2 reads set 1 (6 < 5 fails).
    return lowestMissing < lowestAvailable;
}

// Appends at most one entry, so both arrays need room at index count. When the device returns no
// buffer, count stays as it was.
void AddDefaultVertexStream(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                            uint32_t vertexCount, ShaderChannelMask requested, ShaderChannelMask available)
{
    if (!NeedsDefaultVertexStream(requested, available))
        return;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(0, vertexCount);
    if (buffer == nullptr)
        return;
    buffers[count] = buffer;
    strides[count] = buffer->GetDesc().stride;
    ++count;
}

void AddDefaultVertexStreamForRange(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                                    const DrawBuffersRange& range, ShaderChannelMask requested,
                                    ShaderChannelMask available)
{
    // The default buffer must reach the last vertex fetched, not just hold the range's length:
    // base 100, first 20 and 50 vertices need 170. A negative base counts as 0, and the 64-bit sum
    // is clamped so that it cannot wrap to a small count.
    const uint64_t end = static_cast<uint64_t>(range.baseVertex > 0 ? range.baseVertex : 0) + range.firstVertex +
                         range.vertexCount;
    AddDefaultVertexStream(device, buffers, strides, count, static_cast<uint32_t>(end < UINT32_MAX ? end : UINT32_MAX),
                           requested, available);
}

ShaderChannelMask GetMissingDefaultChannels(ShaderChannelMask requested, ShaderChannelMask available)
{
    const ShaderChannelMask missing = requested & ~available;
    ShaderChannelMask result = missing & kNormalTangentColor;
    // All missing texture coordinates are reported as the one bit of set 0, and none when set 0 is
    // available. Missing position and skin channels are not reported.
    if ((missing & kTexCoords) != 0 && (available & ChannelBit(kShaderChannelTexCoord0)) == 0)
        result |= ChannelBit(kShaderChannelTexCoord0);
    return result;
}

namespace
{
// Kind 1 is the separate float stream for normals and tangents, used only when split is set;
// everything else is kind 0.
int DefaultStreamKind(int channel, bool split)
{
    return split && (channel == kShaderChannelNormal || channel == kShaderChannelTangent) ? 1 : 0;
}
} // namespace

// Streams are appended in the order in which channels first need them, the order
// BuildLayoutWithDefaults numbers them in. With split, a missing normal and colour put kind 1
// first and kind 0 second. The two agree only if count on entry equals that function's
// firstFreeStream and the masks match.
void AddDefaultVertexStreams(GfxDevice& device, GfxBuffer** buffers, uint32_t* strides, int& count,
                             uint32_t vertexCount, ShaderChannelMask requested, ShaderChannelMask available,
                             bool split)
{
    const ShaderChannelMask missing = requested & ~available;
    bool added[2] = {false, false};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((missing & ChannelBit(c)) == 0)
            continue;
        const int kind = DefaultStreamKind(c, split);
        if (added[kind])
            continue;
        added[kind] = true;
        GfxBuffer* buffer = device.GetDefaultVertexBuffer(kind, vertexCount);
        // A null buffer still takes its slot, with stride 0, so the streams after it keep their
        // numbers.
        buffers[count] = buffer;
        strides[count] = buffer != nullptr ? buffer->GetDesc().stride : 0;
        ++count;
    }
}

// Unlike BuildLayout, this never borrows between texture coordinates: a missing set reads zeros
// from the default stream even when a lower set exists.
VertexChannelsInfo BuildLayoutWithDefaults(const VertexChannelsInfo& layout, ShaderChannelMask mask, int firstFreeStream,
                                           bool split)
{
    VertexChannelsInfo result{};
    int streams[2] = {-1, -1};
    int next = firstFreeStream;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((mask & ChannelBit(c)) == 0)
            continue;
        if (layout.channels[c].IsValid())
        {
            result.channels[c] = layout.channels[c];
            continue;
        }
        const int kind = DefaultStreamKind(c, split);
        if (streams[kind] < 0)
            streams[kind] = next++;
        if (kind == 1)
        {
            ChannelInfo& info = result.channels[c];
            info.stream = static_cast<uint8_t>(streams[kind]);
            // In the split stream a three-float normal fills bytes 0 to 11, so the four-float
            // tangent starts at 12.
            info.offset = c == kShaderChannelNormal ? 0 : 12;
            info.format = kVertexFormatFloat;
            info.dimension = c == kShaderChannelNormal ? 3 : 4;
        }
        else
        {
            result.channels[c] = DefaultStreamChannel(c, streams[kind]);
        }
    }
    return result;
}

VertexDeclaration* GetVertexDeclarationWithDefaults(const VertexChannelsInfo& layout, GfxDevice& device,
                                                    ShaderChannelMask mask, int firstFreeStream, bool split)
{
    return device.GetVertexDeclaration(BuildLayoutWithDefaults(layout, mask, firstFreeStream, split));
}
