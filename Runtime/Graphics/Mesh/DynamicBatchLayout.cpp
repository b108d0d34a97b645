/*
 * Packs the wanted channels one behind the other into a single stream, so the running offset is
 * each channel's position and, after the loop, the stride. A requested channel named in neither
 * mask takes no space and keeps its default entry. For example, position with a default normal and
 * a default colour gives offsets 0, 12 and 24 and a stride of 28.
 */
#include "Runtime/Graphics/Mesh/DynamicBatchLayout.h"
#include "Runtime/Graphics/Mesh/VertexFormat.h"

namespace
{
constexpr uint8_t kBatchFormatFloat = 0;
constexpr uint8_t kBatchFormatUNorm8 = 2;
} // namespace

uint32_t BuildDynamicBatchLayout(VertexChannelsInfo& out, const VertexChannelsInfo& firstMesh, uint32_t available,
                                 uint32_t missing, uint32_t requested)
{
    out = VertexChannelsInfo();
    uint32_t offset = 0;
    // Blend data is never batched: skinned meshes are not transformed here.
    for (int channel = 0; channel < kShaderChannelBlendWeights; ++channel)
    {
        const uint32_t bit = 1u << channel;
        const bool wanted = channel == kShaderChannelVertex || (requested & bit) != 0;
        if (!wanted)
            continue;
        ChannelInfo info;
        if (channel == kShaderChannelVertex)
        {
            info.format = kBatchFormatFloat;
            info.dimension = 3;
        }
        else if ((available & bit) != 0)
        {
            // A bit set in both masks ends here, so the mesh's own format wins over the default.
            info.format = firstMesh.channels[channel].format;
            info.dimension = firstMesh.channels[channel].dimension;
        }
        else if ((missing & bit) != 0)
        {
            info.format = channel == kShaderChannelColor ? kBatchFormatUNorm8 : kBatchFormatFloat;
            info.dimension = channel == kShaderChannelNormal ? 3
                             : channel == kShaderChannelTangent || channel == kShaderChannelColor ? 4
                                                                                                   : 2;
        }
        else
            continue;
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        out.channels[channel] = info;
        // Only the low four bits of the dimension count towards the size; any higher bits copied
        // from the mesh stay in the entry but add no bytes.
        offset += GetVertexFormatSize(info.format) * static_cast<uint32_t>(info.dimension & 0xF);
    }
    return offset;
}
