#pragma once
// How the shader channels of a vertex lie in vertex streams (VertexChannelsInfo), and the back
// end's object built from such a layout (VertexDeclaration). Two layouts are the same exactly
// when their bytes are equal; every cache of declarations is keyed by them.
#include <cstdint>
#include <cstring>

enum ShaderChannel : int
{
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelTangent = 2,
    kShaderChannelColor = 3,
    kShaderChannelTexCoord0 = 4, // to kShaderChannelTexCoord0 + 7
    kShaderChannelBlendWeights = 12,
    kShaderChannelBlendIndices = 13,
    kShaderChannelCount = 14,
};

// One shader channel: all four bytes zero when the channel is not used.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;    // component format; 0 is a 32-bit float
    uint8_t dimension = 0; // low 4 bits: component count; the high 4 bits are carried along

    bool IsValid() const { return stream != 0 || offset != 0 || format != 0 || dimension != 0; }
    int GetDimension() const { return dimension & 0xF; }
};
static_assert(sizeof(ChannelInfo) == 4, "a channel is 4 bytes");

struct VertexChannelsInfo
{
    ChannelInfo channels[kShaderChannelCount];

    // Inline: the draw paths compare layouts on every draw.
    bool operator==(const VertexChannelsInfo& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) == 0;
    }
    bool operator!=(const VertexChannelsInfo& other) const { return !(*this == other); }
    // Any strict total order over the bytes, for ordered maps.
    bool operator<(const VertexChannelsInfo& other) const;
};
static_assert(sizeof(VertexChannelsInfo) == 56, "a layout is 56 bytes");

class VertexDeclaration
{
public:
    explicit VertexDeclaration(const VertexChannelsInfo& layout);
    virtual ~VertexDeclaration() = default;
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;

    // Bit s set: the layout reads vertex stream s (modulo 32).
    uint32_t GetStreamMask() const { return m_StreamMask; }

protected:
    uint32_t m_StreamMask;
};
