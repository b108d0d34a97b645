#pragma once
// The fixed-block pools the terrain's quad-tree renderers take their per-node records from, and
// the terrain module's small-record pool ("MemPoolAlloc", also in the memory manager's list of
// pools). Made at start-up, released at shutdown; no terrain renderer draws from them in this
// build.
//
//   void* record = GetQuadTreeNodeRendererPool()->Allocate();
class MemoryPool;

// Null outside start-up and shutdown.
MemoryPool* GetQuadTreeNodeRendererPool();
MemoryPool* GetQuadTreeBatchedNodeRendererPool();
MemoryPool* GetTerrainMemPoolAlloc();
