/*
 * Pairs a declaration that remembers its layout with a cache that hands out such declarations and
 * counts how many it built.
 */
#pragma once
// The null device's vertex declarations: each keeps a copy of its layout, for tests to read.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class NullVertexDeclaration : public VertexDeclaration
{
public:
    explicit NullVertexDeclaration(const VertexChannelsInfo& layout) : VertexDeclaration(layout), m_Layout(layout) {}
    const VertexChannelsInfo& GetLayout() const { return m_Layout; }

private:
    VertexChannelsInfo m_Layout;
};

class NullVertexDeclarationCache : public VertexDeclarationCache
{
public:
    explicit NullVertexDeclarationCache(int threadingMode) : VertexDeclarationCache(threadingMode) {}
    // Clear() has to run here: virtual calls made later, from the base destructor, no longer reach
    // this class's DestroyVertexDeclaration.
    ~NullVertexDeclarationCache() override { Clear(); }
    int GetCreatedCount() const { return m_Created; }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    // Never lowered when a declaration is destroyed.
    int m_Created = 0;
};
