#pragma once
// The render pipeline states of one vertex program, by key: lock-free lookups, creation under the
// cache's lock, nil kept for a failed creation.
#include "Runtime/GfxDevice/metal/RenderPipelineCacheMetal.h"
#include "Runtime/Serialize/GfxDoubleCache.h"

class MTLRenderPipelineState;

class MetalPipelineCache : public GfxDoubleCache<metal::PipeKey, MTLRenderPipelineState*>
{
public:
    MetalPipelineCache() : GfxDoubleCache(kMemGfxDevice) {}
};
