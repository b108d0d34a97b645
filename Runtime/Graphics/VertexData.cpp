#include "Runtime/Graphics/SharedMeshData.h"

namespace
{
// Bytes of one component of each channel format: 32-bit float, 16-bit float, 8-bit unsigned and
// signed normalised, 16-bit unsigned and signed normalised, 8-bit unsigned and signed integer,
// 16-bit unsigned and signed integer, 32-bit unsigned and signed integer.
constexpr uint32_t kFormatSizes[] = {4, 2, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};

uint32_t FormatSize(uint8_t format)
{
    return format < sizeof(kFormatSizes) / sizeof(kFormatSizes[0]) ? kFormatSizes[format] : 0;
}

bool IsPresent(const VertexData& data, int channel)
{
    return (data.channelMask & (1u << channel)) != 0;
}
} // namespace

bool VertexData::IsBatchableLayout(const VertexData& data)
{
    static constexpr int kPositionChannels[3] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent};
    static constexpr int kDimensions[3] = {3, 3, 4};
    uint32_t offset = 0;
    for (int i = 0; i < 3; ++i)
    {
        const int channel = kPositionChannels[i];
        if (!IsPresent(data, channel))
            continue;
        const ChannelInfo& info = data.channels.channels[channel];
        if (info.stream != 0 || info.format != 0 || info.GetDimension() != kDimensions[i] || info.offset != offset)
            return false;
        offset += static_cast<uint32_t>(kDimensions[i]) * 4;
    }
    bool first = true;
    uint32_t end = 0;
    uint32_t total = 0;
    for (int channel = kShaderChannelColor; channel < kShaderChannelBlendWeights; ++channel)
    {
        if (!IsPresent(data, channel))
            continue;
        const ChannelInfo& info = data.channels.channels[channel];
        const uint32_t size = FormatSize(info.format) * static_cast<uint32_t>(info.GetDimension());
        if (info.stream != 0 || size == 0 || (!first && info.offset != end))
            return false;
        first = false;
        end = info.offset + size;
        total += size;
    }
    return total % 4 == 0;
}
