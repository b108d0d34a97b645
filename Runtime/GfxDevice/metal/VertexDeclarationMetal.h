#pragma once
// Metal vertex declarations. Nothing is baked when a layout is first asked for: the declaration
// keeps a copy of the channel layout, and the vertex descriptor is built from it when a render
// pipeline state is made, so the declaration's address stands for the layout in pipeline keys.
//
//   VertexDeclaration* decl = cache.GetVertexDeclaration(layout); // same layout, same pointer
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& layout) : VertexDeclaration(layout), m_Channels(layout) {}

    // Stream, offset, format and dimension of every shader channel.
    const VertexChannelsInfo& GetChannels() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    explicit VertexDeclarationCacheMetal(int threadingMode) : VertexDeclarationCache(threadingMode) {}
    // Destroys every declaration the cache made.
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};
