#include "Runtime/GfxDevice/VertexDeclaration.h"
#include <cstring>

bool VertexChannelsInfo::operator<(const VertexChannelsInfo& other) const
{
    return memcmp(channels, other.channels, sizeof(channels)) < 0;
}

VertexDeclaration::VertexDeclaration(const VertexChannelsInfo& layout) : m_StreamMask(0)
{
    for (const ChannelInfo& channel : layout.channels)
        if (channel.IsValid())
            m_StreamMask |= 1u << (channel.stream & 31);
}
