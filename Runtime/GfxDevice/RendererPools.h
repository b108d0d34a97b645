#pragma once
// The pools of per-draw renderer records of the instanced and indirect draw paths. They exist
// between engine start-up and shutdown.
//
//   void* record = GetInstancedMeshIntermediateRendererPool()->Allocate();
class MemoryPool;

// Null outside the engine's start-up and shutdown.
MemoryPool* GetInstancedMeshIntermediateRendererPool();
MemoryPool* GetIndirectMeshIntermediateRendererPool();
