// The pools of per-draw renderer records exist while the engine runs.
#include <gtest/gtest.h>
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/GfxDevice/RendererPools.h"

namespace
{
TEST(RendererPools, BothPoolsServeBlocksWhileTheEngineRuns)
{
    for (MemoryPool* pool : {GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool()})
    {
        ASSERT_NE(nullptr, pool);
        void* block = pool->Allocate();
        ASSERT_NE(nullptr, block);
        pool->Deallocate(block);
    }
    EXPECT_NE(GetInstancedMeshIntermediateRendererPool(), GetIndirectMeshIntermediateRendererPool());
}
} // namespace
