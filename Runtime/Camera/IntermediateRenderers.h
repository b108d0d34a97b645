#pragma once
// A list of intermediate renderers for one frame: entries shaped like the renderer scene's, with
// their world bounds beside them, handed to culling as one more visible list. Clearing releases
// the requests. The list is locked while the renderer scene is in pending mode (culling and its
// callbacks use the requests then) and is not cleared meanwhile; requests may still be added.
//
//   IntermediateRenderers& list = GetRendererScene().GetIntermediateRenderers();
//   list.Add(request);
//   ... culling reads list.GetSceneData() ...
//   list.Clear(0);
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include "Runtime/Camera/RenderNodeQueuePrepareContext.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"

class IntermediateRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes the request over (released at the next Clear); false for null.
    bool Add(IntermediateRenderer* renderer);
    // Releases every entry at fromIndex and after, in index order, and shrinks to fromIndex;
    // nothing at or past the count (and nothing while locked).
    void Clear(size_t fromIndex);

    size_t GetRendererCount() const { return m_Entries.size(); }
    const RendererSceneEntry* GetEntries() const { return m_Entries.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    IntermediateRenderer* GetRenderer(size_t index) const;
    // {bounds, entries, count} for culling.
    RenderNodeListSceneData GetSceneData() const;

    void Lock() { ++m_LockCount; }
    void Unlock() { --m_LockCount; }
    bool IsLocked() const { return m_LockCount > 0; }

private:
    dynamic_array<RendererSceneEntry> m_Entries;
    dynamic_array<AABB> m_Bounds;
    int32_t m_LockCount;
};
