#pragma once
// Per-particle values a geometry job prepares before its vertex generator runs: colours, texture-
// sheet frame positions (with an animated sheet) and the sort order (when sorted). One block,
// 16-byte aligned, under "TempJobAlloc"; a count of 0 allocates nothing. The counts are the
// particle count rounded up to four, so that generators read whole groups of four.
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class UVModule;

struct ParticleRenderScratch
{
    ParticleRenderScratch(size_t count, bool wantFrames, bool wantSort);
    ~ParticleRenderScratch();
    ParticleRenderScratch(const ParticleRenderScratch&) = delete;
    ParticleRenderScratch& operator=(const ParticleRenderScratch&) = delete;

    size_t count = 0;
    size_t count4 = 0;
    uint32_t* colors = nullptr; // ColorRGBA32, red in the low byte
    float* frames = nullptr;    // 0..1
    uint64_t* sortOrder = nullptr; // low half: particle index; high half: the key's bits

    // The particle drawn k-th.
    uint32_t IndexAt(size_t k) const { return sortOrder != nullptr ? uint32_t(sortOrder[k]) : uint32_t(k); }

private:
    void* m_Block = nullptr;
};
