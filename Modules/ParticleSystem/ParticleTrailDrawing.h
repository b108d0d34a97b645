#pragma once
// The draw of particle trails (material slot 1 of a particle renderer's node): each node's strips
// are one triangle-strip range of its pass's trail vertex range, without indices, in the line
// builder's vertex format; the ranges of nodes sharing that range and format go in one call.
#include <cstdint>

class GfxDevice;
struct DrawBuffersRange;
struct ParticleRendererRenderData;

// The node's strips as a range; false when it has none to draw (no particles or no trail).
bool GetParticleTrailRange(const ParticleRendererRenderData& render, DrawBuffersRange& out);
// Whether two nodes' strips can share one call.
bool ShareParticleTrailDraw(const ParticleRendererRenderData& a, const ParticleRendererRenderData& b);
// Waits for the trail job that wrote the node's strips (a strip drawn again finds it ended).
void FinishParticleTrailJob(GfxDevice& device, const ParticleRendererRenderData& render);
// One device call for the ranges, from the first node's trail range, with the identity world
// matrix the caller set.
void DrawParticleTrailRanges(GfxDevice& device, const ParticleRendererRenderData& first,
                             const DrawBuffersRange* ranges, int count);
