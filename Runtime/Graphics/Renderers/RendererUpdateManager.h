#pragma once
// RendererUpdateManager: keeps each renderer's cached world matrix and bounds (and its bounds slot
// in the renderer scene) in step with its transform without visiting every renderer each frame.
// Each renderer kind registers one transform-change system; renderers in the scene are interested
// in their own transform; before culling the manager hands the transforms that changed, in
// batched jobs, to the kind's update callback.
//
//   GetRendererUpdateManager().UpdateAll(GetRendererScene());    // before culling
//   GetRendererUpdateManager().UpdateRenderer(renderer, scene);  // one renderer, on demand
//
// Registration and the updates' scheduling are main thread; the update callbacks run on job
// workers, each batch writing only the renderers and bounds slots of its own transforms.
#include <cstdint>
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/Renderers/BaseRenderer.h"

class Renderer;
class RendererScene;
struct TransformAccess;

// What a kind's job data holds at least; kinds may make larger records that begin with it.
struct RendererUpdateJobData
{
    // The scene's bounds array; null when the renderer updated on demand has no scene handle.
    AABB* sceneBounds = nullptr;
    int32_t frameIndex = 0;
    uint64_t ownSystemBit = 0;
    // For on-demand updates: the renderer to update (the batch callbacks find theirs from the
    // transform).
    Renderer* renderer = nullptr;
    uint32_t rendererType = 0;
    // Statically batched renderers take their matrix from another transform (the batch root), which
    // the jobs must not read: they are listed here (slot taken atomically) and computed on the main
    // thread when the job data is finished. Sized for every renderer in the scene.
    Renderer** deferred = nullptr;
    int32_t deferredCapacity = 0;
    int32_t deferredCount = 0;
};

typedef RendererUpdateJobData* RendererCreateJobDataFunc(RendererScene& scene, MemLabelId label);
typedef RendererUpdateJobData* RendererCreateJobDataForRendererFunc(RendererScene& scene, Renderer& renderer,
                                                                    MemLabelId label);
typedef void RendererFinishJobDataFunc(RendererUpdateJobData* data, MemLabelId label);
typedef void RendererUpdateTransformsFunc(RendererUpdateJobData* data, void* reserved,
                                          const TransformAccess* transforms, const uint64_t* changedMasks,
                                          uint32_t count);

class RendererUpdateManager
{
public:
    RendererUpdateManager();
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    // Registers a transform-change system named after the kind (interest in position, rotation,
    // scale and renderer changes); the kind is updated when its own or the extra systems see a
    // change.
    void RegisterRendererType(uint32_t typeId, uint64_t extraSystemMask, RendererUpdateTransformsFunc* updateTransforms,
                              RendererCreateJobDataFunc* createJobData,
                              RendererCreateJobDataForRendererFunc* createJobDataForRenderer,
                              RendererFinishJobDataFunc* finishJobData);
    void UnregisterRendererType(uint32_t typeId);
    bool IsTypeRegistered(uint32_t typeId) const { return typeId < kRendererTypeCount && m_Types[typeId].registered; }
    int32_t GetSystemIndex(uint32_t typeId) const
    {
        return typeId < kRendererTypeCount ? m_Types[typeId].systemIndex : -1;
    }
    uint64_t GetSystemMask(uint32_t typeId) const
    {
        return typeId < kRendererTypeCount ? m_Types[typeId].systemMask : 0;
    }

    void UpdateAll(RendererScene& scene);
    void UpdateType(RendererScene& scene, uint32_t typeId);
    void UpdateRenderer(Renderer& renderer, RendererScene& scene);
    bool IsTransformUpToDate(const Renderer& renderer) const;

    // A renderer entering the scene: its transform becomes interested and is marked dirty.
    void RegisterRenderer(Renderer& renderer);
    void UnregisterRenderer(Renderer& renderer);
    // Its caches are recomputed at the next update although its transform did not move.
    void MarkTransformDirty(Renderer& renderer);

    int32_t GetFrameIndex() const { return m_FrameIndex; }
    // Once per frame in which an enabled camera draws motion vectors, before the clock moves on.
    void IncrementFrameIndex() { ++m_FrameIndex; }

private:
    struct TypeSlot
    {
        bool registered = false;
        int32_t systemIndex = -1;
        uint64_t systemMask = 0;
        uint64_t extraSystemMask = 0;
        RendererUpdateTransformsFunc* updateTransforms = nullptr;
        RendererCreateJobDataFunc* createJobData = nullptr;
        RendererCreateJobDataForRendererFunc* createJobDataForRenderer = nullptr;
        RendererFinishJobDataFunc* finishJobData = nullptr;
    };
    void RecomputeDirtyMask();
    // Sets or clears the kind's interest in the renderer's transform; false when there is none.
    bool SetTransformInterested(Renderer& renderer, bool interested);
    static void UpdateBatch(void* userData, int batchIndex, const TransformAccess* transforms, const uint64_t* masks,
                            uint32_t count);
    void UpdateTypes(RendererScene& scene, uint32_t firstType, uint32_t endType);

    TypeSlot m_Types[kRendererTypeCount];
    uint64_t m_DirtyMask;
    int32_t m_FrameIndex;
};

RendererUpdateManager& GetRendererUpdateManager();
bool HasRendererUpdateManager();

// The update the mesh, line and trail renderers share: each changed transform's renderers of the
// job's kind get their world matrix, transform type, world bounds and scene bounds slot. Job data
// from the default creators below.
void UpdateRendererTransformsDefault(RendererUpdateJobData* data, void* reserved, const TransformAccess* transforms,
                                     const uint64_t* changedMasks, uint32_t count);
// Stores a renderer's new world matrix, transform type, bounds and scene bounds slot (the previous
// matrix kept for motion vectors), for kinds whose bounds are not their local box carried to world.
void StoreRendererWorldData(Renderer& renderer, const Matrix4x4f& world, const AABB& localBounds,
                            const AABB& worldBounds, const RendererUpdateJobData& data);
RendererUpdateJobData* CreateRendererJobDataDefault(RendererScene& scene, MemLabelId label);
RendererUpdateJobData* CreateRendererJobDataForRendererDefault(RendererScene& scene, Renderer& renderer,
                                                               MemLabelId label);
void FinishRendererJobDataDefault(RendererUpdateJobData* data, MemLabelId label);
// Registers a kind with the defaults above (the renderer classes' initialisation).
void RegisterDefaultRendererUpdates(uint32_t typeId, uint64_t extraSystemMask = 0);
