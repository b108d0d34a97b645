/*
 * Looks a layout up in one of two stores, picked once from the threading mode, and asks the
 * derived class to build a declaration on a miss. Clear passes the built declarations back to the
 * derived class, so it has to run while that class still exists.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

VertexDeclarationCache::VertexDeclarationCache(int threadingMode)
    : m_UseThreadSafeCache(threadingMode >= kGfxThreadingModeThreaded && threadingMode <= kGfxThreadingModeDirectNativeJobs)
    , m_ThreadSafeCache(MemLabelId{kMemGfxDeviceId})
{
    m_ThreadSafeCache.Init();
}

VertexDeclarationCache::~VertexDeclarationCache()
{
    // A back end that forgot Clear cannot destroy its declarations from here (its overrides are
    // gone); the stores are at least emptied.
    m_ThreadSafeCache.Cleanup();
    m_Map.clear();
}

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    if (m_UseThreadSafeCache)
        return m_ThreadSafeCache.Get(layout,
                                     [this](const VertexChannelsInfo& key) { return CreateVertexDeclaration(key); });
    Map::iterator it = m_Map.find(layout);
    // A null from a failed build is stored too, so that layout is not tried again until Clear.
    if (it == m_Map.end())
        it = m_Map.emplace(layout, CreateVertexDeclaration(layout)).first;
    return it->second;
}

void VertexDeclarationCache::Clear()
{
    if (m_UseThreadSafeCache)
        m_ThreadSafeCache.Flush(
            [this](VertexDeclaration*& declaration)
            {
                if (declaration != nullptr)
                    DestroyVertexDeclaration(declaration);
            });
    // With the thread-safe store in use the map is empty and this loop does nothing.
    for (Map::value_type& entry : m_Map)
        if (entry.second != nullptr)
            DestroyVertexDeclaration(entry.second);
    m_Map.clear();
}
