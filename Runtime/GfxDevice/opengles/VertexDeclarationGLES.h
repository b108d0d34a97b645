#pragma once
// OpenGL ES has no vertex declaration object: a declaration keeps a copy of its layout, which
// the draw path reads as it binds the vertex attributes. The device's cache hands out one
// declaration per distinct 56-byte layout. The streams its channels name are worked out once, so
// that a draw need not walk the channels to learn whether it needs the default stream.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout) : VertexDeclaration(layout), m_Layout(layout)
    {
        for (const ChannelInfo& channel : layout.channels)
            if (channel.IsValid() && channel.stream < 32)
                m_StreamMask |= 1u << channel.stream;
    }
    const VertexChannelsInfo& GetLayout() const { return m_Layout; }
    // Whether a valid channel reads from that stream.
    bool UsesStream(int stream) const { return stream >= 0 && stream < 32 && (m_StreamMask >> stream & 1u) != 0; }

private:
    VertexChannelsInfo m_Layout;
    uint32_t m_StreamMask = 0;
};

class VertexDeclarationCacheGLES : public VertexDeclarationCache
{
public:
    explicit VertexDeclarationCacheGLES(int threadingMode) : VertexDeclarationCache(threadingMode) {}
    ~VertexDeclarationCacheGLES() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    // Null is accepted.
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
