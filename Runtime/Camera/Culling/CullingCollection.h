#pragma once
// After scene culling: the visible renderers handed out by renderer type (only types that have a
// visibility listener) and the ones that want "OnWillRenderObject", then that message sent.
//
//   CollectVisibleRenderersByType(results);     // after results.sceneCullingFence
//   SyncFence(results.collectionFence);
//   SendWillRenderObjectMessages(results.willRenderRenderers);
#include "Runtime/Containers/DynamicArray.h"

class BaseRenderer;
class CullResults;

constexpr uint64_t kCollectionMinimumIndicesPerJob = 500;

// Schedules the collection after the scene-culling fence, joined into the collection fence. The
// lists come out in node-list order, each in visible-list order, whatever the worker count.
void CollectVisibleRenderersByType(CullResults& results);

// Sends "OnWillRenderObject" to each renderer's game object in list order. The renderer scene
// defers additions and removals the scripts make meanwhile and applies them afterwards.
void SendWillRenderObjectMessages(const dynamic_array<BaseRenderer*>& renderers);
// The same for renderers given by instance ID (taken before any script could run): a renderer
// destroyed before its turn is skipped.
void SendWillRenderObjectMessagesByID(const dynamic_array<int32_t>& rendererIDs);

// The instance IDs of the renderers (0 for one that is no component).
void GetRendererInstanceIDs(const dynamic_array<BaseRenderer*>& renderers, dynamic_array<int32_t>& ids);
// Drops from the list the renderers whose ID no longer names a live object, keeping order.
void RemoveDestroyedRenderers(dynamic_array<BaseRenderer*>& renderers, dynamic_array<int32_t>& ids);
// The same for every per-type list of the cull results, with the IDs the cull recorded.
void RemoveDestroyedVisibleRenderersByType(CullResults& results);
