#pragma once
// RendererScene: the one scene-wide table of every renderer that can be drawn. Culling walks its
// entries and world bounds as flat parallel arrays; render-node preparation reads the entries
// culling found visible. A renderer is given an index (its SceneHandle) when it enters and gives it
// back when it leaves; removal swaps the last entry into the hole (its renderer's stored handle is
// rewritten), except for the static entries of occlusion data, which keep their slots.
//
//   RendererScene& scene = GetRendererScene();
//   scene.SetPendingMode(true);        // while culling or render callbacks read the table
//   ...                                // additions and removals are queued
//   scene.SetPendingMode(false);
//   scene.ApplyPendingChanges();
//
// Main thread only; culling jobs read the arrays while the main thread waits for them.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RendererSceneEntry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/AABB.h"

class Renderer;
struct CullingVisibleLists;


class RendererScene
{
public:
    explicit RendererScene(MemLabelId label);
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new entry's handle, or -1 when the scene is in pending mode and queued the addition (the
    // scene hands the renderer back through Renderer::RefreshSceneState later).
    SceneHandle AddRenderer(Renderer& renderer);
    // The renderer whose entry it was; null for a placeholder or a bad handle ("Invalid
    // SceneHandle").
    Renderer* RemoveRenderer(SceneHandle handle);
    void CancelPendingAdd(Renderer& renderer);
    void ApplyPendingChanges();
    void ApplyPendingChangesAndOcclusionData();
    // Around each camera of a frame: what was queued outside a render (and the next occlusion
    // data) lands before the camera culls; what its render queued lands once it has finished.
    // Both leave the queues alone while the scene is in pending mode.
    void BeginCameraRender();
    void EndCameraRender();
    // Nests: each true needs a false. The intermediate renderer list is locked meanwhile.
    void SetPendingMode(bool on);
    bool IsInPendingMode() const { return m_PendingModeDepth > 0; }

    // After a culling pass: marks what it saw and sends became-visible once per stretch of frames.
    void NotifySceneCulled(const CullingVisibleLists& visible);
    // Once per frame: became-invisible for what was visible last frame and is not now; this frame
    // becomes the previous one.
    void NotifyInvisible();

    // Static renderers of occlusion data go to the front of the table in the data's order. The
    // data is given as the instance IDs of its static renderers; a renderer that is not loaded (or
    // not in the scene) gets a placeholder so the numbering holds.
    void ApplyOcclusionData(const int32_t* staticRendererIDs, uint32_t count);
    void CleanupOcclusionData();
    // The next ApplyPendingChangesAndOcclusionData applies these IDs as occlusion data (an empty
    // list removes it).
    void SetOcclusionDataForNextApply(const int32_t* staticRendererIDs, uint32_t count);

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Entries.size()); }
    RendererSceneEntry* GetEntries() { return m_Entries.data(); }
    const RendererSceneEntry& GetEntry(SceneHandle handle) const { return m_Entries[size_t(handle)]; }
    RendererSceneEntry& GetWritableEntry(SceneHandle handle) { return m_Entries[size_t(handle)]; }
    AABB* GetBounds() { return m_Bounds.data(); }
    const uint8_t* GetVisibility() const { return m_Visibility.data(); }
    uint32_t GetStaticCount() const { return m_StaticCount; }
    uint32_t GetDynamicCount() const { return GetEntryCount() - m_StaticCount; }
    RendererSceneEntry* GetDynamicEntries() { return m_Entries.data() + m_StaticCount; }
    AABB* GetDynamicBounds() { return m_Bounds.data() + m_StaticCount; }
    size_t GetPendingAdditionCount() const { return m_PendingAdditions.size(); }

    // The requests every camera draws this frame; cleared once per frame.
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

private:
    struct PendingAddition
    {
        Renderer* renderer;
        uint8_t addFirst;
    };
    void RemoveEntryAt(SceneHandle handle);
    void MoveEntry(SceneHandle from, SceneHandle to);
    void SwapEntries(SceneHandle a, SceneHandle b);
    static void SceneCulledCallback(void* scene, const CullingVisibleLists& visible, const void* perListData);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<PendingAddition> m_PendingAdditions;
    dynamic_array<SceneHandle> m_PendingRemovals;
    dynamic_array<RendererSceneEntry> m_Entries;
    dynamic_array<AABB> m_Bounds;
    dynamic_array<uint8_t> m_Visibility;
    uint32_t m_StaticCount;
    int32_t m_PendingModeDepth;
    bool m_ReinitializeOcclusion;
    dynamic_array<int32_t> m_NextOcclusionData;
};

// The scene, made on first use and destroyed at shutdown.
RendererScene& GetRendererScene();
bool HasRendererScene();
