#pragma once
// One vertex declaration per distinct layout, shared by every draw of that layout. A back end
// derives the cache and builds its own declarations; the device's GetVertexDeclaration answers
// from it. In the threaded graphics modes several threads ask at once and the declarations sit
// in a lock-free double cache; otherwise an ordered map serves the one thread that draws.
//
//   VertexDeclaration* decl = m_VertexDeclarations.GetVertexDeclaration(layout);
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

class VertexDeclarationCache
{
public:
    // The threading mode (GfxThreadingMode) decides, once, which store serves.
    explicit VertexDeclarationCache(int threadingMode);
    virtual ~VertexDeclarationCache();
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    // The shared declaration of the layout, built on first use; null only when the back end
    // could not build one (the failure is remembered like a declaration).
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout);
    // Destroys every declaration; the back end's device calls it before destroying the cache,
    // when no other thread asks any more.
    void Clear();

    bool UsesThreadSafeCache() const { return m_UseThreadSafeCache; }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    typedef std::pair<const VertexChannelsInfo, VertexDeclaration*> MapEntry;
    typedef std::map<VertexChannelsInfo, VertexDeclaration*, std::less<VertexChannelsInfo>,
                     stl_allocator<MapEntry, kMemVertexDataId>>
        Map;

    bool m_UseThreadSafeCache;
    Map m_Map;
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> m_ThreadSafeCache;
};
