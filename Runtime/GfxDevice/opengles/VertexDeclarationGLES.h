#pragma once
// OpenGL ES has no vertex declaration object: a declaration keeps a copy of its layout, which
// the draw path reads as it binds the vertex attributes. The device's cache hands out one
// declaration per distinct 56-byte layout.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class VertexDeclarationGLES : public VertexDeclaration
{
public:
    explicit VertexDeclarationGLES(const VertexChannelsInfo& layout) : VertexDeclaration(layout), m_Layout(layout) {}
    const VertexChannelsInfo& GetLayout() const { return m_Layout; }

private:
    VertexChannelsInfo m_Layout;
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
