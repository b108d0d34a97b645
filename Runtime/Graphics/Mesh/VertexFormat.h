#pragma once
// The component formats of vertex channels, the channel masks and the formats channels get when
// they are added without one. Channels and their 4-byte records are the device layer's
// (VertexDeclaration.h): a mesh's layout is exactly what the device builds declarations from.
#include <cstdint>
#include "Runtime/GfxDevice/VertexDeclaration.h"

enum VertexFormat : uint8_t
{
    kVertexFormatFloat = 0,
    kVertexFormatFloat16 = 1,
    kVertexFormatUNorm8 = 2,
    kVertexFormatSNorm8 = 3,
    kVertexFormatUNorm16 = 4,
    kVertexFormatSNorm16 = 5,
    kVertexFormatUInt8 = 6,
    kVertexFormatSInt8 = 7,
    kVertexFormatUInt16 = 8,
    kVertexFormatSInt16 = 9,
    kVertexFormatUInt32 = 10,
    kVertexFormatSInt32 = 11,
    kVertexFormatCount = 12,
};

// Bit n: shader channel n.
typedef uint32_t ShaderChannelMask;

inline constexpr ShaderChannelMask kShaderChannelsPositionNormalTangent = 0x7;
inline constexpr ShaderChannelMask kShaderChannelsColorAndTexCoords = 0xFF8;
inline constexpr ShaderChannelMask kShaderChannelsSkin = 0x3000;
inline constexpr ShaderChannelMask kShaderChannelsAll = 0x3FFF;
inline constexpr int kMaxVertexStreams = 4;

inline constexpr ShaderChannelMask ChannelBit(int channel)
{
    return 1u << channel;
}

// A channel's component format and count, the way callers ask for one.
struct ChannelFormat
{
    uint8_t format = kVertexFormatFloat;
    uint8_t dimension = 0;
};
static_assert(sizeof(ChannelFormat) == 2, "a channel format is 2 bytes");

// Bytes of one component; 0 for a value that is no format.
uint32_t GetVertexFormatSize(uint32_t format);

// The format each channel gets when it is added without one (position Float x 3, normal
// Float x 3, tangent Float x 4, colour UNorm8 x 4, texture coordinates Float x 2, blend weights
// Float x 4, blend indices UInt32 x 4).
extern const ChannelFormat kDefaultChannelFormats[kShaderChannelCount];

// The channel's name in messages ("vertices", "normals", ..., "uv8", "blend weights",
// "blend indices"); "unknown" outside the channels.
const char* GetShaderChannelName(int channel);

// Bytes of a channel record (component size x component count).
inline uint32_t GetChannelSize(const ChannelInfo& info)
{
    return GetVertexFormatSize(info.format) * static_cast<uint32_t>(info.GetDimension());
}
