#pragma once
// The table from a device render surface back to the render texture that owns it, so that the
// bound targets can be answered as render textures. Open addressing with triangular probing;
// removal leaves a deleted mark. Lives from the device's start-up to its shutdown; main thread.
//
//   RenderTextureMap::Update(texture->GetColorSurface(), texture);
//   RenderTexture* owner = RenderTextureMap::Query(device.GetActiveRenderColorSurface(0));
#include <cstdint>

class RenderSurfaceBase;
class RenderTexture;

namespace RenderTextureMap
{
void Initialize();
void Cleanup();
// Nothing for a null surface or without a map; replaces the texture of a present entry.
void Update(RenderSurfaceBase* surface, RenderTexture* texture);
void Remove(RenderSurfaceBase* surface);
RenderTexture* Query(const RenderSurfaceBase* surface);
// Buckets and live entries (0 before the first insertion).
int GetBucketCount();
int GetSize();
} // namespace RenderTextureMap
