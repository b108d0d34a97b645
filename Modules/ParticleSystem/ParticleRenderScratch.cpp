/*
 * Carves one allocation into the sort order, the colours and the frames, in that order. The arrays
 * are views into the block that the destructor frees, so they must not be used after it.
 */
#include "Modules/ParticleSystem/ParticleRenderScratch.h"
#include <cstring>
#include "Runtime/Allocator/MemoryMacros.h"

ParticleRenderScratch::ParticleRenderScratch(size_t particleCount, bool wantFrames, bool wantSort)
    : count(particleCount), count4((particleCount + 3) & ~size_t(3))
{
    if (count4 == 0)
        return;
    // For 5 particles count4 is 8, so with frames and sorting this is 32 + 32 + 64 = 128 bytes.
    const size_t bytes = 4 * count4 + (wantFrames ? 4 * count4 : 0) + (wantSort ? 8 * count4 : 0);
    uint8_t* block = static_cast<uint8_t*>(TEVRA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    m_Block = block;
    // The sort entries come first so that they stay 8-byte aligned after odd counts.
    uint8_t* at = block;
    if (wantSort)
    {
        sortOrder = reinterpret_cast<uint64_t*>(at);
        at += 8 * count4;
    }
    colors = reinterpret_cast<uint32_t*>(at);
    at += 4 * count4;
    if (wantFrames)
    {
        frames = reinterpret_cast<float*>(at);
        // Only the frames start at zero; colours and sort entries hold nothing meaningful until
        // written.
        std::memset(frames, 0, 4 * count4);
    }
}

ParticleRenderScratch::~ParticleRenderScratch()
{
    if (m_Block != nullptr)
        TEVRA_FREE(kMemTempJobAlloc, m_Block);
}
